# Shared preamble of the tmux benchmarks (sourced, not run): the build folder
# from $1, a scratch folder, a tmux server of their own on $SOCK (a script
# may move SOCK to a fresh server per pane), and the processes in PIDS, all
# ended at exit.
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
SIM="$BUILD/sim/ternasim"
HOSTCON="$BUILD/console/hostcon"
HOSTWIN="$BUILD/hostwin/hostwin"
TMP=$(mktemp -d /tmp/terna-bench.XXXXXX)
N=0
SOCK="$TMP/tmux0.sock"
PIDS=()
cleanup() {
  tmux -S "$SOCK" kill-server 2>/dev/null || true
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT
t() { tmux -S "$SOCK" "$@"; }
# wait_text TEXT: until session b's pane shows TEXT (about 10 s at most).
wait_text() {
  for i in $(seq 2000); do t capture-pane -p -t b | grep -qF -- "$1" && return 0; sleep 0.005; done
  echo "bench: timed out waiting for $1" >&2
  return 1
}
source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"
# picocom_mbs FILE MARKER: picocom in a fresh pane (the caller's pane
# function) reading a pty into which FILE is written raw at once; sets
# PICO_MBS, the MB/s of FILE from the write's start to MARKER on screen.
# (Not in a subshell: the feeder and the pane must be the caller's to end.)
picocom_mbs() {
  local file=$1 marker=$2 t0 t1
  rm -f "$TMP/picopty" "$TMP/go"
  python3 - "$TMP" "$file" <<'PY' &
import os, pty, sys, time, tty
m, s = pty.openpty()
tty.setraw(s)
open(sys.argv[1] + "/picopty", "w").write(os.ttyname(s))
while not os.path.exists(sys.argv[1] + "/go"):
    time.sleep(0.005)
view = memoryview(open(sys.argv[2], "rb").read())
while view:
    n = os.write(m, view[:65536]); view = view[n:]
time.sleep(600)
PY
  PIDS+=($!)
  for i in $(seq 200); do [ -s "$TMP/picopty" ] && break; sleep 0.02; done
  pane picocom -q -b 9600 "$(cat "$TMP/picopty")"
  sleep 0.5
  t0=$(date +%s.%N)
  touch "$TMP/go"
  for i in $(seq 60000); do t capture-pane -p -t b | grep -qF -- "$marker" && break; sleep 0.005; done
  t1=$(date +%s.%N)
  PICO_MBS=$(awk -v s="$(stat -c %s "$file")" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", s / (b - a) / 1e6 }')
}
