#!/usr/bin/env bash
# Fails when an #include in src/ points up a layer, or when a layer below the toolkit names a
# toolkit or window-system header. The layers, bottom to top:
#   0 src/raster                                    the raster engine
#   1 src/platform (its own files)                  controls and the desktop interface
#   2 src/core, src/interaction, src/shell          the form
#   3 src/platform/qt                               the toolkit
#   4 src/platform/x11, src/platform/wayland        one window system each; neither includes the other
#   5 src/app                                       the program's entry: picks one window system
# The toolkit layer reaches a window system only through its interface (window_system.h), and
# names no window system's header either.
# Usage: scripts/check-layers.sh [source root, default src]
set -euo pipefail
root="${1:-$(dirname "$0")/../src}"

layer_of() {  # a path below src/, as an include names it
  case "$1" in
    raster/*) echo 0 ;;
    platform/qt/*) echo 3 ;;
    platform/x11/* | platform/wayland/*) echo 4 ;;
    platform/*) echo 1 ;;
    core/* | interaction/* | shell/*) echo 2 ;;
    app/*) echo 5 ;;
    *) echo -1 ;;
  esac
}

window_system_of() {
  case "$1" in
    platform/x11/*) echo x11 ;;
    platform/wayland/*) echo wayland ;;
    *) echo "" ;;
  esac
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

while IFS= read -r -d '' file; do
  rel="${file#"$root"/}"
  from=$(layer_of "$rel")
  [ "$from" -lt 0 ] && continue
  lineno=0
  while IFS= read -r line; do
    lineno=$((lineno + 1))
    [[ "$line" =~ $include_re ]] || continue
    quote="${BASH_REMATCH[1]}"
    target="${BASH_REMATCH[2]}"
    where="$rel:$lineno: #include $quote$target"
    if [ "$quote" = '"' ]; then
      to=$(layer_of "$target")
      [ "$to" -lt 0 ] && continue
      if [ "$to" -gt "$from" ]; then
        fail "$where: points up from layer $from to layer $to"
      fi
      a=$(window_system_of "$rel")
      b=$(window_system_of "$target")
      if [ -n "$a" ] && [ -n "$b" ] && [ "$a" != "$b" ]; then
        fail "$where: one window system includes another"
      fi
    else
      case "$target" in
        Q* | Qt*/* | xcb/* | X11/* | wayland-* | xkbcommon/*) ;;
        *) continue ;;
      esac
      if [ "$from" -le 2 ]; then
        fail "$where: a toolkit or window-system header below the toolkit layer"
      elif [ "$from" = 3 ]; then
        case "$target" in
          xcb/* | X11/* | wayland-* | xkbcommon/*) fail "$where: a window-system header in the toolkit layer" ;;
        esac
      fi
    fi
  done <"$file"
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) break the layering" >&2
  exit 1
fi
echo "check-layers: every include points down a layer"
