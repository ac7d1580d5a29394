# hostwin on a ternasim process: F8 without -S starts the protocol software
# and the debugger stays in the user's hands (busy status, a line on the way
# out, F8 aborts back to the monitor, F5 quits within a second); with no
# usable board it refuses to start instead of opening a screen over its
# warnings.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
start_sim "$E2E_TMP/zic" --boards 1

start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $HOSTWIN 300 0; echo rc=\$?"
wait_for "VEXILBUG: READY"
keys F8
wait_for "(running: F8 aborts it, F5 quits)" 5
screen_text | head -1 | grep -qF "VEXILBUG: BUSY" || fail "not busy while 470SW runs"
keys F8
wait_for "ABORT done" 5
keys Enter
wait_for "VEXILBUG: READY" 5
# A typed GO of an endless loop: its output shows while it runs.
keys -l "ms 4000 60fe"
keys Enter
wait_for "> ms 4000 60fe"
keys -l "go 4000"
keys Enter
wait_for "Effective address: 00004000" 5
screen_text | head -1 | grep -qF "VEXILBUG: BUSY" || fail "not busy while the program runs"
keys F8
wait_for "ABORT done" 5
keys Enter
wait_for "VEXILBUG: READY" 5
keys F8
wait_for "VEXILBUG: BUSY" 5
sleep 1.2
keys F5
wait_for "rc=0" 1

# No board: every argument ignored (or none given) ends with exit 2 before
# any screen opens, the warnings and the reason on standard error.
rc=0
"$HOSTWIN" zz COM5 > "$E2E_TMP/noboard.out" 2>&1 || rc=$?
[ "$rc" = 2 ] || { cat "$E2E_TMP/noboard.out"; fail "hostwin without a board exited $rc"; }
grep -qF "Warning: bad parameter (zz). Ignored" "$E2E_TMP/noboard.out" || fail "warning not shown"
grep -qF "hostwin: no board to talk to" "$E2E_TMP/noboard.out" || fail "no reason given"
# A COM port whose device is not there: the warning says why.
rc=0
TERNA_COM1=/dev/ttyUSB-none "$BUILD/console/hostcon" COM1 > "$E2E_TMP/nodev.out" 2>&1 || rc=$?
[ "$rc" = 2 ] || { cat "$E2E_TMP/nodev.out"; fail "hostcon with a missing device exited $rc"; }
grep -qF "/dev/ttyUSB-none: No such file or directory (no such device" "$E2E_TMP/nodev.out" \
  || { cat "$E2E_TMP/nodev.out"; fail "the missing device is not named"; }
echo "hostwin_running e2e: ok"
