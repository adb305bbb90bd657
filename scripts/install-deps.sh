#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libxcb1-dev libxcb-shape0-dev libxcb-damage0-dev libxcb-shm0-dev libxcb-keysyms1-dev
  libxcb-xtest0-dev libxcb-composite0-dev libxcb-xfixes0-dev libxcb-image0-dev libx11-dev libxtst-dev
  libgtest-dev libbenchmark-dev
  fonts-ipafont-gothic
  xvfb xauth x11-utils xdotool xclip openbox picom imagemagick
  clang libclang-rt-14-dev
)
[ "${1:-}" = "--with-peer" ] && packages+=(gromit-mpx)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
