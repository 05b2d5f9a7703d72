#!/usr/bin/env bash
# Regenerates the committed part of the built-in time-zone data in
# resources/TimeZoneData: the boundary map, its sample places, its description
# and the licence texts. The zone rules are not kept here: the build copies
# them from the system's zoneinfo (tools/CMakeLists.txt).
#
# The boundary data is timezone-boundary-builder's "timezones" product as the
# npm package geo-tz carries it (ODbL); scripts/timezone-shapefile.py turns it
# into a zipped shapefile and the application's own builder into the map.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_BUILD_DIR:-$root/build}
out=$root/resources/TimeZoneData

geo_tz_version=8.1.10
spdx_version=6.10.0
# The package does not name the boundary release it carries. Its zones include
# America/Coyhaique, first in the 2025b release, so 2025b is the newest name
# that is certainly not newer than the data: a downloaded release of that name
# or later replaces the built-in map, never the other way round.
map_version=2025b
# The day the package was published.
map_date=2026-10-12

bash "$root/scripts/install-deps.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/timezone-data.XXXXXX")
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  npm pack --silent "geo-tz@$geo_tz_version" "spdx-license-list@$spdx_version" >/dev/null
  mkdir geo-tz spdx
  tar xzf "geo-tz-$geo_tz_version.tgz" -C geo-tz
  tar xzf "spdx-license-list-$spdx_version.tgz" -C spdx
)

mkdir -p "$out"
/usr/bin/python3 "$root/scripts/timezone-shapefile.py" "$work/geo-tz/package/data" "$work/timezones.zip" \
  "$out/map-check-places.json"
VT_BUILD_DIR=$build bash "$root/scripts/build.sh" --target vt-timezone-map
"$build/tools/vt-timezone-map" build "$work/timezones.zip" "$out/timezone-map.bin"
"$build/tools/vt-timezone-map" check-places "$out/timezone-map.bin" "$out/map-check-places.json"
# The shapefile archive is not kept, unless asked for (bench/TimeZoneMapBench.cpp builds from it).
if [[ -n "${VT_TIMEZONE_ZIP:-}" ]]; then
  cp "$work/timezones.zip" "$VT_TIMEZONE_ZIP"
fi

/usr/bin/python3 - "$work" "$out" "$map_version" "$map_date" <<'PY'
import datetime, hashlib, json, os, sys
work, out, map_version, map_date = sys.argv[1:5]
licences = os.path.join(work, 'spdx', 'package', 'licenses')

def licence(name):
    with open(os.path.join(licences, name + '.json'), encoding='utf-8') as f:
        return json.load(f)['licenseText'].strip() + '\n'

def write(name, text):
    with open(os.path.join(out, name), 'w', encoding='utf-8') as f:
        f.write(text)

write('MAP-LICENSE.txt',
      'Time Zone Map\n\n'
      'Contains information from timezone-boundary-builder, which is made available here under the '
      'Open Database License (ODbL) 1.0.\n'
      '\u00a9 OpenStreetMap contributors and the contributors of timezone-boundary-builder.\n'
      'The map was made from the "timezones" product of timezone-boundary-builder.\n\n' + licence('ODbL-1.0'))
write('ZoneDetect-LICENSE.txt',
      'ZoneDetect\n\n'
      'The boundary map uses the ZoneDetect file format by Bertold Van den Bergh, '
      'published under the BSD 3-Clause License:\n\n'
      + licence('BSD-3-Clause').replace('Copyright (c) <year> <owner>.', 'Copyright (c) 2018, Bertold Van den Bergh.'))
with open('/usr/share/doc/tzdata/copyright', encoding='utf-8') as f:
    tz = f.read()
write('RULES-LICENSE.txt',
      'Time Zone Database\n\nThe zone rules come from the IANA Time Zone Database.\n\n' + tz)

with open('/usr/share/zoneinfo/tzdata.zi', encoding='utf-8') as f:
    rules_version = f.readline().split()[-1]
rules_date = datetime.datetime.utcfromtimestamp(os.path.getmtime('/usr/share/zoneinfo/tzdata.zi')).strftime('%Y-%m-%d')
with open(os.path.join(out, 'timezone-map.bin'), 'rb') as f:
    digest = hashlib.sha256(f.read()).hexdigest()
description = {
    'mapVersion': map_version,
    'mapDate': map_date,
    'mapSHA256': digest,
    'rulesVersion': rules_version,
    'rulesDate': rules_date,
    'made': datetime.date.today().isoformat(),
}
write('TimeZoneData.json', json.dumps(description, indent=2) + '\n')
PY
echo "wrote $out"
