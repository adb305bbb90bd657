#!/usr/bin/env bash
# What entering browse mode costs: the key shape set for the whole picture, at 1920 x 1080 and
# 3840 x 2160, without a compositing manager (bounding shape), under picom (input shape only) and
# under openbox without a compositor (bounding shape on the frame; openbox's CPU counts with the
# server's).
# CPU time: the X server's from /proc/PID/schedstat (nanoseconds), ours from getrusage;
# shown also in 16 ms frames.
#   bench/browse/run.sh SHAPE_COST_TOOL
# The tool starts its own Xvfb, on a display the server picks.
set -euo pipefail

tool=${1:?usage: run.sh path/to/x11_shape_cost}
sizes=(1920x1080 3840x2160)
cases=(--case 0 --case 1 --case 2 --case 3)

tool_pid=
trap '[[ -n $tool_pid ]] && kill "$tool_pid" 2>/dev/null; exit 130' INT TERM

results=$(mktemp) first=$(mktemp) again=$(mktemp)
trap 'rm -f "$results" "$first" "$again"' EXIT

# One run per size and compositor: the first entry into browse mode (the shape's memory still
# cold); --warm: entered again, the shape having been set once before.
run_tool() {  # size, mode, warm flag or "", results file
  local flags=() out
  [[ $2 == picom ]] && flags=(--input-only --compositor)
  [[ $2 == openbox ]] && flags=(--window-manager)
  [[ -n $3 ]] && flags+=("$3")
  echo "== $1, compositor: $2 ${3:-}" >&2
  out=$(mktemp)
  "$tool" --size "$1" "${flags[@]}" "${cases[@]}" >"$out" &
  tool_pid=$!
  wait "$tool_pid"
  tool_pid=
  cat "$out" >&2
  # Columns after the 28-character name: rectangles, server ms, wall ms, update same, update
  # changed, our run-length pass ms, our SetAll ms, our key-mask record ms.
  awk -v size="$1" -v mode="$2" '
    NR > 3 && NF >= 9 {
      name = substr($0, 1, 28); sub(/ +$/, "", name)
      split(substr($0, 29), f, " ")
      printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", size, mode, name, f[1], f[2], f[3], f[6], f[7], f[8]
    }' "$out" >>"$4"
  rm -f "$out"
}

for size in "${sizes[@]}"; do
  for mode in none picom openbox; do
    run_tool "$size" "$mode" "" "$first"
    run_tool "$size" "$mode" --warm "$again"
  done
done
# The first entry's figures, and ours on entering again as the last column.
awk -F'\t' -v OFS='\t' 'NR == FNR { again[$1 FS $2 FS $3] = $8; next }
  { print $0, again[$1 FS $2 FS $3] }' "$again" "$first" >"$results"

echo
echo "Entering browse mode: CPU time, and in frames (fr) of 16 ms"
awk -F'\t' '
  function fr(ms) { return sprintf("%5.0f ms = %5.1f fr", ms, ms / 16) }
  BEGIN { printf "%-9s %-7s %-25s %7s  %-19s %-19s %-19s %-19s %-19s %7s\n", "size", "comp", "ink", "rects",
          "X server", "ours: SetAll first", "ours: SetAll again", "ours: run-length", "ours: key mask", "wall ms" }
  { printf "%-9s %-7s %-25s %7s  %-19s %-19s %-19s %-19s %-19s %7s\n", $1, $2, $3, $4, fr($5), fr($8), fr($10),
           fr($7), fr($9), $6 }
' "$results"

echo
echo "Targets"
status=0
check() {  # description, value, limit, unit
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v < l) }'; then verdict=met; else verdict=MISSED; status=1; fi
  printf "  %-66s %8s %s (limit %s)  %s\n" "$1" "$2" "$4" "$3" "$verdict"
}
value() {  # size, mode, ink, column
  awk -F'\t' -v s="$1" -v m="$2" -v n="$3" -v c="$4" '$1 == s && $2 == m && $3 == n { print $c }' "$results"
}
check "X server, 50 half-tone strokes, 1920x1080, no compositor" \
  "$(value 1920x1080 none '50 half-tone strokes' 5)" 400 ms
check "X server + openbox, 50 half-tone strokes, 1920x1080, no compositor" \
  "$(value 1920x1080 openbox '50 half-tone strokes' 5)" 400 ms
check "X server, 50 half-tone strokes, 1920x1080, picom" \
  "$(value 1920x1080 picom '50 half-tone strokes' 5)" 100 ms
for size in "${sizes[@]}"; do
  for mode in none picom openbox; do
    check "half the screen half-tone completes, $size, $mode (wall)" \
      "$(value "$size" "$mode" 'half the screen half-tone' 6)" 2000 ms
  done
done
# Within one frame under picom (the input shape alone). Without a compositor the bounding shape
# goes straight from the full window to the cover of the ink, never through an empty one that
# would let the desktop paint over the ink; the windows beneath are then repainted through the
# cover's boxes (at most 10,000): no longer within one frame, but far from a stall.
check "X server, 50 solid strokes, 3840x2160, picom" "$(value 3840x2160 picom '50 solid strokes' 5)" 16 ms
for mode in none openbox; do
  check "X server, 50 solid strokes, 3840x2160, $mode" "$(value 3840x2160 "$mode" '50 solid strokes' 5)" 250 ms
done
for mode in none picom openbox; do
  check "ours (SetAll, first entry), 50 solid strokes, 3840x2160, $mode" \
    "$(value 3840x2160 "$mode" '50 solid strokes' 8)" 16 ms
  check "ours (SetAll, entered again), 50 solid strokes, 3840x2160, $mode" \
    "$(value 3840x2160 "$mode" '50 solid strokes' 10)" 16 ms
done
exit $status
