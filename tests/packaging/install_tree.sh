#!/usr/bin/env bash
# cmake --install puts every file of a desktop application where desktops look for it.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null
status=0
for f in bin/lumiscribe bin/lumiscribe-clipboard-keeper bin/lumiscribe-wayland-clipboard-keeper \
         share/applications/lumiscribe.desktop \
         share/metainfo/org.lumiscribe.Lumiscribe.metainfo.xml share/man/man1/lumiscribe.1 \
         share/icons/hicolor/scalable/apps/lumiscribe.svg share/icons/hicolor/24x24/apps/lumiscribe.png \
         share/icons/hicolor/48x48/apps/lumiscribe.png share/icons/hicolor/128x128/apps/lumiscribe.png; do
  [ -s "$root/usr/$f" ] || { echo "not installed: $f"; status=1; }
done
[ -x "$root/usr/bin/lumiscribe" ] || { echo "the program is not executable"; status=1; }
# The metainfo names the desktop entry and the icon that the tree holds.
grep -q '<launchable type="desktop-id">lumiscribe.desktop</launchable>' \
  "$root/usr/share/metainfo/org.lumiscribe.Lumiscribe.metainfo.xml" || { echo "metainfo names another desktop entry"; status=1; }
grep -qx 'Icon=lumiscribe' "$root/usr/share/applications/lumiscribe.desktop" || { echo "desktop entry names another icon"; status=1; }
# KWin matches a caller's executable against Exec's first word as a path, never through PATH.
grep -Eqx 'Exec=/([^ ]*/)?bin/lumiscribe' "$root/usr/share/applications/lumiscribe.desktop" ||
  { echo "desktop entry names the program by no full path"; status=1; }
exit $status
