#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and fuzzing Songlift needs.
# Safe to run again: apt skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev clang-format
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-l10n-tools
  libtag1-dev libsqlite3-dev libzip-dev libsodium-dev zlib1g-dev libdeflate-dev libblkid-dev
  libbenchmark-dev libgpod-dev hyperfine rsync
  xvfb xauth imagemagick e2fsprogs locales tzdata
  xdg-utils
  librsvg2-bin help2man desktop-file-utils appstream xdotool
  lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Tests cover a comma-decimal locale as well as the C/English one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/; s/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
