# hostwin on serial boards whose link drops. A reset of a pty board pulses
# no line and leaves the debugger ready. A TCP board killed while a window's
# refresh waits for it: the failure takes hostwin out of the wait (a typed
# command is refused at once, not queued behind a reply that cannot come);
# the board back on its port, a reset connects again, its notice makes the
# debugger ready, and commands run.
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
HOSTWIN="$BUILD/hostwin/hostwin"

# start_serial_sim OUT OPTIONS...: a ternasim with serial boards, back once
# it printed its first line (its pid in SIM_PID).
start_serial_sim() {
  local out=$1 i
  shift
  "$SIM" "$@" > "$out" &
  SIM_PID=$!
  E2E_PIDS+=($SIM_PID)
  for ((i = 0; i < 100; i++)); do
    grep -q '^COM1 ' "$out" 2> /dev/null && return 0
    sleep 0.05
  done
  fail "ternasim printed no line: $(cat "$out")"
}
# The pane's program has ended: the shell runs the echo behind it.
wait_hostwin_gone() { wait_for "rc=0" 10; }

# --- a pty board: reset pulses nothing, the debugger stays ready ---
start_serial_sim "$E2E_TMP/pty.out" --pty 1
PTY=$(awk '/^COM1/ {print $2}' "$E2E_TMP/pty.out")
start_pane "TERNA_COM1=$PTY $HOSTWIN COM1; echo rc=\$?"
wait_for " VEXILBUG: READY"
wait_for "PC 00001000"
keys C-]
wait_for "CONTROL FUNCTIONS"
keys R
for i in $(seq 100); do screen_text | grep -qF "CONTROL FUNCTIONS" || break; sleep 0.05; done
screen_text | grep -qF " VEXILBUG: READY" || fail "a reset of a serial board left the debugger busy"
keys -l "md 10"
keys Enter
wait_for "00000010  "
wait_for " VEXILBUG: READY"
keys F5
wait_hostwin_gone
t kill-session -t e2e
stop_sim

# --- a TCP board killed while a window's refresh waits for it ---
start_serial_sim "$E2E_TMP/tcp.out" --tcp 0
LINE=$(awk '/^COM1/ {print $2}' "$E2E_TMP/tcp.out")
start_pane "TERNA_COM1=$LINE $HOSTWIN COM1; echo rc=\$?"
wait_for " VEXILBUG: READY"
wait_for "PC 00001000"
refresh_on_held_board "$SIM_PID"
kill -KILL "$SIM_PID"
wait "$SIM_PID" 2> /dev/null || true
wait_for "Communication failure with board." 10
keys Enter
# Out of the wait: the command is refused at once.
keys -l "md 10"
keys Enter
wait_for "The board's link is down." 10
keys Enter
screen_text | grep -qF " VEXILBUG: BUSY" || fail "the failed refresh shows the debugger ready"
# The board back on the same port: a reset connects again, and its notice
# makes the debugger ready.
start_serial_sim "$E2E_TMP/tcp2.out" --tcp "${LINE##*:}"
keys C-]
wait_for "CONTROL FUNCTIONS"
keys R
wait_for "RESET done" 10
keys Enter
wait_for " VEXILBUG: READY" 10
keys -l "md 20"
keys Enter
wait_for "00000020  " 10
keys F5
wait_hostwin_gone
echo "hostwin link drop e2e: ok"
