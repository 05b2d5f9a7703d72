#!/usr/bin/env bash
# Writes a folder of small JPEG pictures with GPS positions (ImageMagick draws
# them, ExifTool tags them), for looking at the map window:
#   make-map-fixtures.sh FOLDER
set -euo pipefail
out=${1:?folder}
mkdir -p "$out"
# name, latitude, longitude, colour
places=(
  "zurich 47.3769 8.5417 steelblue"
  "geneva 46.2044 6.1432 seagreen"
  "lisbon 38.7223 -9.1393 darkorange"
  "reykjavik 64.1466 -21.9426 slateblue"
  "tokyo 35.6762 139.6503 firebrick"
  "suva -18.1248 178.4501 teal"
  "apia -13.8506 -171.7513 goldenrod"
  "cape-town -33.9249 18.4241 orchid"
)
for place in "${places[@]}"; do
  read -r name lat lon colour <<<"$place"
  file=$out/$name.jpg
  convert -size 320x240 "xc:$colour" -fill white -draw "circle 160,120 160,40" "$file"
  latref=N; lonref=E
  [[ $lat == -* ]] && latref=S
  [[ $lon == -* ]] && lonref=W
  exiftool -q -overwrite_original -Make=Acme -Model=Pocket "-DateTimeOriginal=2024:06:01 12:00:00" \
    "-GPSLatitude=${lat#-}" "-GPSLatitudeRef=$latref" "-GPSLongitude=${lon#-}" "-GPSLongitudeRef=$lonref" \
    "-GPSDateStamp=2024:06:01" "-GPSTimeStamp=10:00:00" "$file"
done
echo "wrote $out"
