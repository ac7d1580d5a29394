# hostwin's shell from the control menu: what is typed behind the answer
# to its popup goes to the shell (where the kernel lets a program put input
# back), never into hostwin's windows after the shell.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"

start_pane "SHELL=/bin/sh TERNA_ZIC=sim $HOSTWIN 300 0; echo rc=\$?"
wait_for "VEXILBUG: READY"
keys C-] e
wait_for "type EXIT to return"
# q answers the popup; the command line behind it is the shell's.
keys -l 'qecho SHELLGOT$((1+1))'
keys Enter
if [ "$(cat /proc/sys/dev/tty/legacy_tiocsti 2> /dev/null || echo 1)" != 0 ]; then
  wait_for "SHELLGOT2" 5
fi
keys -l exit
keys Enter
wait_for " F1-GO F2-TRACE F3-R0:R7 F4-MACRO F5-QUIT F8-470SW F10-MENU" 5
sleep 0.3
! screen_text | grep -qF 'SHELLGOT$' || fail "the keys typed for the shell went to hostwin"
screen_text | sed -n 23p | grep -q '^║> *║' || fail "the command line is not empty"
keys F5
wait_for "rc=0" 2
echo "hostwin_shell e2e: ok"
