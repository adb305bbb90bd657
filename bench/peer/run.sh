#!/usr/bin/env bash
# The whole program against a peer annotation tool (Debian's gromit-mpx), each on a
# private Xvfb, driven by the same scripted strokes through XTest.
#
#   bench/peer/run.sh [LUMISCRIBE]        (default build/src/app/lumiscribe)
#
# Per screen size and program it measures:
#   start-up     from the program's start to its first composed frame on screen. Ours:
#                the toolbar's pixels appear on the root window. The peer's overlay is
#                transparent, so there: the moment its window maps, plus the time from
#                the first press until the first stroke's pixels appear.
#   CPU per move the program's user+system time (/proc/PID/stat) over the scripted
#                strokes, divided by the number of pointer moves
#   X server CPU the Xvfb process's user+system time over the same strokes; "net" is that
#                minus what the X server spends on the same XTest input with no client
#   peak memory  the program's VmHWM at the end
# and prints ours / peer for each. A bare Qt window (qt_floor.cpp) is measured the same way
# and set against the peer too: the toolkit's own share, below which ours cannot go.
# Settings through the environment: PEER_SIZES ("1920x1080 3840x2160"), PEER_STROKES (200), PEER_MOVES (100), PEER_PACE_US (2000),
# PEER_STARTS (3: start-ups timed, the median counts), PEER_COMMAND (gromit-mpx --active).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/support/xvfb.sh
. "$here/../../tests/support/xvfb.sh"
ours=$(realpath "${1:-build/src/app/lumiscribe}")
peer_command=${PEER_COMMAND:-gromit-mpx --active}
sizes=${PEER_SIZES:-1920x1080 3840x2160}
strokes=${PEER_STROKES:-200}
moves=${PEER_MOVES:-100}
pace=${PEER_PACE_US:-2000}
starts=${PEER_STARTS:-3}
hz=$(getconf CLK_TCK)

