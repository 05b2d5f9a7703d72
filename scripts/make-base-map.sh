#!/usr/bin/env bash
# Regenerates the offline base map in resources/BaseMap: land, coastlines and
# the borders between countries at two levels of detail, from the Natural
# Earth shapes (public domain) that the npm package world-atlas carries as
# TopoJSON. scripts/base-map.py does the conversion; nothing is fetched at run
# time or by the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/resources/BaseMap
world_atlas_version=2.0.2

work=$(mktemp -d "${TMPDIR:-/tmp}/base-map.XXXXXX")
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  npm pack --silent "world-atlas@$world_atlas_version" >/dev/null
  mkdir world-atlas
  tar xzf "world-atlas-$world_atlas_version.tgz" -C world-atlas
)
pkg=$work/world-atlas/package
mkdir -p "$out"
/usr/bin/python3 "$root/scripts/base-map.py" "$pkg/countries-110m.json" "$pkg/countries-50m.json" "$out/base-map.bin"
{
  printf 'Base Map\n\n'
  printf 'The map shows land, coastlines and the borders between countries, made from the\n'
  printf 'Natural Earth 1:110m and 1:50m "admin 0 countries" and "land" shapes (public domain,\n'
  printf 'naturalearthdata.com) as the world-atlas package %s carries them.\n\n' "$world_atlas_version"
  printf 'world-atlas:\n\n'
  cat "$pkg/LICENSE"
} >"$out/BASEMAP-LICENSE.txt"
echo "wrote $out"
