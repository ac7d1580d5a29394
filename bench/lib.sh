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