[ -x "$ours" ] || { echo "run.sh: no program at $ours" >&2; exit 1; }
command -v "${peer_command%% *}" >/dev/null || { echo "run.sh: ${peer_command%% *} is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/lumiscribe-peer.XXXXXX)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# The peer's first-start introduction would sit over the picture.
mkdir -p "$work/config"
printf '[General]\nShowIntroOnStartup=false\n' >"$work/config/gromit-mpx.ini"

cc -O2 -o "$work/xstrokes" "$here/xstrokes.c" -lX11 -lXtst -lm
xs="$work/xstrokes"
# The toolkit's floor: a bare Qt window, timed like the programs (skipped if it cannot be built).
floor=""
if c++ -O2 -fPIC $(pkg-config --cflags Qt6Widgets 2>/dev/null) -o "$work/qt_floor" "$here/qt_floor.cpp" \
     $(pkg-config --libs Qt6Widgets 2>/dev/null) 2>"$work/qt_floor.log"; then
  floor="$work/qt_floor"
else
  echo "run.sh: the bare Qt window did not build; its floor is left out (see $work/qt_floor.log)" >&2
fi

# user + system clock ticks of a process
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
value() { sed -n "s/.*$1=\([-0-9.]*\).*/\1/p" <<<"$2"; }

stop_all() {
  kill "$program_pid" 2>/dev/null || true
  sleep 0.3
  kill -9 "$program_pid" 2>/dev/null || true
  program_pid=""
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# name size mode command... ; appends one line of results to $work/results
measure() {
  local name=$1 size=$2 mode=$3
  shift 3
  local w=${size%x*} h=${size#*x}
  start_xvfb "$work/xvfb.log" -screen 0 "${size}x24" || exit 1
  # Start-up is timed $starts times (the median counts): a loaded machine makes it noisy.
  local launched mapped visible ink maps=() shows=() inks=()
  for i in $(seq "$starts"); do
    launched=$(env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
      "$xs" launch "$mode" 0 0 400 120 20000 "$work/$name-$size.log" -- "$@") || {
      echo "run.sh: $name did not show a window on $size: $launched" >&2
      cat "$work/$name-$size.log" >&2
      exit 1
    }
    program_pid=$(value pid "$launched")
    maps+=("$(value mapped_ms "$launched")")
    shows+=("$(value visible_ms "$launched")")
    sleep 1
    if [ "$name" != floor ]; then  # the bare Qt window draws no ink
      inks+=("$(value ink_ms "$("$xs" first-ink $((w / 2)) $((h / 2)) 5000)")")
      sleep 1
    fi
    [ "$i" -eq "$starts" ] && break
    kill "$program_pid"
    while kill -0 "$program_pid" 2>/dev/null; do sleep 0.1; done
    program_pid=""
    sleep 0.5
  done
  mapped=$(median "${maps[@]}")
  visible=$(median "${shows[@]}")
  ink=0
  [ ${#inks[@]} -gt 0 ] && ink=$(median "${inks[@]}")

  local cpu0 x0 cpu1 x1 drawn peak
  cpu0=$(cpu_ticks "$program_pid")
  x0=$(cpu_ticks "$xvfb_pid")
  drawn=$("$xs" strokes "$strokes" "$moves" "$pace" 0 200 "$w" "$h")
  sleep 1  # let both processes work off what is queued
  cpu1=$(cpu_ticks "$program_pid")
  x1=$(cpu_ticks "$xvfb_pid")
  peak=$(peak_kb "$program_pid")
  local startup
  if [ "$mode" = pixels ]; then startup=$visible; else startup=$(awk -v m="$mapped" -v i="$ink" 'BEGIN { print m + i }'); fi
  echo "$name $size $startup $mapped $ink $(value moves "$drawn") $((cpu1 - cpu0)) $((x1 - x0)) $peak" >>"$work/results"
  stop_all
}

# The X server's own cost of the XTest input, with no client listening: subtracted from
# both programs' X server CPU for the "net" figures.
baseline() {  # size
  local w=${1%x*} h=${1#*x} x0 x1
  start_xvfb "$work/xvfb.log" -screen 0 "${1}x24" || exit 1
  x0=$(cpu_ticks "$xvfb_pid")
  "$xs" strokes "$strokes" "$moves" "$pace" 0 200 "$w" "$h" >/dev/null
  sleep 1
  x1=$(cpu_ticks "$xvfb_pid")
  echo "input $1 0 0 0 0 0 $((x1 - x0)) 0" >>"$work/results"
  stop_all
}

for size in $sizes; do
  baseline "$size"
  measure lumiscribe "$size" pixels "$ours"
  # shellcheck disable=SC2086
  measure peer "$size" map $peer_command
  [ -n "$floor" ] && measure floor "$size" pixels "$floor"
done

awk -v hz="$hz" '
  { startup[$1, $2] = $3; mapped[$1, $2] = $4; ink[$1, $2] = $5; moves[$1, $2] = $6
    cpu[$1, $2] = $7 / hz; xcpu[$1, $2] = $8 / hz; peak[$1, $2] = $9; if (!($2 in seen)) { seen[$2]; order[++n] = $2 } }
  function ratio(a, b) { return b > 0 ? sprintf("%.3f", a / b) : "n/a" }
  END {
    printf "%-10s %-10s %10s %10s %10s %12s %12s %12s %10s\n", "program", "size", "start ms", "mapped ms", "ink ms",
           "CPU/move us", "X CPU s", "X CPU net s", "peak kB"
    for (i = 1; i <= n; ++i) {
      s = order[i]
      split("lumiscribe peer", who, " ")
      for (j = 1; j <= 2; ++j) {
        p = who[j]
        per_move[p, s] = moves[p, s] > 0 ? cpu[p, s] / moves[p, s] * 1e6 : 0
        net[p, s] = xcpu[p, s] - xcpu["input", s]
        printf "%-10s %-10s %10.1f %10.1f %10.1f %12.2f %12.2f %12.2f %10d\n", p, s, startup[p, s], mapped[p, s],
               ink[p, s], per_move[p, s], xcpu[p, s], net[p, s], peak[p, s]
      }
      printf "%-10s %-10s %10s %10s %10s %12s %12.2f\n", "(no client", s ")", "", "", "", "", xcpu["input", s]
    }
    print ""
    print "ours / peer    CPU per move (target <= 0.05)  X server CPU (<= 0.2), net  peak memory (<= 0.5)  start-up (<= 0.5)"
    for (i = 1; i <= n; ++i) {
      s = order[i]
      printf "%-12s   %-30s %-7s %-19s %-21s %s\n", s, ratio(per_move["lumiscribe", s], per_move["peer", s]),
             ratio(xcpu["lumiscribe", s], xcpu["peer", s]), ratio(net["lumiscribe", s], net["peer", s]),
             ratio(peak["lumiscribe", s], peak["peer", s]), ratio(startup["lumiscribe", s], startup["peer", s])
    }
    if (("floor", order[1]) in startup) {
      print ""
      print "a bare Qt window / peer    CPU per move                   X server CPU, net    peak memory           start-up"
      for (i = 1; i <= n; ++i) {
        s = order[i]
        floor_move = moves["floor", s] > 0 ? cpu["floor", s] / moves["floor", s] * 1e6 : 0
        printf "%-12s   %-30s %-7s %-19s %-21s %s\n", s, ratio(floor_move, per_move["peer", s]),
               ratio(xcpu["floor", s], xcpu["peer", s]), ratio(xcpu["floor", s] - xcpu["input", s], net["peer", s]),
               ratio(peak["floor", s], peak["peer", s]), ratio(startup["floor", s], startup["peer", s])
      }
    }
    print "(CPU times are clock ticks of 1/" hz " s: a figure near one tick is coarse.)"
  }' "$work/results"
