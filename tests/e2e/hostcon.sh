# hostcon in a real terminal against ternasim: over a pty and over the card
# socket. Console pass-through, a typed line answered by the monitor, the
# abort notice, the legend menu and target selection with two boards.
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
HOSTCON="$BUILD/console/hostcon"

# --- card socket, two boards; board 0 sends a driver trace event ---
cat > "$E2E_TMP/trace.script" <<'SCRIPT'
# system trace (type 3) for the host: a driver Rx error with two data bytes
0003 1234 05 80 0000 00 00 00000000 00000000 0032 00 00 0003 8008 0006 0001a2f0 00000000 0002 7e01 000000000000000000000000000000000000000000000000000000000000
SCRIPT
"$SIM" --card "$E2E_TMP/zic" --boards 2 --script "$E2E_TMP/trace.script" > "$E2E_TMP/sim.out" &
E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done
start_pane SHELL=/bin/sh TERNA_ZIC=unix:$E2E_TMP/zic "$HOSTCON" 300 0 1
wait_for "TERNA-470 Host Interface Environment (0.3)"
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
keys -l "xyz"
keys Enter
wait_for "*** Unknown Command: XYZ ***"
keys C-a
wait_for "Exception: ABORT"
# the legend menu on ctrl-L, left again with ctrl-L
keys C-l
wait_for "Press <RETURN> to perform the current option"
keys C-l
for i in $(seq 40); do screen_text | grep -qF "Press <RETURN>" || break; sleep 0.05; done
! screen_text | grep -qF "Press <RETURN>"
# the Alt stand-in alone opens it, with nothing else typed or sent
keys 'C-\'
wait_for "Press <RETURN> to perform the current option" 2
keys C-l
for i in $(seq 40); do screen_text | grep -qF "Press <RETURN>" || break; sleep 0.05; done
! screen_text | grep -qF "Press <RETURN>"
# select target: board 1 becomes the target; its reply shows
keys C-t
wait_for "    1:  ZIC 300,  ZEB 1"
wait_for "Enter board number ('!' to abort):"
keys 1
keys -l "abc"
keys Enter
wait_for "*** Unknown Command: ABC ***"
# the shell and back
keys C-e
wait_for "Type 'exit' to return"
keys -l "echo shell-was-here"
keys Enter
wait_for "shell-was-here"
keys -l "exit"
keys Enter
keys -l "back"
keys Enter
wait_for "*** Unknown Command: BACK ***"
# exit, and the log files exist
keys C-x
for i in $(seq 40); do [ "$(t list-panes -t e2e -F '#{pane_current_command}' 2>/dev/null)" != "hostcon" ] && break; sleep 0.05; done
[ -f "$E2E_TMP/vexil.err" ]
printf 'time 0001a2f0:\tDRIVER\t\tid 0003 Rx error (0)\n Error Status: 6 (CRC error, Overrun)\n -> Data: 7e 01 \n' > "$E2E_TMP/want.ev"
if ! diff "$E2E_TMP/want.ev" "$E2E_TMP/vexil.ev"; then echo "vexil.ev differs" >&2; exit 1; fi
t kill-server

# --- a serial board on a pty ---
"$SIM" --pty 1 > "$E2E_TMP/pty.out" &
E2E_PIDS+=($!)
for i in $(seq 100); do grep -q COM1 "$E2E_TMP/pty.out" 2>/dev/null && break; sleep 0.05; done
PTY=$(awk '/^COM1/ {print $2}' "$E2E_TMP/pty.out")
start_pane TERNA_COM1=$PTY "$HOSTCON" COM1
wait_for "TERNA-470 Host Interface Environment (0.3)"
keys Enter
keys -l "pty"
keys Enter
wait_for "*** Unknown Command: PTY ***"
keys C-x
echo "hostcon e2e: ok"
