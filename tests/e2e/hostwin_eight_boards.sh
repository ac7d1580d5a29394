# hostwin on eight boards of one ternasim: what is typed reaches the target
# board (ZEB 0) alone, and every command completes, ten in a row.
source "$(dirname "$0")/lib.sh"
start_sim "$E2E_TMP/zic" --boards 8 --dump "$E2E_TMP/mem"
start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $BUILD/hostwin/hostwin 300 0 1 2 3 4 5 6 7; echo rc=\$?"
wait_for "VEXILBUG: READY" 10
keys -l "ms 5000 10"
keys Enter
wait_for "> ms 5000 10" 5
wait_for "VEXILBUG: READY" 5
for i in 0 1 2 3 4 5 6 7 8 9; do
  keys -l "mm 51$i""0"
  keys Enter
  wait_for "> mm 51${i}0" 5
  keys -l "."
  keys Enter
  wait_for "VEXILBUG: READY" 5
done
keys -l "md 5000:1"
keys Enter
wait_for "00005000  10" 5
wait_for "VEXILBUG: READY" 5
keys F5
wait_for "rc=0" 5
stop_sim
byte_at() { od -An -tx1 -j $((0x5000)) -N1 "$1" | tr -d ' '; }
[ "$(byte_at "$E2E_TMP/mem.300.0")" = 10 ] || fail "the target board's memory did not change"
for z in 1 2 3 4 5 6 7; do
  [ "$(byte_at "$E2E_TMP/mem.300.$z")" = 00 ] || fail "board $z was changed by a command for board 0"
done
echo "hostwin_eight_boards e2e: ok"
