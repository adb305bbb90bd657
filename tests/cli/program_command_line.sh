#!/usr/bin/env bash
# The program's answers to its command line, before any display is needed:
#   program_command_line.sh PROGRAM VERSION
set -uo pipefail
program=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# No display, and a session bus of our own choosing: none unless run under bus (below), so a
# Lumiscribe of the user's own session is never reached.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# check NAME STATUS STDOUT_GREP STDERR_GREP [bus] ARGS...: an empty pattern means "nothing
# printed"; bus runs the program on a session bus of its own.
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4
  shift 4
  local runner=()
  [ "${1:-}" = bus ] && { runner=(dbus-run-session --); shift; }
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM \
    "${runner[@]}" "$program" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  local ok=1
  [ "$status" -eq "$want_status" ] || ok=0
  for stream in out err; do
    local want
    [ $stream = out ] && want=$want_out || want=$want_err
    if [ -z "$want" ]; then
      [ ! -s "$work/$stream" ] || ok=0
    else
      grep -qE -- "$want" "$work/$stream" || ok=0
    fi
  done
  if [ $ok -eq 0 ]; then
    echo "FAILED: $name: status $status (want $want_status)"
    echo "--- stdout:"; cat "$work/out"; echo "--- stderr:"; cat "$work/err"
    failed=1
  fi
}

check "help"                  0 '^Usage: lumiscribe' '' --help
check "short help"            0 '^Usage: lumiscribe' '' -h
check "version"               0 "^lumiscribe $version\$" '' --version
check "unknown option"        2 '' "^lumiscribe: unknown option '--bogus'" --bogus
check "usage with the fault"  2 '' '^Usage: lumiscribe' --bogus
check "stray argument"        2 '' "^lumiscribe: unexpected argument 'stray'" stray
check "value missing"         2 '' "^lumiscribe: option '-platform' needs a value" -platform
check "no display"            1 '' '^lumiscribe: no X display is set'
# The actions for a running program need no display, only the session bus.
check "action, no bus"        1 '' '^lumiscribe: no session bus to reach a running Lumiscribe' --clear
check "action, none running"  1 '' '^lumiscribe: no Lumiscribe is running$' bus --quit
# A shortcut's --next-mode with none running becomes the program, which needs a display.
check "start, none running"   1 '' '^lumiscribe: no X display is set' bus --next-mode
check "start, no bus"         1 '' '^lumiscribe: no session bus' --pen
# No display, or no bus for an action: exactly one line, and no usage.
for args in "" --clear; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM "$program" $args 2>"$work/err" >/dev/null
  [ "$(wc -l <"$work/err")" -eq 1 ] || { echo "FAILED: '$args': not one line:"; cat "$work/err"; failed=1; }
done
exit $failed
