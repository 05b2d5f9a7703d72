#!/usr/bin/env bash
# Builds the Debian package of the committed tree (debian/, dpkg-buildpackage)
# in a temporary copy, checks it with lintian (failing on its errors and
# warnings) and leaves it in OUT (default dist/). Install it with:
#   sudo apt install ./dist/vantorelle_<version>_<arch>.deb
# Usage: make-deb.sh [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)

bash "$root/scripts/install-deps.sh" dpkg-dev debhelper lintian
# Always the same folder, so that a second build finds its compiles in ccache.
work=${TMPDIR:-/tmp}/vantorelle-deb-$(id -u)
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
# The committed files only: no build folders or local changes in the package.
mkdir "$work/vantorelle"
git -C "$root" archive HEAD | tar -x -C "$work/vantorelle"
(
  cd "$work/vantorelle"
  # debhelper gives the build a home of its own: ccache is pointed at the real one.
  CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir 2>/dev/null || echo "$HOME/.cache/ccache")} \
    DEB_BUILD_OPTIONS="parallel=${VT_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b
)
shopt -s nullglob
debs=("$work"/vantorelle_*.deb)
((${#debs[@]})) || { echo "no package was built" >&2; exit 1; }
cp "${debs[@]}" "$out/"
# The package is left in OUT either way; an error or warning of lintian's fails the run.
status=0
for deb in "${debs[@]}"; do
  echo "lintian $(basename "$deb"):"
  lintian --info --fail-on error,warning "$deb" || status=1
  echo "built: $out/$(basename "$deb")"
done
exit $status
