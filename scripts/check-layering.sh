#!/usr/bin/env bash
# Fails when the layering shows a fault: a core file (src/<folder>/, not ui/)
# that includes a Qt Widgets header or a ui/ header, or a platform file that
# includes a subsystem. main.cpp and the wiring unit beside it (AppWiring)
# stand above every folder. Usage: check-layering.sh [source root] [QtWidgets include dir]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
widgets=${2:-$(ls -d /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets 2>/dev/null | head -n 1)}
if [[ ! -d "$widgets" ]]; then
  echo "QtWidgets headers not found" >&2
  exit 2
fi
cd "$root/src" || exit 2

# Every header name Qt Widgets ships, as an alternation for grep.
names=$(find "$widgets" -maxdepth 1 -type f -printf '%f\n' | grep -E '^Q[A-Za-z0-9]+$|^q[a-z0-9_]+\.h$|^QtWidgets$' | sort -u | paste -sd'|')
faults=0

pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](QtWidgets/)?($names)[>\"]|^[[:space:]]*#[[:space:]]*include[[:space:]]*\"[a-z]+/ui/"
hits=$(find . \( -path ./main.cpp -o -path ./AppWiring.cpp -o -path ./AppWiring.h \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | grep -v '/ui/' | xargs grep -nE "$pattern")
if [[ -n "$hits" ]]; then
  echo "core files include widgets or ui/ headers:"
  echo "$hits"
  faults=1
fi

hits=$(find platform \( -name '*.h' -o -name '*.cpp' \) -print | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' | grep -v '"platform/')
if [[ -n "$hits" ]]; then
  echo "platform files include a subsystem:"
  echo "$hits"
  faults=1
fi

if [[ $faults -eq 0 ]]; then
  echo "layering holds"
fi
exit $faults
