#!/usr/bin/env bash
# Builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (or $VT_ASAN_BUILD_DIR) and runs every test there, each fuzz target among them
# for VT_FUZZ_SECONDS (5) over its seeds; the first fault stops the test.
# Extra arguments go to ctest, e.g. -L app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_ASAN_BUILD_DIR:-$root/build-asan}

bash "$root/scripts/sanitizer-build.sh"

# This clang's runtime takes a dynamic TLS block that lies 16 bytes into a page
# for an old C library's header and reads a bogus range from it, so the leak
# check at exit crashed at random in processes with media plug-ins loaded.
# Without that tracking, dynamic TLS is no longer a root: a leak may be
# reported that is not one, never the other way round.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
VT_BUILD_DIR="$build" exec bash "$root/scripts/test.sh" "$@"
