#!/usr/bin/env bash
# Fails when the layering shows a fault: a core file (src/<folder>/, not ui/)
# that includes a Qt Widgets header or a ui/ header, a platform file that
# includes a subsystem, or an include that runs against the folder order below.
# main.cpp and the wiring unit beside it (ui/AppWiring, widget code) stand above
# every folder.
# Lists every include at fault. Usage: check-layering.sh [source root] [QtWidgets include dir]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
widgets=${2:-$(ls -d /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets 2>/dev/null | head -n 1)}
if [[ ! -d "$widgets" ]]; then
  echo "QtWidgets headers not found" >&2
  exit 2
fi
cd "$root/src" || exit 2

# The folder order: a folder includes only folders of a lower level, and its
# own. Within the bands platform < metadata, timezones, filestate < library <
# the pipelines and the catalog < the views, window and app, the numbers order
# the folders of one band by who uses whom; folders of one level do not
# include each other. Every ui/ folder stands above every core folder, in the
# same order among themselves; main.cpp stands above all. The file checks
# (filecheck) apply what the file-state facts below the library find to the
# library itself, following moved files as relocation does, so they stand
# above the pipelines they hand over to and below the catalog that owns them.
levels="
platform 0
metadata 10 timezones 10 filestate 10
library 20
capture 30 details 32 adding 34 previews 36 embed 36 edits 36 fileops 37 relocate 37 find 37 filecheck 38 catalog 39
grid 40 list 40 infopane 41 media 40 map 40 help 40 slideshow 42 settings 42 content 43
app 45
window 48
"

# Includes that break the order and stay, each with its reason:
# "<folder>[/ui] <included folder>[/ui] <reason>".
exceptions="
library capture the selection facts and tile values name source devices and read GPS trust and capture moments from capture's tables
"

# Every header name Qt Widgets ships, as an alternation for grep.
names=$(find "$widgets" -maxdepth 1 -type f -printf '%f\n' | grep -E '^Q[A-Za-z0-9]+$|^q[a-z0-9_]+\.h$|^QtWidgets$' | sort -u | paste -sd'|')
faults=0

pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](QtWidgets/)?($names)[>\"]|^[[:space:]]*#[[:space:]]*include[[:space:]]*\"[a-z]+/ui/"
hits=$(find . \( -path ./main.cpp \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | grep -v '/ui/' | xargs -r grep -HnE "$pattern")
if [[ -n "$hits" ]]; then
  echo "core files include widgets or ui/ headers:"
  echo "$hits"
  faults=1
fi

hits=$([[ -d platform ]] && find platform \( -name '*.h' -o -name '*.cpp' \) -print | xargs -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' | grep -v '"platform/')
if [[ -n "$hits" ]]; then
  echo "platform files include a subsystem:"
  echo "$hits"
  faults=1
fi

# Each include of a project header as "file:line:folder[/ui]:included[/ui]".
hits=$(find . -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort | xargs -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' |
  awk -v levels="$levels" -v exceptions="$exceptions" '
    BEGIN {
      n = split(levels, word, /[[:space:]]+/)
      for (i = 1; i < n; i++) if (word[i] != "") { level[word[i]] = word[i + 1]; i++ }
      m = split(exceptions, line, "\n")
      for (i = 1; i <= m; i++) if (split(line[i], part, " ") >= 3) allowed[part[1] " " part[2]] = 1
    }
    {
      file = $0; sub(/:.*/, "", file)
      split(file, path, "/")
      from = path[1]; fromUI = (path[2] == "ui")
      if (from == "ui") next # the wiring unit, above every folder
      match($0, /"[a-z]+\/(ui\/)?/)
      target = substr($0, RSTART + 1, RLENGTH - 2)
      to = target; sub(/\/.*/, "", to); toUI = (target ~ /\/ui$/)
      if (!(from in level)) { print $0 "   (" from "/ has no place in the folder order)"; next }
      if (!(to in level)) { print $0 "   (" to "/ has no place in the folder order)"; next }
      if (from == to) next
      a = level[from] + (fromUI ? 100 : 0); b = level[to] + (toUI ? 100 : 0)
      if (b < a) next
      key = from (fromUI ? "/ui" : "") " " to (toUI ? "/ui" : "")
      if (key in allowed) next
      print $0 "   (" key ")"
    }')
if [[ -n "$hits" ]]; then
  echo "includes against the folder order (a folder includes only folders below it):"
  echo "$hits"
  faults=1
fi

if [[ $faults -eq 0 ]]; then
  echo "layering holds"
fi
exit $faults
