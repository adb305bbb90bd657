#!/usr/bin/env bash
# Whether the X server keeps serving everyone while the program enters browse mode with the whole
# screen in half-tone ink of the widest pen: at 1920 x 1080 and 3840 x 2160, without a compositing
# manager and under picom. For each, the stall tool (tests/x11/browse_stall.cpp) runs its own
# Xvfb, inks the screen through XTest and reports another client's round trips (p50, p99, max),
# the X server's CPU time, the time until the see-through is complete, and whether the ink ever
# disappeared; then the round trips and server CPU while another client maps and destroys a small
# window in browse mode (menu), and for leaving browse mode.
#   bench/browse/stall.sh STALL_TOOL PROGRAM
# Settings through the environment: STALL_SIZES ("1920x1080 3840x2160"), STALL_MODES
# ("none picom").
set -euo pipefail

tool=${1:?usage: stall.sh path/to/x11_browse_stall path/to/lumiscribe}
program=${2:?usage: stall.sh path/to/x11_browse_stall path/to/lumiscribe}
sizes=${STALL_SIZES:-1920x1080 3840x2160}
modes=${STALL_MODES:-none picom}

results=$(mktemp)
trap 'rm -f "$results"' EXIT

for size in $sizes; do
  for mode in $modes; do
    flags=()
    [[ $mode == picom ]] && flags=(--compositor)
    echo "== $size, $mode" >&2
    if line=$("$tool" --program "$program" --size "$size" "${flags[@]}"); then
      echo "$line" >&2
      echo "$line" >>"$results"
    else
      echo "   (the run failed)" >&2
    fi
  done
done

# The tool prints key=value pairs; the table takes them by name.
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

echo
echo "Entering browse mode over a screen of half-tone ink: another client's round trips to the X server,"
echo "the server's CPU time and when the see-through is complete (ms); another client's small window"
echo "mapped and destroyed in browse mode (menu); leaving browse mode again"
printf '%-10s %-8s %8s %8s %8s %7s %9s %8s %4s %9s %7s %9s %7s %s\n' size comp "rtt p50" "rtt p99" "rtt max" \
  "server" complete "through" "ink" "menu max" "menu X" "leave max" "leave X" rects
while read -r line; do
  printf '%-10s %-8s %8s %8s %8s %7s %9s %7s%% %4s %9s %7s %9s %7s %s\n' \
    "$(field size <<<"$line")" "$(field comp <<<"$line")" "$(field enter_rtt_p50 <<<"$line")" \
    "$(field enter_rtt_p99 <<<"$line")" "$(field enter_rtt_max <<<"$line")" "$(field enter_server_ms <<<"$line")" \
    "$(field complete_ms <<<"$line")" "$(field key_through_pct <<<"$line")" \
    "$(field ink_lost_samples <<<"$line" | cut -d/ -f1)" "$(field menu_rtt_max <<<"$line")" \
    "$(field menu_server_ms <<<"$line")" "$(field leave_rtt_max <<<"$line")" \
    "$(field leave_server_ms <<<"$line")" "$(field bounding_rects <<<"$line")/$(field input_rects <<<"$line")"
done <"$results"
echo "  through: share of the pixels between the dots that show the desktop (0 where the bounding shape"
echo "  covers the half-tone, without a compositor); ink: samples in which some ink was not shown;"
echo "  rects: bounding / input rectangles of the program's shapes once in browse mode"

echo
echo "Targets"
status=0
check() {  # description, value, limit
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v >= 0 && v < l) }'; then verdict=met; else verdict=MISSED; status=1; fi
  printf '  %-62s %8s (limit %s)  %s\n' "$1" "$2" "$3" "$verdict"
}
while read -r line; do
  size=$(field size <<<"$line") comp=$(field comp <<<"$line")
  limit=5000
  [[ $comp == picom ]] && limit=2000
  check "other client's round trip p99, entering, $size, $comp (ms)" "$(field enter_rtt_p99 <<<"$line")" 250
  check "other client's round trip p99, leaving, $size, $comp (ms)" "$(field leave_rtt_p99 <<<"$line")" 250
  check "longest round trip, a small window mapped, $size, $comp (ms)" "$(field menu_rtt_max <<<"$line")" 250
  check "see-through complete, $size, $comp (ms)" "$(field complete_ms <<<"$line")" "$limit"
  check "samples with ink not shown, $size, $comp" "$(field ink_lost_samples <<<"$line" | cut -d/ -f1)" 1
done <"$results"
exit $status
