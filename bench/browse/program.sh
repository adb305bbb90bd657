#!/usr/bin/env bash
# What entering browse mode costs the whole program: the real program on a private Xvfb, ink
# drawn with XTest (50 strokes of the default solid pen across the screen, or none), then
# Shift+Tab twice (pen -> eraser -> browse). Prints the CPU time of the program and of the X
# server (from /proc/PID/schedstat, nanoseconds) spent from the last Shift+Tab until both are
# idle again, for the first entry and for an entry after leaving browse mode once.
#   bench/browse/program.sh LUMISCRIBE
# Settings through the environment: BROWSE_SIZES ("1920x1080 3840x2160"), BROWSE_MODES
# ("none picom"), BROWSE_STROKES (50).
set -euo pipefail

program=$(realpath "${1:?usage: program.sh path/to/lumiscribe}")
sizes=${BROWSE_SIZES:-1920x1080 3840x2160}
modes=${BROWSE_MODES:-none picom}
strokes=${BROWSE_STROKES:-50}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/support/xvfb.sh
. "$here/../../tests/support/xvfb.sh"

work=$(mktemp -d /tmp/lumiscribe-browse.XXXXXX)
xvfb_pid="" program_pid="" picom_pid=""
stop_all() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && sleep 0.3 && kill -9 "$program_pid" 2>/dev/null || true
  [ -n "$picom_pid" ] && kill "$picom_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  program_pid="" picom_pid="" xvfb_pid=""
}
trap 'stop_all; rm -rf "$work"' EXIT

cc -O2 -o "$work/xstrokes" "$here/../peer/xstrokes.c" -lX11 -lXtst -lm
run_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }

# Waits until neither process has run for 300 ms (at most 20 s); prints the CPU each used
# since the given readings, in ms.
settle() {  # program_before server_before
  local p q last_p=-1 last_q=-1
  for _ in $(seq 200); do
    sleep 0.3
    p=$(run_ns "$program_pid") q=$(run_ns "$xvfb_pid")
    [ "$p" = "$last_p" ] && [ "$q" = "$last_q" ] && break
    last_p=$p last_q=$q
  done
  awk -v a="$1" -v b="$2" -v p="$p" -v q="$q" 'BEGIN { printf "%.1f %.1f", (p - a) / 1e6, (q - b) / 1e6 }'
}

enter_browse() {  # from pen mode; prints "ours_ms server_ms"
  xdotool key shift+Tab  # eraser
  settle "$(run_ns "$program_pid")" "$(run_ns "$xvfb_pid")" >/dev/null
  local p q
  p=$(run_ns "$program_pid") q=$(run_ns "$xvfb_pid")
  xdotool key shift+Tab  # browse
  settle "$p" "$q"
}

printf '%-10s %-6s %-16s %22s %22s\n' size comp ink "first: ours / X ms" "again: ours / X ms"
for size in $sizes; do
  w=${size%x*} h=${size#*x}
  for mode in $modes; do
    for ink in none "$strokes solid strokes"; do
      start_xvfb "$work/xvfb.log" -screen 0 "${size}x24" || exit 1
      if [ "$mode" = picom ]; then
        picom --backend xrender --no-fading-openclose >"$work/picom.log" 2>&1 &
        picom_pid=$!
        sleep 2
      fi
      launched=$(QT_QPA_PLATFORM=xcb "$work/xstrokes" launch map 0 0 400 120 20000 "$work/program.log" -- "$program")
      program_pid=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' <<<"$launched")
      settle 0 0 >/dev/null
      [ "$ink" != none ] && "$work/xstrokes" strokes "$strokes" 40 1000 0 0 "$w" "$h" >/dev/null
      settle 0 0 >/dev/null
      first=$(enter_browse)
      xdotool key shift+Tab  # pen again, with a fresh snapshot
      settle 0 0 >/dev/null
      again=$(enter_browse)
      printf '%-10s %-6s %-16s %22s %22s\n' "$size" "$mode" "$ink" "${first/ / \/ }" "${again/ / \/ }"
      stop_all
    done
  done
done
