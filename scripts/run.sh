#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Arguments are
# files or catalogs to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VT_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "$build/vantorelle" "$@"
