# A hostile board on a pty (hostile_board.py, written from the link
# protocol) against the real hostcon and hostwin: file requests outside the
# files root, a FIFO, /dev/tty and too many opens; a target board that does
# not exist; noise that never makes a packet; a storm of fault reports; a
# board that talks but never shows its prompt.
source "$(dirname "$0")/lib.sh"
BOARD="python3 $(dirname "$0")/hostile_board.py"
HOSTCON="$BUILD/console/hostcon"
HOSTWIN="$BUILD/hostwin/hostwin"

# board SCENARIO [ARG]: starts the board; PTY names its pty.
board() {
  # The last board's file goes first: the new one may not have emptied it
  # yet when the loop below looks (its pty would be taken for the new one).
  rm -f "$E2E_TMP/board.out"
  $BOARD "$@" > "$E2E_TMP/board.out" 2>&1 &
  E2E_PIDS+=($!)
  for i in $(seq 100); do [ -s "$E2E_TMP/board.out" ] && break; sleep 0.05; done
  PTY=$(head -1 "$E2E_TMP/board.out")
}
# board_says TEXT [SECONDS]: until the board printed the line TEXT (the
# machine may be busy: generous bounds).
board_says() {
  local i
  for ((i = 0; i < ${2:-30} * 20; i++)); do
    grep -qxF -- "$1" "$E2E_TMP/board.out" && return 0
    sleep 0.05
  done
  echo "FAIL: the board never said: $1" >&2
  cat "$E2E_TMP/board.out" >&2
  exit 1
}
# leave_legend: hostcon starts in its legend menu; Enter leaves it (again
# if a busy terminal swallowed the first).
leave_legend() {
  local i
  wait_for "Exit host program        (cntrl-X)" 30
  for ((i = 0; i < 30; i++)); do
    keys Enter
    sleep 1
    screen_text | grep -qF "Press <RETURN> to perform" || return 0
  done
  fail "hostcon stays in its legend menu"
}
gone() {  # the pane's program has ended (rc= printed)
  wait_for "rc=$1" 30
}

# --- file requests, in a root of their own ---
mkdir -p "$E2E_TMP/root"
echo hi > "$E2E_TMP/root/inside.txt"
mkfifo "$E2E_TMP/root/fifo"
echo secret > "$E2E_TMP/secret.txt"
board files "$E2E_TMP/secret.txt"
start_pane TERNA_COM1=$PTY "$HOSTCON --files-root $E2E_TMP/root COM1; echo rc=\$?"
leave_legend
board_says "host here" 60
board_says "open ../secret.txt status 1 handle 0"
board_says "open $E2E_TMP/secret.txt status 1 handle 0"
board_says "open fifo status 1 handle 0"
board_says "open /dev/tty status 1 handle 0"
board_says "poll answered"
board_says "70 opens refused 6"
err="$E2E_TMP/vexil.err"
grep -qF "Warning: file request 7004 (../secret.txt) refused: outside the files root $E2E_TMP/root" "$err" || fail "no refusal in vexil.err"
grep -qF "Warning: file request 7004 (fifo) refused: not a regular file" "$err" || fail "FIFO not refused"
[ "$(grep -c 'refused: 64 files are open for the board' "$err")" = 6 ] || fail "open files not capped"
keys C-x
gone 0
t kill-server

# --- the host's own files and dot-files, from the host's own folder ---
mkdir -p "$E2E_TMP/a"
board ownfiles
start_pane TERNA_COM1=$PTY "$HOSTCON COM1; echo rc=\$?"
leave_legend
for name in vexil.ev VEXIL.ERR VEXILbug.hst gui.hst .bashrc a/../.profile; do
  board_says "write $name status 1 handle 0"
done
# The first refusal still there: VEXIL.ERR did not truncate the log.
grep -qF "Warning: file request 7005 (vexil.ev) refused: one of the host's own files" "$err" || fail "vexil.ev not refused"
grep -qF "Warning: file request 7005 (.bashrc) refused: a name beginning with a dot" "$err" || fail ".bashrc not refused"
ls -a "$E2E_TMP" | grep -qiE '^(\.bashrc|\.profile|VEXILbug\.hst|gui\.hst)$' && fail "a refused file was made"
keys C-x
gone 0
t kill-server

