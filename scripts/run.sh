#!/usr/bin/env bash
# Starts Lumiscribe on the user's display.
set -euo pipefail
bin=$1
if [ ! -x "$bin" ]; then
  echo "The drawing core is built; the program's window is not there yet."
  exit 0
fi
exec "$bin"
