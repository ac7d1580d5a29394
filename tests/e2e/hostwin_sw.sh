# hostwin -S on the built-in simulated board: F8 starts the protocol
# software, the host answers its release, query and menu ready and shows
# the protocol-software screen; its bar opens on F10; F2 ends the software
# and the debugger screen comes back; a second start brings the kept
# protocol-software screen back. A go of a user's program stays on the
# debugger screen; a go to the software's entry switches.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"

start_pane "TERNA_ZIC=sim $HOSTWIN -S 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"
row() { screen_text | sed -n "${1}p"; }

keys F8
wait_for " F2-EXIT-470SW F5-QUIT F10-MENU"
[[ "$(row 1)" == "  MENUS    HISTORY   CONTROL"* ]] || fail "bar of the protocol-software screen"
# The menu ready closes the PLEASE WAIT popup (it waits 20 s for nothing
# else); the board's menu text is no screen output.
sleep 0.3
for i in $(seq 100); do screen_text | grep -qF "PLEASE WAIT" || break; sleep 0.05; done
! screen_text | grep -qF "PLEASE WAIT" || fail "PLEASE WAIT stayed"
! screen_text | grep -qF "exit 470SW" || fail "plain console text shown"

# F10 opens the bar on HISTORY; Enter its menu; Esc twice and F2, typed
# quickly (read together), leave menu and bar and end the software: in the
# bar F2 would be HISTORY's key.
keys F10
keys Enter
wait_for " SLOW EXECUTE HISTORY FILE "
keys Escape Escape F2

# F2 ends the software ("000"); the monitor's prompt brings the debugger back.
wait_for " F1-GO F2-TRACE F3-R0:R7 F4-MACRO F5-QUIT F8-470SW F10-MENU"
[[ "$(row 1)" == " HELP     MEMORY    REFRESH   CONTROL   HISTORY"* ]] || fail "debugger bar"
wait_for " VEXILBUG: READY" 5

# Started again: the kept protocol-software screen, and back once more.
keys F8
wait_for " F2-EXIT-470SW F5-QUIT F10-MENU"
for i in $(seq 100); do screen_text | grep -qF "PLEASE WAIT" || break; sleep 0.05; done
keys F2
wait_for " F1-GO F2-TRACE"
wait_for "> 470sw"
wait_for " VEXILBUG: READY" 5

# A go of the user's own program stays on the debugger screen, its output
# in the COMMAND window as it runs; F8 aborts it. A go to the software's
# entry brings the protocol-software screen up as 470sw does.
keys -l "ms 4000 41fa0008 7002 4e4f 60f6"
keys Enter
wait_for "> ms 4000"
keys -l "ms 400a 'Running'"
keys Enter
wait_for "> ms 400a"
keys -l "go 4000"
keys Enter
# It prints without a line end: the COMMAND window shows it in whole lines.
wait_for "RunningRunning" 5
screen_text | grep -qF " F1-GO F2-TRACE" || fail "a user's program left the debugger screen"
keys F8
wait_for "ABORT done" 5
keys Enter
wait_for " VEXILBUG: READY" 5
keys -l "go fff80000"
keys Enter
wait_for " F2-EXIT-470SW F5-QUIT F10-MENU" 5
for i in $(seq 100); do screen_text | grep -qF "PLEASE WAIT" || break; sleep 0.05; done
keys F2
wait_for " F1-GO F2-TRACE"
wait_for " VEXILBUG: READY" 5

keys F5
wait_for "AFTER-HOSTWIN rc=0"
# The release the software reported (the host's own: no warning).
grep -q "TERNA Software Release 0.3" "$E2E_TMP/vexil.ev" || fail "release not logged"
! grep -q "Warning" "$E2E_TMP/vexil.ev" || fail "the board's release is the host's"
echo "hostwin_sw e2e: ok"
