#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks that the tree
# holds what a desktop reads: the program, a valid application entry that
# hands it files, the icon at the hicolor sizes, the catalog's file type and
# the AppStream description, of the version the Debian package carries.
# Usage: install-test.sh <build folder>
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=1; }

# What the build makes into resources/ is copied by the install, so building
# the program alone makes it. Ninja answers from its build graph, building nothing.
if [[ -f $build/build.ninja ]] && command -v ninja >/dev/null; then
  program_commands=$(cd "$build" && ninja -t commands vantorelle)
  while read -r made; do
    command=$(cd "$build" && ninja -t commands "$made" | tail -n 1)
    grep -qxF -- "$command" <<<"$program_commands" \
      || fail "building the program alone does not make $made, which the install copies"
  done < <(cd "$build" && ninja -t targets all | sed -n 's|^\(resources/[^:]*\): .*|\1|p')
else
  echo "not a Ninja build: whether the program's target makes what the install copies is not checked"
fi

if ! out=$(env -u DESTDIR cmake --install "$build" --prefix "$prefix" 2>&1); then
  echo "$out"
  fail "cmake --install into $prefix"
  exit 1
fi
share=$prefix/share
source=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

[[ -x $prefix/bin/vantorelle ]] || fail "no program in bin"
# The drive probes' helper, which the program runs in a child process.
compgen -G "$prefix/*/vantorelle/vantorelle-reach" >/dev/null || fail "no reach helper beside the program's libraries"

entry=$share/applications/vantorelle.desktop
if [[ ! -f $entry ]]; then
  fail "no application entry in share/applications"
  exit 1
fi
if ! command -v desktop-file-validate >/dev/null; then
  fail "desktop-file-validate is missing (scripts/install-deps.sh installs it)"
elif ! out=$(desktop-file-validate "$entry" 2>&1) || [[ -n $out ]]; then
  fail "desktop-file-validate: $out"
fi
key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }

# Files from a file manager or Open With reach the program as paths, several at once.
exec_line=$(key Exec)
read -r -a exec_words <<<"$exec_line"
[[ ${exec_words[0]:-} == vantorelle ]] || fail "Exec starts with '${exec_words[0]:-}', not the installed program"
[[ " $exec_line " == *" %F "* ]] || fail "Exec '$exec_line' does not take a list of files (%F)"

icon=$(key Icon)
[[ -n $icon ]] || fail "no Icon"
for size in 16 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
  if [[ ! -f $png ]]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  got=$(/usr/bin/python3 -c '
import struct, sys
head = open(sys.argv[1], "rb").read(24)
if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
    print("not a PNG")
else:
    print("%dx%d" % struct.unpack(">II", head[16:24]))' "$png")
  [[ $got == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $got"
done
svg=$share/icons/hicolor/scalable/apps/$icon.svg
[[ -f $svg ]] && xmllint --noout "$svg" 2>/dev/null || fail "no readable scalable icon"

# The catalog type: its package, named by the entry, and the refreshed database.
catalog_type=application/x-vantorelle-catalog
[[ ";$(key MimeType);" == *";$catalog_type;"* ]] || fail "the entry does not open $catalog_type"
package=$share/mime/packages/vantorelle-catalog.xml
if [[ ! -f $package ]]; then
  fail "no type package in share/mime/packages"
else
  out=$(/usr/bin/python3 -c '
import sys, xml.etree.ElementTree as ET
ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
root = ET.parse(sys.argv[1]).getroot()
types = [t for t in root.findall(ns + "mime-type") if t.get("type") == sys.argv[2]]
if not types:
    print("does not define " + sys.argv[2])
else:
    t = types[0]
    if not [c for c in t.findall(ns + "comment") if (c.text or "").strip()]:
        print("has no comment")
    if "*.vantorelle" not in [g.get("pattern") for g in t.findall(ns + "glob")]:
        print("has no glob *.vantorelle")
    if "com.vantorelle.catalog" not in open(sys.argv[1]).read():
        print("does not keep the type name com.vantorelle.catalog")' "$package" "$catalog_type" 2>&1)
  [[ -z $out ]] || fail "type package: $out"
fi
grep -qxF "50:$catalog_type:*.vantorelle" "$share/mime/globs2" 2>/dev/null \
  || fail "the type database in $share/mime does not know *.vantorelle"
grep -qE "^$catalog_type=(.*;)?vantorelle\.desktop(;|$)" "$share/applications/mimeinfo.cache" 2>/dev/null \
  || fail "the application list in $share/applications does not open $catalog_type with the program"

# The description software centres list the program by.
metainfo=$share/metainfo/com.vantorelle.Vantorelle.metainfo.xml
if [[ ! -f $metainfo ]]; then
  fail "no AppStream description in share/metainfo"
elif ! command -v appstreamcli >/dev/null; then
  fail "appstreamcli is missing (scripts/install-deps.sh installs it)"
else
  # Offline: the screenshots are fetched from the project's site only when it is published.
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
  out=$(/usr/bin/python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
launch = root.find("launchable")
if launch is None or launch.get("type") != "desktop-id" or launch.text != sys.argv[2]:
    print("does not launch " + sys.argv[2])
releases = [r.get("version") for r in root.iter("release")]
if not releases or releases[0] != sys.argv[3]:
    print("its newest release is %s, not the version built, %s" % (releases[:1], sys.argv[3]))
if not root.findtext("project_license"):
    print("names no licence")
images = [(i.text or "").strip() for i in root.iter("image")]
if not images:
    print("shows no screenshot")
# The release publishes the screenshots the repository keeps under these names.
import os
kept = os.listdir(sys.argv[4]) if os.path.isdir(sys.argv[4]) else []
for image in images:
    if os.path.basename(image) not in kept:
        print("shows %s, which resources/screenshots does not hold" % image)' \
    "$metainfo" "$(basename "$entry")" "$version" "$source/resources/screenshots" 2>&1)
  [[ -z $out ]] || fail "AppStream description: $out"
fi
# The Debian package is of the version built.
changelog=$source/debian/changelog
if [[ -f $changelog ]]; then
  packaged=$(sed -n '1s/^[^(]*(\([^)-]*\).*/\1/p' "$changelog")
  [[ $packaged == "$version" ]] || fail "debian/changelog is of version $packaged, not the version built, $version"
fi

exit $failures
