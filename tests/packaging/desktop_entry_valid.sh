#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without an error, a warning or even a hint
# (two main categories, for one, are only a hint, and they put the program in two menus).
set -euo pipefail
out=$(desktop-file-validate "$1" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
