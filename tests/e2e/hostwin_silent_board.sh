# hostwin on a ternasim that stops answering (SIGSTOP): a command typed in
# the debugger screen waits, the control menu opens on its stand-in even
# behind a typed letter, and F5 quits within a second; in the
# protocol-software screen F2 waits for the monitor that never comes back,
# and F5 quits it as well. Idle meanwhile: hostwin sleeps.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"

# quits_within SECONDS: after F5 the pane shows hostwin's exit status.
quits_within() {
  keys F5
  wait_for "rc=0" "$1"
}
# CPU ticks (user + system) hostwin used so far.
ticks() { awk '{print $14 + $15}' "/proc/$(pgrep -P "$(t list-panes -t e2e -F '#{pane_pid}')" -x hostwin)/stat"; }

start_sim "$E2E_TMP/zic" --boards 1
start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $HOSTWIN 300 0; echo rc=\$?"
wait_for "VEXILBUG: READY"
kill -STOP "$SIM_PID"
keys -l "md 4000"
keys Enter
wait_for "> md 4000"
keys -l x
keys C-]
wait_for "CONTROL FUNCTIONS" 2
keys Escape
for i in $(seq 40); do screen_text | grep -qF "CONTROL FUNCTIONS" || break; sleep 0.05; done
screen_text | head -1 | grep -qF "VEXILBUG: BUSY" || fail "not waiting for the board"
before=$(ticks)
sleep 2
after=$(ticks)
# 2 s at 100 ticks a second: 1 % of a core is 2 ticks.
[ $((after - before)) -le 2 ] || fail "hostwin used $((after - before)) ticks in 2 s on a silent board"
quits_within 2
kill -CONT "$SIM_PID"
stop_sim
t kill-server

start_sim "$E2E_TMP/zic2" --boards 1
start_pane "TERNA_ZIC=unix:$E2E_TMP/zic2 $HOSTWIN -S 300 0; echo rc=\$?"
wait_for "VEXILBUG: READY"
keys F8
wait_for " F2-EXIT-470SW F5-QUIT F10-MENU"
for i in $(seq 100); do screen_text | grep -qF "PLEASE WAIT" || break; sleep 0.05; done
kill -STOP "$SIM_PID"
keys F2
sleep 1.2
screen_text | grep -qF " F2-EXIT-470SW F5-QUIT F10-MENU" || fail "the software screen went without its monitor"
quits_within 2
kill -CONT "$SIM_PID"
echo "hostwin_silent_board e2e: ok"
