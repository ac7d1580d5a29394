# hostwin -HS replays a recording one event a second and the pane shows
# every step while it plays: a monitor command, a choice in a HELP group
# menu, an abort from the control menu (whose notice the board sends later),
# a window dragged by its frame, and a picture taken with Alt-P. The replay
# ends by itself on the recorded screen: gui.txt is the picture taken at the
# end of the recording.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
start_pane "$HOSTWIN" -HR 300 0
wait_for "VEXILBUG: READY"
keys -l "rd"
keys Enter
wait_for "PC =00001000"
keys F10
wait_for "MEMORY"
keys h
wait_for "BLOCK COMMANDS"
keys b
wait_for "BC - Block Compare"
keys Down Enter
keys C-]
wait_for "CONTROL FUNCTIONS"
keys a
wait_for "ABORT done"
keys Space
wait_for "Exception: ABORT"
# The REGISTERS window by its top frame, 20 columns right and one row down.
keys -l $'\e[<0;10;2M'
keys -l $'\e[<32;20;3M'
keys -l $'\e[<32;30;3M'
keys -l $'\e[<0;30;3m'
for i in $(seq 100); do screen_text | sed -n 3p | grep -q '^▒\{20\}╔' && break; sleep 0.05; done
screen_text | sed -n 3p | grep -q '^▒\{20\}╔' || fail "the REGISTERS window was not dragged"
keys M-p
wait_for "SCREEN SAVED IN gui-"
recorded=$(ls "$E2E_TMP"/gui-*.txt)
keys Space
keys M-y
keys F5
for i in $(seq 100); do ! pgrep -f "$HOSTWIN -HR" >/dev/null && break; sleep 0.05; done
grep -q '^5 3 20 1 ' "$E2E_TMP/gui.hst" || fail "the drag is not in gui.hst: $(cat "$E2E_TMP/gui.hst")"
mv "$recorded" "$E2E_TMP/recorded.txt"
rm -f "$E2E_TMP"/gui-*
t kill-server

TMUX_SOCK="$E2E_TMP/tmux2.sock"
start_pane "$HOSTWIN" -HS 300 0 ";" echo REPLAY-ENDED
# Each step appears on the pane before the replay is over.
for step in "PC =00001000" "ABORT done" "Exception: ABORT" "SCREEN SAVED IN gui-"; do
  wait_for "$step" 30
  screen_text | grep -qF REPLAY-ENDED && fail "\"$step\" was shown only at the end"
done
wait_for "REPLAY-ENDED" 20
screen_text | grep -qF "OUT OF ORDER" && fail "the replay went out of order"
[ "$(stat -c %s "$E2E_TMP/gui.scr")" -eq 8000 ] || fail "gui.scr is not 8000 hex digits"
diff "$E2E_TMP/recorded.txt" "$E2E_TMP/gui.txt" >&2 || fail "the replay did not end on the recorded screen"
grep -q '<pre>' "$E2E_TMP/gui.html" || fail "gui.html holds no picture"
echo "hostwin watched replay e2e: ok"
