#!/usr/bin/env bash
# Where the whole program's time goes while it draws: runs it on a private Xvfb, drives the
# peer benchmark's strokes through XTest and records it with perf (or counts its system
# calls with strace), then prints the top of the report.
#
#   bench/peer/profile.sh [perf|strace|none] [LUMISCRIBE]
#
# Settings through the environment: PROFILE_SIZE (1920x1080),
# PROFILE_STROKES (50), PROFILE_MOVES (100), PROFILE_PACE_US (2000), PROFILE_OUT (a new
# temporary folder: perf.data, strace.txt and the program's log stay there).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/support/xvfb.sh
. "$here/../../tests/support/xvfb.sh"
mode=${1:-perf}
program=$(realpath "${2:-build/src/app/lumiscribe}")
size=${PROFILE_SIZE:-1920x1080}
strokes=${PROFILE_STROKES:-50}
moves=${PROFILE_MOVES:-100}
pace=${PROFILE_PACE_US:-2000}
out=${PROFILE_OUT:-$(mktemp -d /tmp/lumiscribe-profile.XXXXXX)}
w=${size%x*} h=${size#*x}

[ -x "$program" ] || { echo "profile.sh: no program at $program" >&2; exit 1; }
mkdir -p "$out"
xvfb_pid="" program_pid="" tool_pid=""
cleanup() {
  [ -n "$tool_pid" ] && kill -INT "$tool_pid" 2>/dev/null && wait "$tool_pid" 2>/dev/null || true
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

cc -O2 -o "$out/xstrokes" "$here/xstrokes.c" -lX11 -lXtst -lm
start_xvfb "$out/xvfb.log" -screen 0 "${size}x24" || exit 1

launched=$(QT_QPA_PLATFORM=xcb "$out/xstrokes" launch pixels 0 0 400 120 20000 "$out/program.log" -- "$program")
echo "$launched"
program_pid=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' <<<"$launched")
sleep 1

ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
cpu0=$(ticks "$program_pid")
x0=$(ticks "$xvfb_pid")
case $mode in
  perf) perf record -e cpu-clock -F 2000 -g -o "$out/perf.data" -p "$program_pid" 2>/dev/null & tool_pid=$! ;;
  strace) strace -c -f -p "$program_pid" -o "$out/strace.txt" & tool_pid=$! ;;
  none) ;;
  *) echo "profile.sh: perf, strace or none" >&2; exit 2 ;;
esac
sleep 0.5
"$out/xstrokes" strokes "$strokes" "$moves" "$pace" 0 200 "$w" "$h"
sleep 1
cpu1=$(ticks "$program_pid")
x1=$(ticks "$xvfb_pid")
if [ -n "$tool_pid" ]; then
  kill -INT "$tool_pid"
  wait "$tool_pid" 2>/dev/null || true
  tool_pid=""
fi
hz=$(getconf CLK_TCK)
awk -v p=$((cpu1 - cpu0)) -v x=$((x1 - x0)) -v n=$((strokes * moves)) -v hz="$hz" \
  'BEGIN { printf "program %.2f s (%.1f us per move), X server %.2f s\n", p / hz, p / hz / n * 1e6, x / hz }'
grep VmHWM "/proc/$program_pid/status"
case $mode in
  perf) perf report -i "$out/perf.data" --no-children --sort comm,dso,sym --stdio -g none 2>/dev/null | grep '%' | head -40 ;;
  strace) head -20 "$out/strace.txt" ;;
esac
echo "(files in $out)"
