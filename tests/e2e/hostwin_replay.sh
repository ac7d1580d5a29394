# hostwin records its input into gui.hst (-HR, Alt-Y stops) and replays it
# (-HP): the replay sends the same command, the screen at its end is saved to
# gui.scr, and the program ends by itself; a slow replay stops at a key.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
start_pane "$HOSTWIN" -HR 300 0
wait_for "VEXILBUG: READY"
keys -l "rd"
keys Enter
wait_for "PC =00001000"
keys M-y
keys F5
for i in $(seq 100); do [ -s "$E2E_TMP/gui.hst" ] && ! pgrep -f "$HOSTWIN -HR" >/dev/null && break; sleep 0.05; done
grep -q ' rd\.$' "$E2E_TMP/gui.hst" || fail "the command line is not in gui.hst: $(cat "$E2E_TMP/gui.hst")"
t kill-server
TMUX_SOCK="$E2E_TMP/tmux2.sock"
rm -f "$E2E_TMP/gui.scr"
start_pane "$HOSTWIN" -HP 300 0 ";" echo REPLAY-ENDED
wait_for "REPLAY-ENDED" 20
[ "$(stat -c %s "$E2E_TMP/gui.scr")" -eq 8000 ] || fail "gui.scr is not 8000 hex digits"
# The saved cells are character and attribute pairs in hex: look for the
# characters of the reply with any attribute between them.
pattern=$(printf '%s' "PC =00001000" | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /../g')
grep -Eq "$pattern" "$E2E_TMP/gui.scr" || fail "the replayed reply is not on the saved screen"
# A recording the user ended with F5 (no Alt-Y) ends its replay there, and
# the screen at that end is saved all the same.
t kill-server
TMUX_SOCK="$E2E_TMP/tmux4.sock"
rm -f "$E2E_TMP/gui.scr"
printf '5 2 114 32 0 .\n1 7181 0 0 0 rd.\n5 2 63 16 0 .\n' >"$E2E_TMP/gui.hst"
start_pane "$HOSTWIN" -HP 300 0 ";" echo REPLAY-ENDED
wait_for "REPLAY-ENDED" 20
[ -e "$E2E_TMP/gui.scr" ] || fail "a replay that quits with F5 wrote no gui.scr"
[ "$(stat -c %s "$E2E_TMP/gui.scr")" -eq 8000 ] || fail "gui.scr is not 8000 hex digits"
grep -Eq "$pattern" "$E2E_TMP/gui.scr" || fail "the replayed reply is not on the screen saved at F5"
# A slow replay gives way to the user: a key stops it with a message, and
# the program goes on under the keys (F5 quits).
t kill-server
TMUX_SOCK="$E2E_TMP/tmux3.sock"
rm -f "$E2E_TMP/gui.scr"
# Each pair of lines types x and sends it: one unknown command every two seconds.
for i in $(seq 30); do printf '5 2 120 32 0 .\n1 13 0 0 0 x.\n'; done >"$E2E_TMP/gui.hst"
start_pane "$HOSTWIN" -HS 300 0 ";" echo HOSTWIN-ENDED
wait_for "Unknown Command: X" 10
keys Escape
wait_for "HISTORY PLAY STOPPED BY THE USER" 5
keys Space
sent=$(screen_text | grep -c "Unknown Command")
sleep 2.5
[ "$(screen_text | grep -c "Unknown Command")" -eq "$sent" ] || fail "the replay went on after the key"
keys F5
wait_for "HOSTWIN-ENDED" 5
[ ! -e "$E2E_TMP/gui.scr" ] || fail "a stopped replay wrote gui.scr"
echo "hostwin history e2e: ok"
