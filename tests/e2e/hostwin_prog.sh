# hostwin's program and breakpoint windows in a real terminal on a ternasim
# board with the sample program loaded: a breakpoint set in the breakpoint
# window stops GO there with the PC line highlighted in the program window;
# TRACE then moves only the highlight.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
start_sim "$E2E_TMP/zic" --boards 1
TERNA_ZIC=unix:$E2E_TMP/zic "$BUILD/download/srload" "$BUILD/sim/sample.s19" 300 > "$E2E_TMP/srload.out" 2>&1 ||
  { cat "$E2E_TMP/srload.out" >&2; exit 1; }

start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $HOSTWIN 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"
wait_for "PC 00004000"
wait_for " PROGRAM "
wait_for "LEA     (\$402A,PC),A0"
wait_for " BREAKPOINTS "
# The program window's ten rows (columns 50-79 of rows 14-23).
prog_rows() { screen_text | sed -n '14,23p' | python3 -c 'import sys; [print(l[49:79]) for l in sys.stdin.read().splitlines()]'; }
# The colour sequences of the program window's row that shows TEXT.
row_colours() { colours | grep -F -- "$1" | tail -1; }
row_colours "LEA     (\$402A,PC),A0" | grep -q '42m' || fail "the PC line is not highlighted"

# A press activates the breakpoint window; Ins edits its first address.
click 70 3
keys IC
keys -l "4024"
keys Enter
keys w
wait_for "00004024:00000000"
wait_for " VEXILBUG: READY"

keys F1
wait_for "Hello from the simulated TERNA board"
wait_for "PC 00004024"
wait_for "SUBQ.L  #\$1,D1"
row_colours "SUBQ.L  #\$1,D1" | grep -q '42m' || fail "the breakpoint's line is not highlighted"
# (The mouse pointer stands on the entry's last digit.)
colours | sed -n 3p | grep -q '42m0000402' || fail "the breakpoint at the PC is not marked"
before=$(prog_rows)

keys F2
wait_for "PC 00004026"
# The register window shows the new PC before the program window's own
# refresh moves its highlight there.
for ((i = 0; i < 200; i++)); do
  row_colours "BNE.S   \$4022" | grep -q '42m' && break
  sleep 0.05
done
row_colours "BNE.S   \$4022" | grep -q '42m' || fail "the highlight did not move to the PC"
[ "$(prog_rows)" = "$before" ] || fail "TRACE changed the program window's lines"
row_colours "SUBQ.L  #\$1,D1" | grep -q '42m' && fail "the old PC line is still highlighted"

keys F5
wait_for "AFTER-HOSTWIN rc=0"
echo "hostwin program and breakpoint windows e2e: ok"
