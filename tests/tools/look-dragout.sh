#!/usr/bin/env bash
# Drags two tiles of a new catalog into a folder window under a virtual
# display and saves screenshots: the folder window (a small stand-in that takes
# URI drops and moves the files, as a file manager does) should list both
# files, and the catalog should follow them without marking them missing.
# Usage (from the project root, after building): tests/tools/look-dragout.sh OUT_PREFIX
set -u
out=${1:?screenshot prefix}
exe=${VT_EXE:-build/vantorelle}
folder=${VT_DROP_FOLDER_EXE:-build/tests/vt_uri_drop_folder}
for tool in Xvfb xdotool import convert; do
  command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }
done
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$work/photos" "$work/Dropped"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
convert -size 640x480 gradient:orange-purple "$work/photos/sunset.jpg"
convert -size 640x480 gradient:skyblue-green "$work/photos/meadow.jpg"
d=:$((90 + RANDOM % 100))
Xvfb $d -screen 0 1600x1000x24 >/dev/null 2>&1 & xvfb=$!
app=""; drop=""; wm=""
trap 'kill $app $drop $wm $xvfb 2>/dev/null' EXIT
sleep 1; export DISPLAY=$d; unset QT_QPA_PLATFORM
command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; }
"$folder" "$work/Dropped" >"$work/drop.log" 2>&1 & drop=$!
"$exe" "$work/photos/sunset.jpg" "$work/photos/meadow.jpg" >"$work/app.log" 2>&1 & app=$!
sleep 8
win=$(xdotool search --pid $app --onlyvisible 2>/dev/null | tail -1)
[ -n "$win" ] && { xdotool windowmove $win 0 0; xdotool windowsize $win 1000 800; }
dwin=$(xdotool search --pid $drop --onlyvisible 2>/dev/null | tail -1)
# A window manager may open the catalog window over the whole screen: the
# folder window is raised above it so the drop lands on the folder.
[ -n "$dwin" ] && { xdotool windowmove $dwin 1120 100; xdotool windowraise $dwin; }
sleep 2
import -window root "$out-before.png"
# Both tiles selected, then the first dragged out of the window onto the folder.
xdotool mousemove 460 230 click 1; sleep 0.5; xdotool key ctrl+a; sleep 0.5
xdotool mousemove 460 230 mousedown 1; sleep 0.3
for x in 480 520 600 700 800 900 1000 1050 1100 1150 1200 1250 1300 1350; do xdotool mousemove $x 300; sleep 0.15; done
sleep 0.5; xdotool mousemove 1360 320; sleep 2; xdotool mousemove 1365 325; sleep 2; xdotool mouseup 1
sleep 4
import -window root "$out-after.png"
echo "folder window said:"; cat "$work/drop.log"
echo "photos now:"; ls "$work/photos"; echo "Dropped now:"; ls "$work/Dropped"
echo "screenshots: $out-before.png $out-after.png  (application output: $work/app.log)"
