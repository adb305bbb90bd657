#!/usr/bin/env bash
# Ink latency: from a pointer move of a held stroke to the ink on the screen, ours beside a peer
# annotation tool (Debian's gromit-mpx) driven the same way, on a private Xvfb each.
#
#   bench/latency/run.sh [LUMISCRIBE]        (default build/src/app/lumiscribe)
#
# xstrokes (bench/peer/xstrokes.c) holds button 1 and moves the pointer along a snake path, one
# move LATENCY_PACE_US after the last one's ink showed; after each move it reads the root
# window's pixel at the new point until the ink is there. Per screen size, with and without a
# compositing manager (picom), it prints p50, p99 and the worst latency of each program and the
# ratio ours / peer. Settings: LATENCY_SIZES ("1920x1080 3840x2160"), LATENCY_MODES
# ("none picom"), LATENCY_MOVES (400), LATENCY_PACE_US (8000: a 125 Hz mouse), LATENCY_STEP (8
# pixels), PEER_COMMAND (gromit-mpx --active).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
ours=$(realpath "${1:-build/src/app/lumiscribe}")
peer_command=${PEER_COMMAND:-gromit-mpx --active}
sizes=${LATENCY_SIZES:-1920x1080 3840x2160}
modes=${LATENCY_MODES:-none picom}
moves=${LATENCY_MOVES:-400}
pace=${LATENCY_PACE_US:-8000}
step=${LATENCY_STEP:-8}

# shellcheck source=../../tests/support/xvfb.sh
. "$here/../../tests/support/xvfb.sh"

[ -x "$ours" ] || { echo "latency: no program at $ours" >&2; exit 1; }
command -v "${peer_command%% *}" >/dev/null || { echo "latency: ${peer_command%% *} is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/lumiscribe-latency.XXXXXX)
xvfb_pid="" picom_pid="" program_pid=""
stop_all() {
  [ -n "$program_pid" ] && { kill "$program_pid" 2>/dev/null; sleep 0.3; kill -9 "$program_pid" 2>/dev/null; } || true
  [ -n "$picom_pid" ] && kill "$picom_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  program_pid="" picom_pid="" xvfb_pid=""
}
trap 'stop_all; rm -rf "$work"' EXIT

# The peer's first-start introduction would sit over the picture.
mkdir -p "$work/config"
printf '[General]\nShowIntroOnStartup=false\n' >"$work/config/gromit-mpx.ini"
cc -O2 -o "$work/xstrokes" "$here/../peer/xstrokes.c" -lX11 -lXtst -lm
xs="$work/xstrokes"

start_desktop() {  # size mode
  start_xvfb "$work/xvfb.log" -screen 0 "${1}x24" || exit 1
  if [ "$2" = picom ]; then
    picom --backend xrender --config /dev/null >"$work/picom.log" 2>&1 &
    picom_pid=$!
    sleep 1  # picom takes its selection and paints its first frame
    kill -0 "$picom_pid" 2>/dev/null || { echo "latency: picom did not start" >&2; cat "$work/picom.log" >&2; exit 1; }
  fi
}

# name size mode command...: one line per move's latency into $work/NAME-SIZE-MODE
measure() {
  local name=$1 size=$2 mode=$3
  shift 3
  start_desktop "$size" "$mode"
  local launched
  launched=$(env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
    "$xs" launch map 0 0 400 120 20000 "$work/$name.log" -- "$@") || {
    echo "latency: $name did not show a window on $size: $launched" >&2
    cat "$work/$name.log" >&2
    exit 1
  }
  program_pid=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' <<<"$launched")
  sleep 1.5  # its first frame is on the screen
  "$xs" latency "$moves" "$pace" "$step" 500 >"$work/$name-$size-$mode"
  stop_all
}

for size in $sizes; do
  for mode in $modes; do
    measure lumiscribe "$size" "$mode" "$ours"
    # shellcheck disable=SC2086
    measure peer "$size" "$mode" $peer_command
  done
done

printf '%-10s %-6s %-10s %9s %9s %9s %6s\n' size mode program "p50 ms" "p99 ms" "max ms" lost
stats() {  # file: "p50 p99 max lost"
  grep -v '^lost=' "$1" | awk '$1 >= 0' | sort -g | awk -v lost="$(sed -n 's/^lost=//p' "$1")" '
    { v[NR] = $1 }
    END { if (!NR) { print "n/a n/a n/a", lost; exit }
          i50 = int(NR * 0.50 + 0.5); i99 = int(NR * 0.99 + 0.5); if (i50 < 1) i50 = 1; if (i99 < 1) i99 = 1
          printf "%.2f %.2f %.2f %d\n", v[i50], v[i99], v[NR], lost }'
}
summary=()
for size in $sizes; do
  for mode in $modes; do
    read -r o50 o99 omax olost <<<"$(stats "$work/lumiscribe-$size-$mode")"
    read -r p50 p99 pmax plost <<<"$(stats "$work/peer-$size-$mode")"
    printf '%-10s %-6s %-10s %9s %9s %9s %6s\n' "$size" "$mode" lumiscribe "$o50" "$o99" "$omax" "$olost"
    printf '%-10s %-6s %-10s %9s %9s %9s %6s\n' "$size" "$mode" peer "$p50" "$p99" "$pmax" "$plost"
    summary+=("$(awk -v s="$size" -v m="$mode" -v a="$o50" -v b="$p50" -v c="$o99" -v d="$p99" 'BEGIN {
      r = (b > 0) ? sprintf("%.3f", a / b) : "n/a"; q = (d > 0) ? sprintf("%.3f", c / d) : "n/a"
      printf "%-10s %-6s %-14s %-14s %s", s, m, r, q, (c < 16.7 ? "yes" : "NO") }')")
  done
done
echo
printf '%-10s %-6s %-14s %-14s %s\n' size mode "ours/peer p50" "ours/peer p99" "p99 under a 60 Hz frame"
printf '%s\n' "${summary[@]}"
echo "(target: p99 under 16.7 ms and at most a third of the peer's, ratio <= 0.333)"
