#!/usr/bin/env bash
# hostwin performance, run on purpose (make bench):
#  1. idle CPU over 10 s at the ready prompt: built-in simulated board, and a
#     serial board on a pty (ternasim, polls every 20 ms);
#  2. start-up: from the program's start to the ready screen;
#  3. reply: from Enter on a typed command to its reply on the screen
#     (includes the monitor's own work and tmux's; an upper bound).
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
SIM="$BUILD/sim/ternasim"
HOSTWIN="$BUILD/debugger/hostwin"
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
pane() { N=$((N + 1)); SOCK="$TMP/tmux$N.sock"; t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$TMP" "env TERM=xterm-256color $*; sleep 600"; }
wait_text() {
  for i in $(seq 4000); do t capture-pane -p -t b | grep -qF -- "$1" && return 0; sleep 0.002; done
  echo "bench: timed out waiting for $1" >&2; return 1
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
HZ=$(getconf CLK_TCK)
now() { date +%s%N; }

idle() {  # idle NAME ENV... HOSTWIN ARGS...
  local name=$1; shift
  pane "$@"
  wait_text "VEXILBUG: READY"
  sleep 1
  local pid; pid=$(pgrep -n -f "^$HOSTWIN")
  local a; a=$(ticks "$pid")
  sleep 10
  local b; b=$(ticks "$pid")
  awk -v n="$name" -v d=$((b - a)) -v hz="$HZ" 'BEGIN { printf "idle %-12s %.2f %% of a core over 10 s (limit %s)\n", n, d * 100.0 / (10 * hz), n == "built-in" ? "0.30 %" : "close to 0.00 %" }'
  t kill-server
}

idle "built-in" TERNA_ZIC=sim "$HOSTWIN" 300 0
"$SIM" --pty 1 > "$TMP/pty.out" & PIDS+=($!)
for i in $(seq 100); do grep -q COM1 "$TMP/pty.out" 2>/dev/null && break; sleep 0.05; done
PTY=$(awk '/^COM1/ {print $2}' "$TMP/pty.out")
idle "pty board" TERNA_COM1="$PTY" "$HOSTWIN" COM1

# Start-up and reply, five runs each; the best and the worst.
starts=() replies=()
for run in 1 2 3 4 5; do
  N=$((N + 1)); SOCK="$TMP/tmux$N.sock"
  t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$TMP" "env TERM=xterm-256color bash --norc"
  sleep 0.3
  t0=$(now)
  t send-keys -t b "TERNA_ZIC=sim $HOSTWIN 300 0" Enter
  wait_text "VEXILBUG: READY"
  t1=$(now)
  starts+=($(((t1 - t0) / 1000000)))
  t send-keys -t b -l "md 1000:4"
  sleep 0.2
  t0=$(now)
  t send-keys -t b Enter
  wait_text "00001000  "
  t1=$(now)
  replies+=($(((t1 - t0) / 1000000)))
  t kill-server
done
range() { printf '%s\n' "$@" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%d-%d ms", lo, hi }'; }
echo "start-up to the ready screen: $(range "${starts[@]}") (limit 300 ms; includes the shell starting the program)"
echo "typed command to its reply on screen: $(range "${replies[@]}") (limit 50 ms; includes tmux and the monitor)"
