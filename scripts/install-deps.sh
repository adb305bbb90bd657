#!/usr/bin/env bash
# Installs the Debian packages that are missing, by group. With no option: what building and
# running the program needs, nothing more (make run).
#   --tests  what the tests need on top (make test, also the sanitizer and fuzzer runs)
#   --bench  what the benchmarks need on top (implies --tests: they share the X11 test support)
#   --peer   the peer annotation tool for make bench-peer (implies --bench)
#   --list   print the packages of the groups asked for, one a line, and install nothing
set -euo pipefail

build=(
  cmake g++ make pkg-config
  qt6-base-dev libxcb1-dev libxcb-shape0-dev libxcb-damage0-dev libxcb-shm0-dev libxcb-keysyms1-dev
  libxcb-xfixes0-dev libx11-dev liblz4-dev libwayland-dev libwayland-bin wayland-protocols
  qt6-base-private-dev
)
run=(
  fonts-ipafont-gothic qt6-wayland
)
tests=(
  libgtest-dev libxcb-xtest0-dev libxtst-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool xclip openbox picom xcompmgr imagemagick dbus
  xserver-xephyr
  sway xwayland grim pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk iproute2 foot xterm
  kwin-wayland
  wl-clipboard libxkbcommon-dev
  clang libclang-rt-14-dev
  appstream desktop-file-utils groff-base
)
bench=(
  libbenchmark-dev
)
peer=(
  gromit-mpx
)

packages=("${build[@]}" "${run[@]}")
want_tests=0 want_bench=0 want_peer=0 list=0
for option in "$@"; do
  case $option in
    --tests) want_tests=1 ;;
    --bench) want_tests=1 want_bench=1 ;;
    --peer) want_tests=1 want_bench=1 want_peer=1 ;;
    --list) list=1 ;;
    *) echo "usage: $0 [--tests] [--bench] [--peer] [--list]" >&2 && exit 2 ;;
  esac
done
[ $want_tests -eq 1 ] && packages+=("${tests[@]}")
[ $want_bench -eq 1 ] && packages+=("${bench[@]}")
[ $want_peer -eq 1 ] && packages+=("${peer[@]}")
if [ $list -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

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
