# Shared helpers for the tmux end-to-end tests (sourced, not run).
# Each test gets its own tmux server socket, so tests may run in parallel and
# never touch the user's tmux; everything started is killed on exit.
set -euo pipefail
BUILD=$(cd "${1:?build directory}" && pwd)
E2E_TMP=$(mktemp -d /tmp/terna-e2e.XXXXXX)
TMUX_SOCK="$E2E_TMP/tmux.sock"
E2E_PIDS=()
# A ternasim's default socket is the test's own: a host with TERNA_ZIC
# unset takes the card of a ternasim serving it, and one that somebody
# else runs must not be.
export XDG_RUNTIME_DIR=$E2E_TMP
e2e_cleanup() {
  tmux -S "$TMUX_SOCK" kill-server 2>/dev/null || true
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
t() { tmux -S "$TMUX_SOCK" "$@"; }
# start_pane CMD...: a detached 80x25 session running CMD in $E2E_TMP.
start_pane() {
  t -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$E2E_TMP" \
    "env TERM=xterm-256color $*; sleep 30"
}
screen_text() { t capture-pane -p -t e2e; }
# wait_for TEXT [SECONDS]: until the pane shows TEXT (fixed string).
wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for: $text" >&2
  echo "---- screen ----" >&2
  screen_text >&2
  return 1
}
keys() { t send-keys -t e2e "$@"; }
# The pane's rows with their colour sequences.
colours() { t capture-pane -p -e -t e2e; }
# fail TEXT: say what went wrong, show the screen, stop.
fail() {
  echo "FAIL: $*" >&2
  screen_text >&2
  exit 1
}
# click COL ROW: left press and release (SGR mouse).
click() {
  keys -l $'\e[<0;'"$1;$2M"
  keys -l $'\e[<0;'"$1;$2m"
}
# start_sim SOCK [ternasim options]: a ternasim serving a card on SOCK, back
# once the socket is there (its pid in SIM_PID; killed at exit).
start_sim() {
  local sock=$1 i
  shift
  "$BUILD/sim/ternasim" --card "$sock" "$@" > /dev/null &
  SIM_PID=$!
  E2E_PIDS+=($SIM_PID)
  for ((i = 0; i < 100; i++)); do
    [ -S "$sock" ] && return 0
    sleep 0.05
  done
  fail "ternasim does not serve $sock"
}
# refresh_on_held_board PID: the ternasim PID stops answering, and hostwin's
# REFRESH -> REFRESH sends the windows' commands, which wait for its board.
refresh_on_held_board() {
  kill -STOP "$1"
  keys F10
  keys r
  wait_for " REFRESH           "
  keys r
  wait_for " VEXILBUG: BUSY"
}
stop_sim() {
  kill "$SIM_PID"
  wait "$SIM_PID" 2> /dev/null || true
}
