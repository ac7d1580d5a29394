# Boards on a serial server: ser2net's telnet accepter (COM-PORT option) in
# front of a ternasim pty board, and a ternasim board on a TCP port. hostcon
# and hostwin reach both; a monitor round trip on each; the server killed
# mid-session: the failure message at once, the logs keep every event; the
# server back, control-B (hostcon) or a reset (hostwin) brings the board
# back (hostwin ready again, though the board sends no notice). Two hostcon
# on one pty: the second is turned away.
source "$(dirname "$0")/lib.sh"
command -v ser2net >/dev/null || { echo "ser2net is not installed (scripts/deps): skipped"; exit 77; }
SIM="$BUILD/sim/ternasim"
HOSTCON="$BUILD/console/hostcon"
HOSTWIN="$BUILD/hostwin/hostwin"

# One tmux server for all the stages (a server that is killed and started
# again at once can race with itself): a session that stays, panes that go.
t -f /dev/null new-session -d -s stay "sleep 300"
end_pane() { t kill-session -t e2e; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# listening PORT: a socket listens on 127.0.0.1:PORT (looked up without connecting).
listening() { awk -v p="$(printf ':%04X' "$1")" '$4 == "0A" && substr($2, length($2) - 4) == p { f = 1 } END { exit !f }' /proc/net/tcp; }
S2N_PID=
start_server() {
  ser2net -n -u -c "$E2E_TMP/ser2net.yaml" -P "$E2E_TMP/ser2net.pid" >>"$E2E_TMP/ser2net.log" 2>&1 &
  S2N_PID=$!
  E2E_PIDS+=($S2N_PID)
  for i in $(seq 100); do listening "$S2N_PORT" && return 0; sleep 0.05; done
  cat "$E2E_TMP/ser2net.log" >&2
  fail "ser2net does not listen on $S2N_PORT"
}

# The pty board sends a driver trace event at start: it must stay in vexil.ev.
cat > "$E2E_TMP/trace.script" <<'SCRIPT'
0003 1234 05 80 0000 00 00 00000000 00000000 0032 00 00 0003 8008 0006 0001a2f0 00000000 0002 7e01 000000000000000000000000000000000000000000000000000000000000
SCRIPT
"$SIM" --pty 2 --tcp 0 --script "$E2E_TMP/trace.script" > "$E2E_TMP/sim.out" &
SIM_PID=$!
E2E_PIDS+=($SIM_PID)
for i in $(seq 100); do grep -q COM3 "$E2E_TMP/sim.out" 2>/dev/null && break; sleep 0.05; done
PTY1=$(awk '/^COM1/ {print $2}' "$E2E_TMP/sim.out")
PTY2=$(awk '/^COM2/ {print $2}' "$E2E_TMP/sim.out")
TCP_LINE=$(awk '/^COM3/ {print $2}' "$E2E_TMP/sim.out")
[[ "$TCP_LINE" == tcp:127.0.0.1:* ]] || fail "ternasim --tcp printed: $(cat "$E2E_TMP/sim.out")"

S2N_PORT=$(free_port)
cat > "$E2E_TMP/ser2net.yaml" <<YAML
connection: &board1
    accepter: telnet(rfc2217),tcp,127.0.0.1,$S2N_PORT
    connector: serialdev,$PTY1,9600n81,local
YAML
start_server

# --- hostcon: COM1 behind the server, COM2 the TCP board ---
start_pane TERNA_COM1=rfc2217:127.0.0.1:$S2N_PORT TERNA_COM2=$TCP_LINE "$HOSTCON" COM1 COM2
wait_for "Exit host program        (cntrl-X)"
keys Enter
keys -l "via server"
keys Enter
wait_for "*** Unknown Command: VIA ***"
# The server set the device as hostcon asked: two stop bits (9600 8N2).
stty -F "$PTY1" -a | grep -qE '(^| )cstopb( |$)' || fail "stop bits: $(stty -F "$PTY1" -a)"
keys C-t
wait_for "Enter board number ('!' to abort):"
keys 1
keys -l "via tcp"
keys Enter
wait_for "*** Unknown Command: VIA ***"
keys C-t
wait_for "Enter board number ('!' to abort):"
keys 0
# A second engineer on the same line is turned away by the server, and told
# (the message, with the program name in front, may wrap: lines joined).
mkdir "$E2E_TMP/other"
t -f /dev/null new-session -d -s other -x 80 -y 25 -c "$E2E_TMP/other" \
  "env TERM=xterm-256color TERNA_COM1=rfc2217:127.0.0.1:$S2N_PORT $HOSTCON COM1; sleep 30"
for i in $(seq 100); do t capture-pane -p -J -t other | grep -qF "Fatal error: Can't open COM1" && break; sleep 0.05; done
t capture-pane -p -J -t other | grep -qF "COM1: 127.0.0.1 port $S2N_PORT closed the connection (\"Port already in use\")" ||
  fail "second user: $(t capture-pane -p -t other)"
t kill-session -t other

# The server goes away mid-session: the failure shows at once (no waiting
# for a time-out), and the logs keep what came before.
kill -9 "$S2N_PID"
wait "$S2N_PID" 2>/dev/null || true
wait_for "Communication failure with board 1. (Press control-B to retry)" 3
grep -qxF "Communication failure with board 0" "$E2E_TMP/vexil.err" || fail "vexil.err: $(cat "$E2E_TMP/vexil.err")"
grep -qF "id 0003 Rx error (0)" "$E2E_TMP/vexil.ev" || fail "vexil.ev lost the trace event"
start_server

# The server back, control-B connects again and the board answers.
keys C-b
keys -l "back again"
keys Enter
wait_for "*** Unknown Command: BACK ***"
keys C-x
for i in $(seq 40); do [ "$(t list-panes -t e2e -F '#{pane_current_command}' 2>/dev/null)" != "hostcon" ] && break; sleep 0.05; done
end_pane

# --- hostwin on each kind of line ---
for line in rfc2217:127.0.0.1:$S2N_PORT $TCP_LINE; do
  start_pane TERNA_COM1=$line "$HOSTWIN" COM1
  keys Enter
  wait_for " VEXILBUG: READY"
  keys -l "md 1000"
  keys Enter
  wait_for "00001000  0000 0000"
  wait_for " VEXILBUG: READY"  # the windows' own refresh is done too
  if [[ $line == rfc2217:* ]]; then
    # The server goes away under hostwin while a window's refresh waits for
    # the board (held still): the failure popup, and the broken refresh
    # leaves the debugger busy.
    refresh_on_held_board "$SIM_PID"
    kill -9 "$S2N_PID"
    wait "$S2N_PID" 2>/dev/null || true
    wait_for "Communication failure with board." 3
    keys Enter
    keys -l "md 10"
    keys Enter
    wait_for "The board's link is down." 10
    keys Enter
    screen_text | grep -qF " VEXILBUG: BUSY" || fail "the broken refresh shows the debugger ready"
    # The board goes on (its replies to the lost commands wait in the pty),
    # the server comes back, and a reset from the control menu connects
    # again. A serial board has no reset line and sends no notice: the
    # debugger is ready all the same, with no command typed, and the old
    # replies are not taken for new ones.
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
    wait_for "00002000  0000 0000"
  fi
  keys F5
  for i in $(seq 40); do [ "$(t list-panes -t e2e -F '#{pane_current_command}' 2>/dev/null)" != "hostwin" ] && break; sleep 0.05; done
  end_pane
done

# --- two hostcon on one pty: the second is turned away ---
t -f /dev/null new-session -d -s first -x 80 -y 25 -c "$E2E_TMP" "env TERM=xterm-256color TERNA_COM1=$PTY2 $HOSTCON COM1; sleep 30"
for i in $(seq 100); do t capture-pane -p -t first | grep -qF "Exit host program" && break; sleep 0.05; done
start_pane TERNA_COM1=$PTY2 "$HOSTCON" COM1
wait_for "$PTY2: in use by another program"
wait_for "Fatal error: Can't open COM1"
echo "serial server e2e: ok"
