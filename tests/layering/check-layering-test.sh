#!/usr/bin/env bash
# The layering check fails on an include against the folder order and names
# it, passes a tree in order, and keeps its listed exceptions.
# Usage: check-layering-test.sh <check-layering.sh> <QtWidgets include dir>
set -uo pipefail
check=$1
widgets=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

write() { mkdir -p "$(dirname "$tree/src/$1")"; printf '#include "%s"\n' "${@:2}" > "$tree/src/$1"; }
expect() { # expect <0|1> <what> [text the output must hold]
  out=$(bash "$check" "$tree" "$widgets" 2>&1); rc=$?
  if [[ $rc -ne $1 ]] || { [[ $# -ge 3 ]] && ! grep -qF -- "$3" <<<"$out"; }; then
    echo "FAILED: $2 (exit $rc)"; echo "$out"; failures=1
  fi
  rm -rf "$tree/src"
}

write library/Model.h platform/Queue.h
write grid/ui/View.cpp grid/Rules.h library/Model.h platform/Queue.h
write window/ui/Window.cpp grid/ui/View.h catalog/Catalog.h
write main.cpp window/ui/Window.h
expect 0 "a tree in order"

write library/Model.h grid/Rules.h
expect 1 "the library reaching up into the grid" "library/Model.h:1:#include \"grid/Rules.h\""

write details/Reader.cpp adding/Scan.h
expect 1 "a pipeline reaching up to a later one" "(details adding)"

write grid/ui/View.cpp window/ui/Window.h
expect 1 "a view's widgets reaching up into the window's" "(grid/ui window/ui)"

write platform/Queue.cpp library/Model.h
expect 1 "the platform including a subsystem" "platform files include a subsystem"

write catalog/Catalog.cpp grid/ui/View.h
expect 1 "a core file including widgets" "core files include widgets or ui/ headers"

write library/Facts.cpp capture/Moments.h
expect 0 "a listed exception"

write newfolder/Thing.cpp platform/Queue.h
expect 1 "a folder with no place in the order" "has no place in the folder order"

exit $failures
