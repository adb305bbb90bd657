#!/usr/bin/env bash
# Starts Lumiscribe on the user's display:  scripts/run.sh PROGRAM
# With --demo it shows what the program does instead, on a private Xvfb with a sample desktop:
# a short scripted session (strokes in several swatches picked in the list, an erase) and a
# screenshot of it. The demo needs the test packages and the desktop fixture (make demo).
set -euo pipefail
demo=0
if [ "${1:-}" = --demo ]; then
  demo=1
  shift
fi
bin=$1

if [ $demo -eq 0 ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to start Lumiscribe on (DISPLAY is empty). It is built: $bin" >&2
    echo "'make demo' shows a scripted session on a private X server instead." >&2
    exit 1
  fi
  exec "$bin"
fi

build=$(cd "$(dirname "$bin")/../../.." && pwd)
shot="$build/lumiscribe-session.png"
fixture="$build/tests/e2e/desktop_fixture"
work=$(mktemp -d /tmp/lumiscribe-run-XXXXXX)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((n = 0; n < tenths; n++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# The server picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 100 grep -q '[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
echo "Showing a scripted session on a private X server ($DISPLAY)."

if [ -x "$fixture" ]; then
  "$fixture" --demo --state "$work/desktop.state" >"$work/desktop.log" 2>&1 &
  pids+=($!)
  wait_for 50 test -s "$work/desktop.state" || echo "(the sample desktop did not come up)"
fi

XDG_RUNTIME_DIR=$work "$bin" >"$work/lumiscribe.log" 2>&1 &
lumi=$!
pids+=($lumi)
wait_for 150 xdotool search --onlyvisible --name '^Lumiscribe$' ||
  { echo "Lumiscribe did not show its window" >&2; cat "$work/lumiscribe.log" >&2; exit 1; }
sleep 0.5

# A stroke through the given points with the left button.
stroke() {
  xdotool mousemove "$1" "$2" mousedown 1
  shift 2
  while [ $# -ge 2 ]; do
    xdotool mousemove "$1" "$2"
    sleep 0.02
    shift 2
  done
  xdotool mouseup 1
  sleep 0.1
}
# The program's visible window that is not the full-screen one: an open list.
popup_of_program() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$lumi" 2>/dev/null); do
    [ "$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {print $2}')" != "1280x720" ] && echo "$w" && return 0
  done
  return 1
}
# Opens the toolbar's list at panel x and clicks its entry (20 pixels each).
pick() {
  local list_x=$1 entry=$2 popup= n
  xdotool mousemove "$list_x" 16 click 1
  for ((n = 0; n < 30; n++)); do
    popup=$(popup_of_program) && break
    sleep 0.1
  done
  if [ -z "$popup" ]; then
    echo "(the list did not open)"
    return 0
  fi
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 1 + 20 * entry + 10)) click 1
  sleep 0.2
}
wave() {  # a wavy line from x0 to x1 around y
  local x0=$1 x1=$2 y=$3 amp=$4 pts=() x
  for ((x = x0; x <= x1; x += 12)); do
    pts+=("$x" $((y + amp * ((x / 12) % 4 == 0 ? -1 : (x / 12) % 4 == 2 ? 1 : 0))))
  done
  stroke "${pts[@]}"
}

pick $((78 + 27)) 0 && pick $((133 + 26)) 2 && wave 140 520 180 10     # blue, wide
pick $((78 + 27)) 4 && wave 160 560 240 14                             # red
pick $((78 + 27)) 10 && pick $((133 + 26)) 4 && wave 620 1100 330 16   # half-tone lime, widest
pick $((78 + 27)) 13 && stroke 700 470 760 430 820 470 880 430 940 470  # half-tone fuchsia
pick $((78 + 27)) 2 && pick $((133 + 26)) 1 && stroke 480 520 520 560 600 480 680 600 760 520
# Rub out part of the red line: a right click gives the eraser, another the pen back.
xdotool mousemove 1000 650 click 3
stroke 300 215 300 265
xdotool mousemove 1000 650 click 3
sleep 0.3

import -window root "$shot"
echo "$shot"

# Close through the program's own question (Return answers Yes).
xdotool mousemove $((17 + 15)) 16 click 1
sleep 0.5
xdotool key Return
wait_for 30 bash -c "! kill -0 $lumi" || true
