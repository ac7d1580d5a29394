# hostwin -S on the built-in simulated board: the protocol software opens
# with the main module menu; the LAPB menu opens from the bar's OPEN MENU;
# its "d Clear garbage queue" reaches the board, whose link question and
# message come back as popups; "q" closes the menu.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"

start_pane "TERNA_ZIC=sim $HOSTWIN -S 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"

keys F8
wait_for " F2-EXIT-470SW F5-QUIT F10-MENU"
wait_for " VEXIL menu   Version 0.3 "
wait_for "0 Record displays_____  1 Communication Processor___"
for i in $(seq 100); do screen_text | grep -qF "PLEASE WAIT" || break; sleep 0.05; done

keys F10
keys Left
keys Enter
wait_for " OPEN MENU "
keys B
wait_for " LAPB menu "
wait_for "0 Read/write BSS_________________  1 Configure link___________"

keys d
wait_for "link number (0) [0-7] :"
keys 1 Enter
wait_for "Clear garbage queue done"
keys Space
for i in $(seq 40); do screen_text | grep -qF "Clear garbage queue done" || break; sleep 0.05; done
! screen_text | grep -qF "Clear garbage queue done" || fail "message stayed"

keys q
for i in $(seq 40); do screen_text | grep -qF " LAPB menu " || break; sleep 0.05; done
! screen_text | grep -qF " LAPB menu " || fail "LAPB menu stayed open"
screen_text | grep -qF " VEXIL menu   Version 0.3 " || fail "main menu gone"

keys F2
wait_for " F1-GO F2-TRACE"
# A click whose press and release come in one read (a quick click, a slow
# link) is not lost: on the F3 legend item it opens the offset registers.
keys -l $'\e[<0;18;25M\e[<0;18;25m'
wait_for " OFFSET REGISTERS " 5
# A click on the key line's MENU opens the bar on its default title, as F10
# does: the release of that click does not take the highlight to the title
# above the pointer.
keys -l $'\e[<0;54;25M'
sleep 0.2
keys -l $'\e[<0;54;25m'
on_memory() { colours | head -1 | grep -qF $'\e[97m\e[40mMEMORY'; }
for i in $(seq 100); do on_memory && break; sleep 0.05; done
on_memory || fail "the key line's MENU did not open the bar on MEMORY"
keys Escape
for i in $(seq 100); do on_memory || break; sleep 0.05; done
keys F5
wait_for "AFTER-HOSTWIN rc=0"
echo "hostwin_menus e2e: ok"
