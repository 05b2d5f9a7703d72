#!/usr/bin/env bash
# Runs the test suite while stress-ng keeps every core busy, as on a build
# machine shared with other work: a test that needs an idle machine fails here.
#   bash scripts/test-under-load.sh [--sanitizers] [--runs N] [ctest arguments...]
# The load is one CPU worker a core (VT_LOAD_WORKERS to change it); each run's
# time and the load average at its end are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
suite=test.sh
runs=1
while (($#)); do
  case "$1" in
    --sanitizers) suite=test-sanitizers.sh; shift ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done

bash "$root/scripts/install-deps.sh" stress-ng
stress-ng --cpu "${VT_LOAD_WORKERS:-$(nproc)}" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT

for ((run = 1; run <= runs; run++)); do
  start=$(date +%s)
  bash "$root/scripts/$suite" "$@"
  echo "run $run of $runs passed in $(($(date +%s) - start)) s; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
done
