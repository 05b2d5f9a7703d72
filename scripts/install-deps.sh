#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need.
# Idempotent: asks apt only for what is missing, so a second run takes about a second.
# Extra package names given as arguments are installed too (scripts/test-under-load.sh).
set -euo pipefail

packages=(
  # build
  cmake ninja-build pkg-config g++ ccache libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev
  # Qt
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-pdf-dev qt6-image-formats-plugins
  qt6-l10n-tools libqt6svg6 qt6-qpa-plugins
  # libraries
  libexiv2-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libheif-dev
  libturbojpeg0-dev libtag1-dev zlib1g-dev libicu-dev libssl-dev libblkid-dev
  # run time
  libimage-exiftool-perl libarchive-zip-perl gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-libav fonts-dejavu-core
  tzdata
  # tests and fixtures
  xvfb xauth imagemagick ffmpeg libheif-examples qpdf python3 python3-pyshp libplist-utils
  xdotool openbox # looking at the running application under Xvfb, in window frames
  desktop-file-utils shared-mime-info libxml2-utils appstream # checking the installed desktop entry, type and description
  e2fsprogs dosfstools # drive images with file systems of their own
  libglib2.0-bin # gio, the desktop's own Trash client beside the catalog
  mksh # a shell of its own quoting beside bash and dash, for desktop entries' scripts
  python3-fuse fuse # a folder the tests make stop answering, as a hung share does
  # benchmarks
  libsqlite3-dev # SQLite's FTS5 and a LIKE scan beside the find in bench_find
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
