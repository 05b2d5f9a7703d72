#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
#   bash scripts/fuzz.sh <name> [seconds]     e.g. bash scripts/fuzz.sh binary_plist 300
# New inputs go to build-fuzz/corpus/<name>; the seeds in fuzz/seeds/<name> start it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_FUZZ_BUILD_DIR:-$root/build-fuzz}
name=${1:?name of a fuzz target, e.g. binary_plist}
seconds=${2:-120}

bash "$root/scripts/install-deps.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVT_BUILD_FUZZERS=ON -DVT_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$name"
corpus="$build/corpus/$name"
mkdir -p "$corpus"
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" "$corpus" "$root/fuzz/seeds/$name"
