# Shared by the window tests under X (sourced), beside the Wine tests'
# wine-lib.sh: finding windows by a part of their name, clicking, and the
# program's end. The caller defines fail MESSAGE.

wait_window() {  # NAME-PART SECONDS -> window id
  local i id
  for ((i = 0; i < $2 * 10; i++)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

gone_window() {  # NAME-PART SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

click() {  # WINDOW X Y [REPEAT]
  xdotool mousemove --window "$1" "$2" "$3" click --repeat "${4:-1}" --delay 120 1
  sleep 0.3
  xdotool mousemove 0 0  # away, so the next click is a click of its own
  sleep 0.2
}

# The window program PID must end within 10 s of WHAT, with status 0.
ended_by() {  # PID WHAT
  local i status=0
  for ((i = 0; i < 100; i++)); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "$2 did not end the program"
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "star-cz exited with $status"
}