# --- a target board the command line did not name, then abort ---
board target
start_pane TERNA_COM1=$PTY "$HOSTCON COM1; echo rc=\$?"
leave_legend
board_says "sent"
wait_for "board 127 asked" 30
keys C-a
keys -l "still here"
grep -qF "Warning: board asked for target board 127, which is not configured" "$E2E_TMP/vexil.err" || fail "no warning"
keys C-x
gone 0
t kill-server

# --- noise without a packet: the failure path, and the keys still work ---
board noise 60
start_pane TERNA_COM1=$PTY "$HOSTCON COM1; echo rc=\$?"
leave_legend
board_says "noise" 60
wait_for "Communication failure with board" 30
keys C-b
keys C-x
gone 0
grep -qx "noise end" "$E2E_TMP/board.out" && fail "hostcon ended only with the noise"
t kill-server

# --- a storm of fault reports in hostwin: one popup with the count ---
board storm 30
start_pane TERNA_COM1=$PTY "$HOSTWIN COM1; echo rc=\$?"
board_says "storm sent" 40
wait_for "29 more board reports, all in vexil.err" 30
wait_for "TRACE_EV from unknown sour"
[ "$(grep -c 'TRACE_EV from unknown source 7f' "$E2E_TMP/vexil.err")" = 30 ] || fail "not every report logged"
keys Space
for i in $(seq 40); do screen_text | grep -qF "Hit any key" || break; sleep 0.05; done
screen_text | grep -qF "Hit any key" && fail "a second popup for the same burst"
t kill-server

# --- a board that talks but never shows its prompt: F5 still quits ---
board chatter 60
start_pane TERNA_COM1=$PTY "$HOSTWIN COM1; echo rc=\$?"
board_says "host here" 60
wait_for "F5-QUIT" 30
sleep 2
keys F5
gone 0
grep -qx "chatter end" "$E2E_TMP/board.out" && fail "hostwin ended only with the chatter"
t kill-server

# --- a card socket whose far end stops reading, or floods 'S': the host
# neither blocks nor grows; one failure, and the keys still work ---
for scenario in card-stall card-flood; do
  sock="$E2E_TMP/$scenario.sock"
  board $scenario "$sock"
  start_pane TERNA_ZIC=unix:$sock "$HOSTCON 300 0; echo rc=\$?"
  leave_legend
  board_says "card open" 30
  wait_for "Communication failure with board" 30
  keys C-x
  gone 0
  grep -c "Communication failure with board 0" "$E2E_TMP/vexil.err" | grep -qx 1 || fail "$scenario: not one failure"
  t kill-server
done
grep -qF "Warning: board 0: a board's output went past its window" "$E2E_TMP/vexil.err" || fail "flood not named"

# --- hostwin with a menu open for board 0: board 1 (on a pty) is served
# all the same, its traces logged and its poll answered ---
start_sim "$E2E_TMP/zic" --boards 1
rm -f "$E2E_TMP"/go1 "$E2E_TMP"/go2 "$E2E_TMP"/go3
board phases "$E2E_TMP"
start_pane TERNA_ZIC=unix:$E2E_TMP/zic TERNA_COM1=$PTY "$HOSTWIN 300 0 COM1; echo rc=\$?"
board_says "host here" 60
wait_for "F10-MENU" 30
keys F10
keys Enter
wait_for "DISASSEMBLY" 10
touch "$E2E_TMP/go1"
board_says "phase 1 poll answered" 10
[ "$(grep -c 'Transmit Request' "$E2E_TMP/vexil.ev")" = 100 ] || fail "board 1's traces not logged behind the menu"
screen_text | grep -qF "DISASSEMBLY" || fail "the menu closed"
keys Escape
keys Escape
keys F5
t kill-server

echo "hostile_board e2e: ok"
