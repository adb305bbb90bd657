#!/usr/bin/env bash
# The layer check must fail on each planted fault and pass on a clean tree.
set -uo pipefail
check="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

plant() {  # name, file below src, its text; expects the check to fail
  rm -rf "$tmp/src" && mkdir -p "$tmp/src/raster" "$tmp/src/core" "$tmp/src/platform/qt" "$tmp/src/platform/x11" \
    "$tmp/src/platform/wayland" "$tmp/src/app"
  echo '#include "raster/bitmap.h"' >"$tmp/src/core/form.h"
  mkdir -p "$(dirname "$tmp/src/$2")"
  printf '%s\n' "$3" >"$tmp/src/$2"
  if "$check" "$tmp/src" >/dev/null 2>&1; then
    echo "FAIL: $1 passed the check"
    return 1
  fi
  echo "ok: $1 caught"
}

status=0
plant "raster including the form" raster/bitmap.h '#include "core/form.h"' || status=1
plant "the desktop interface including the form" platform/desktop.h '#include "core/form.h"' || status=1
plant "the form including the toolkit layer" core/strokes.cpp '#include "platform/qt/main_window.h"' || status=1
plant "the toolkit including Wayland" platform/qt/main_window.cpp '#include "platform/wayland/surface.h"' || status=1
plant "the toolkit including X11" platform/qt/qt_desktop.cpp '#include "platform/x11/x11_capture.h"' || status=1
plant "an xcb header in the toolkit" platform/qt/live_keys.cpp '#include <xcb/xcb.h>' || status=1
plant "an Xlib header in the toolkit" platform/qt/main_window.h '#include <X11/Xlib.h>' || status=1
plant "a window system including the program's entry" platform/x11/a.cpp '#include "app/window_systems.h"' || status=1
plant "X11 including Wayland" platform/x11/a.cpp '#include "platform/wayland/surface.h"' || status=1
plant "a Qt header in the form" shell/copy.cpp '#include <QImage>' || status=1
plant "an xcb header in raster" raster/canvas.cpp '#include <xcb/xcb.h>' || status=1

rm -rf "$tmp/src" && mkdir -p "$tmp/src/raster" "$tmp/src/core" "$tmp/src/platform/qt" "$tmp/src/platform/x11" \
  "$tmp/src/app"
echo '#include "raster/bitmap.h"' >"$tmp/src/core/form.h"
printf '#include "core/form.h"\n#include <QWidget>\n' >"$tmp/src/platform/qt/window_system.h"
printf '#include "platform/qt/window_system.h"\n#include <xcb/xcb.h>\n' >"$tmp/src/platform/x11/capture.cpp"
printf '#include "platform/x11/capture.h"\n#include "platform/wayland/globals.h"\n' >"$tmp/src/app/main.cpp"
if ! "$check" "$tmp/src" >/dev/null 2>&1; then
  echo "FAIL: a clean tree was refused"
  status=1
fi
exit $status
