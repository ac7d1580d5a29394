# hostwin on a board behind a serial server (ser2net in front of a ternasim
# pty board). The server goes away while a window's refresh waits for the
# board, and comes back: a reset from the control menu opens the line again,
# and the debugger is ready at once, with no command typed, although the
# board (which keeps running all along) sends no notice.
source "$(dirname "$0")/lib.sh"
command -v ser2net >/dev/null || { echo "ser2net is not installed (scripts/deps): skipped"; exit 77; }
SIM="$BUILD/sim/ternasim"
HOSTWIN="$BUILD/hostwin/hostwin"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { awk -v p="$(printf ':%04X' "$1")" '$4 == "0A" && substr($2, length($2) - 4) == p { f = 1 } END { exit !f }' /proc/net/tcp; }
start_server() {
  ser2net -n -u -c "$E2E_TMP/ser2net.yaml" -P "$E2E_TMP/ser2net.pid" >>"$E2E_TMP/ser2net.log" 2>&1 &
  S2N_PID=$!
  E2E_PIDS+=($S2N_PID)
  for i in $(seq 100); do listening "$S2N_PORT" && return 0; sleep 0.05; done
  cat "$E2E_TMP/ser2net.log" >&2
  fail "ser2net does not listen on $S2N_PORT"
}

"$SIM" --pty 1 > "$E2E_TMP/sim.out" &
SIM_PID=$!
E2E_PIDS+=($SIM_PID)
for i in $(seq 100); do grep -q '^COM1 ' "$E2E_TMP/sim.out" 2>/dev/null && break; sleep 0.05; done
PTY=$(awk '/^COM1/ {print $2}' "$E2E_TMP/sim.out")
[ -n "$PTY" ] || fail "ternasim printed: $(cat "$E2E_TMP/sim.out")"
S2N_PORT=$(free_port)
cat > "$E2E_TMP/ser2net.yaml" <<YAML
connection: &board1
    accepter: telnet(rfc2217),tcp,127.0.0.1,$S2N_PORT
    connector: serialdev,$PTY,9600n81,local
YAML
start_server

start_pane "TERNA_COM1=rfc2217:127.0.0.1:$S2N_PORT $HOSTWIN COM1; echo rc=\$?"
wait_for " VEXILBUG: READY"
wait_for "PC 00001000"
# The board holds still; REFRESH -> REFRESH sends the windows' commands,
# and the server goes away while they wait.
kill -STOP "$SIM_PID"
keys F10
keys r
wait_for " REFRESH           "
keys r
wait_for " VEXILBUG: BUSY"
kill -9 "$S2N_PID"
wait "$S2N_PID" 2>/dev/null || true
wait_for "Communication failure with board." 10
keys Enter
keys -l "md 10"
keys Enter
wait_for "The board's link is down." 10
keys Enter
screen_text | grep -qF " VEXILBUG: BUSY" || fail "the broken refresh shows the debugger ready"
# The board goes on (its replies to the lost commands wait in the pty), the
# server comes back, and a reset opens the line again.
kill -CONT "$SIM_PID"
start_server
keys C-]
wait_for "CONTROL FUNCTIONS"
keys R
wait_for " VEXILBUG: READY" 10
for i in $(seq 100); do screen_text | grep -qF "CONTROL FUNCTIONS" || break; sleep 0.05; done
screen_text | grep -qF "invalid command echo" && fail "the board's old replies were taken for new ones"
keys -l "md 2000"
keys Enter
wait_for "00002000  0000 0000" 10
wait_for " VEXILBUG: READY"
keys F5
wait_for "rc=0"
echo "reconnect_serial_hostwin e2e: ok"
