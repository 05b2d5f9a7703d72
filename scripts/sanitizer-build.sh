#!/usr/bin/env bash
# Installs what is missing, then configures and builds with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and the libFuzzer targets into build-asan/ (or
# $VT_ASAN_BUILD_DIR). One build serves the sanitizer test run and the fuzzers.
# Extra arguments go to cmake --build (e.g. --target fuzz_binary_plist).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_ASAN_BUILD_DIR:-$root/build-asan}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

bash "$root/scripts/install-deps.sh"
# A folder configured otherwise (another compiler, no fuzzers) starts again.
if [[ -f "$build/CMakeCache.txt" ]] && ! grep -q '^VT_BUILD_FUZZERS:BOOL=ON' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
generator=()
[[ -f "$build/CMakeCache.txt" ]] || generator=(-G Ninja)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
CXX=clang++-14 cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVT_BUILD_FUZZERS=ON -DVT_BUILD_TESTS=ON -DVT_BUILD_BENCHES=OFF -DVT_FUZZ_SECONDS="${VT_FUZZ_SECONDS:-5}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --parallel "${VT_JOBS:-$(nproc)}" "$@"
