#!/usr/bin/env bash
# Installs the Debian packages that building and testing Trackdeck need; does nothing when they are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-l10n-tools qt6-translations-l10n
  libgtest-dev libgmock-dev
  fonts-ipafont-gothic
  dpkg-dev file
  libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev
  libmp3lame-dev libtag1-dev libebur128-dev ffmpeg
  libsqlite3-dev libicu-dev
)
if [ "${1:-}" = "--ci" ]; then
  packages+=(clang libclang-rt-14-dev clang-format xvfb xauth fusefat dosfstools dbus-daemon python3-dbus python3-gi python3-pyfuse3)
  packages+=(desktop-file-utils appstream groff-base lame zsh debhelper devscripts lintian)
  packages+=(ccache)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
