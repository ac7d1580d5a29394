# The README's first program: the sample loaded with srload -g into a
# running ternasim runs on the board's processor; hostcon then shows its
# greeting, the register display at its return, a breakpoint and a trace.
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
"$SIM" --card "$E2E_TMP/zic" --boards 1 > "$E2E_TMP/sim.out" &
E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done
TERNA_ZIC=unix:$E2E_TMP/zic "$BUILD/download/srload" -g "$BUILD/sim/sample.s19" 300 > "$E2E_TMP/srload.out" 2>&1
[ ! -s "$E2E_TMP/srload.out" ] || { cat "$E2E_TMP/srload.out" >&2; exit 1; }
start_pane TERNA_ZIC=unix:$E2E_TMP/zic "$BUILD/console/hostcon" 300 0
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "Hello from the simulated TERNA board"
wait_for "D0 =00000000 D1 =00000000 D2 =00000037"
# Stop at the subroutine's loop, then trace one instruction.
keys -l "br 4024"
keys Enter
wait_for "00004024:00000000"
keys -l "go 4000"
keys Enter
wait_for "At Breakpoint"
wait_for "PC =00004024"
keys -l "t"
keys Enter
wait_for "PC =00004026"
keys C-x
echo "monitor_sample e2e: ok"
