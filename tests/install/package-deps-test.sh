#!/usr/bin/env bash
# Checks debian/control against what a configured build found and what the
# program needs when it runs, so that the package builds on a clean system and
# installs everything the program uses:
# - every library, Qt module, tool and data file the build found comes from a
#   package Build-Depends names, or from one that such a package depends on;
# - every run-time package scripts/install-deps.sh installs is in Depends, as is
#   the package of the ExifTool the program runs.
# Usage: package-deps-test.sh <build folder> [debian/control]
set -uo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
control=${2:-$source/debian/control}
failures=0
fail() { echo "FAILED: $*"; failures=1; }

# The names a relation field of the control file lists, one a line (versions,
# architectures and alternatives' bars dropped: each alternative counts).
field() {
  /usr/bin/python3 - "$control" "$1" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
fields = {}
for paragraph in re.split(r"\n\s*\n", text):
    name = None
    for line in paragraph.splitlines():
        if line[:1] in (" ", "\t") and name:
            fields[name] += " " + line.strip()
        elif ":" in line:
            name, value = line.split(":", 1)
            fields[name] = value.strip()
for relation in re.split(r"[,|]", fields.get(sys.argv[2], "")):
    relation = re.sub(r"[(\[<].*", "", relation).strip()
    if relation and not relation.startswith("$"):
        print(relation)
EOF
}
mapfile -t build_depends < <(field Build-Depends)
mapfile -t depends < <(field Depends)
((${#build_depends[@]})) || fail "$control names no Build-Depends"
((${#depends[@]})) || fail "$control names no Depends"
named() { # name list...
  local wanted=$1 name
  shift
  for name in "$@"; do [[ $name == "$wanted" ]] && return 0; done
  return 1
}

# Build-Depends and the packages they depend on, as installed here.
provided=("${build_depends[@]}")
for package in "${build_depends[@]}"; do
  while read -r dependency; do
    [[ -n $dependency ]] && provided+=("$dependency")
  done < <(dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "$package" 2>/dev/null \
    | tr ',|' '\n\n' | sed 's/[(:].*//; s/^ *//; s/ *$//')
done
owner() { dpkg-query -S "$1" 2>/dev/null | sed -n '1s/:.*//p' | sed 's/,.*//'; }

# What the build found: libraries, Qt's configurations, tools and the zone rules.
cache=$build/CMakeCache.txt
[[ -f $cache ]] || { echo "FAILED: no $cache (configure the build first)"; exit 1; }
found=$(sed -n -E 's/^(pkgcfg_lib_VT_[^:]*|VT_BLKID_LIBRARY|OPENSSL_CRYPTO_LIBRARY|Qt6[A-Za-z]*_DIR|CMAKE_MAKE_PROGRAM|PKG_CONFIG_EXECUTABLE):[A-Z]*=(\/.*)$/\1 \2/p' "$cache")
zoneinfo=$(sed -n 's/^VT_ZONEINFO:PATH=//p' "$cache")
[[ -n $zoneinfo ]] && found+=$'\n'"VT_ZONEINFO $zoneinfo/tzdata.zi"
grep -q '^VT_BLKID_LIBRARY ' <<<"$found" || fail "the build found no libblkid, which it links"
grep -q '^Qt6Core_DIR ' <<<"$found" || fail "the build found no Qt"
while read -r what path; do
  [[ -n $path ]] || continue
  # A configuration folder by its file; a library by the development link found.
  [[ $what == *_DIR ]] && path=$path/${what%_DIR}Config.cmake
  package=$(owner "$path")
  [[ -n $package ]] || package=$(owner "$(readlink -f "$path")")
  if [[ -z $package ]]; then
    fail "$what: $path belongs to no installed package"
  elif ! named "$package" "${provided[@]}"; then
    fail "$what: $path is from $package, which Build-Depends neither names nor gets through what it names"
  fi
done <<<"$found"

# What the program runs: the run-time group of the set-up script and ExifTool.
runtime=$(sed -n '/^ *# run time/,/^ *#/{/^ *#/d; p}' "$source/scripts/install-deps.sh" | tr -s ' ' '\n' | sed '/^$/d')
[[ -n $runtime ]] || fail "scripts/install-deps.sh has no run-time group"
exiftool=$(owner /usr/bin/exiftool)
[[ -n $exiftool ]] || fail "no installed package holds /usr/bin/exiftool"
for package in $(printf '%s\n' $runtime $exiftool | sort -u); do
  named "$package" "${depends[@]}" || fail "the program needs $package when it runs, which Depends does not name"
done

exit $failures
