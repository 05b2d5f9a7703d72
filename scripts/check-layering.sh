#!/usr/bin/env bash
# Fails when the layering shows a fault: a core file (src/<folder>/, not ui/)
# that includes a Qt Widgets header or a ui/ header, or a platform file that
# includes a subsystem. Usage: check-layering.sh [source root] [QtWidgets include dir]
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

core=$(find . -path ./main.cpp -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | grep -v '/ui/')
while IFS= read -r file; do
  hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](QtWidgets/)?($names)[>\"]|^[[:space:]]*#[[:space:]]*include[[:space:]]*\"[a-z]+/ui/" "$file")
  if [[ -n "$hits" ]]; then
    echo "core file includes widgets or ui/: ${file#./}"
    echo "$hits"
    faults=1
  fi
done <<<"$core"

while IFS= read -r file; do
  hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$file" | grep -v '"platform/')
  if [[ -n "$hits" ]]; then
    echo "platform file includes a subsystem: ${file#./}"
    echo "$hits"
    faults=1
  fi
done < <(find platform \( -name '*.h' -o -name '*.cpp' \))

if [[ $faults -eq 0 ]]; then
  echo "layering holds"
fi
exit $faults
