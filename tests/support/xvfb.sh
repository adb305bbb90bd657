# A private Xvfb for a script, on a display the server picks itself (-displayfd), so that runs
# side by side never meet on one server. Source it, then:
#   start_xvfb LOG_FILE [XVFB_ARGUMENTS...]
# starts the server, waits (10 s at most) until it accepts clients, and sets xvfb_pid and
# DISPLAY (exported); it returns 1, the log on stderr, when the server does not come up.
start_xvfb() {
  local log=$1 number_file number=""
  shift
  number_file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$number_file" >"$log" 2>&1 &
  xvfb_pid=$!
  # The number is written, with a newline, once the server accepts connections.
  for _ in $(seq 100); do
    if [ "$(wc -l <"$number_file")" -ge 1 ]; then
      number=$(tr -dc 0-9 <"$number_file")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  export DISPLAY=":$number"
}
