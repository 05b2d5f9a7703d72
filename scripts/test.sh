#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with a private home,
# settings, data and runtime folder, so no test touches the user's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantorelle-tests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,state,runtime,tmp}
chmod 700 "$scratch/runtime"

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime"
export TMPDIR="$scratch/tmp"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY VT_TEMP_DIR

cd "$build"
ctest --output-on-failure --parallel "${VT_JOBS:-$(nproc)}" --timeout 600 "$@"
