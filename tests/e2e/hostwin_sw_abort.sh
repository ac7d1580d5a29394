# hostwin -S on the built-in simulated board: an abort from the control menu
# (Ctrl+] stand-in, A) while the protocol software asks a question (or a
# reset) ends the software for the host at once: the question box
# closes by itself, nothing typed afterwards reaches the monitor, and
# the debugger screen takes the next key.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
start_pane "TERNA_ZIC=sim $HOSTWIN -S 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"

# The software started, its LAPB menu open (a second start shows the kept
# screen, the menu still open).
software() {
  keys F8
  wait_for " F2-EXIT-470SW F5-QUIT F10-MENU"
  for i in $(seq 100); do screen_text | grep -qF "PLEASE WAIT" || break; sleep 0.05; done
  sleep 0.3
  if ! screen_text | grep -qF " LAPB menu "; then
    keys F10 Left Enter
    wait_for " OPEN MENU "
    keys B
  fi
  wait_for " LAPB menu "
}
abort_to_debugger() {
  keys C-]
  wait_for " CONTROL FUNCTIONS "
  keys A
  # The board's notice: its popup, then the debugger screen.
  wait_for "ABORT done" 10
  keys Space
  wait_for " F1-GO F2-TRACE F3-R0:R7 F4-MACRO F5-QUIT F8-470SW F10-MENU" 10
  wait_for " VEXILBUG: READY" 10
}
typed_reaches_monitor() {
  keys -l "md 1000:4"
  keys Enter
  wait_for "> md 1000:4" 5
  wait_for "00001000  " 5
}

# A question open.
software
keys 2
wait_for "link number (0) [0-7] :"
abort_to_debugger
screen_text | grep -qF "link number (0) [0-7] :" && fail "the question stayed on screen"
sleep 0.5
screen_text | grep -qF "Unknown Command" && fail "the answer reached the monitor"
screen_text | grep -qF "invalid command echo" && fail "the software restarted unseen"
typed_reaches_monitor

# A reset instead, the question asked again in the kept screen.
software
keys 2
wait_for "link number (0) [0-7] :"
keys C-]
wait_for " CONTROL FUNCTIONS "
keys R
wait_for "RESET done" 10
keys Space
wait_for " F1-GO F2-TRACE F3-R0:R7 F4-MACRO F5-QUIT F8-470SW F10-MENU" 10
wait_for " VEXILBUG: READY" 10
screen_text | grep -qF "link number (0) [0-7] :" && fail "the question stayed after the reset"
typed_reaches_monitor
keys Enter  # repeats the last command, the md
wait_for "00001008  " 5
keys F5
wait_for "AFTER-HOSTWIN rc=0" 5
echo "hostwin_sw_abort e2e: ok"
