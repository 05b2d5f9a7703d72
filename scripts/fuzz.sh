#!/usr/bin/env bash
# Builds one libFuzzer target in the sanitizer build and runs it.
#   bash scripts/fuzz.sh <name> [seconds]     e.g. bash scripts/fuzz.sh binary_plist 300
# New inputs go to build-asan/corpus/<name>; the seeds in fuzz/seeds/<name> start it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_ASAN_BUILD_DIR:-$root/build-asan}
name=${1:?name of a fuzz target, e.g. binary_plist}
seconds=${2:-120}

bash "$root/scripts/sanitizer-build.sh" --target "fuzz_$name"
corpus="$build/corpus/$name"
mkdir -p "$corpus"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" "$corpus" "$root/fuzz/seeds/$name"
