# The condition codes across a stop, as a user meets them: a breakpoint with
# a pass count on the branch after a SUBQ, then T through the branch, on the
# built-in card and on a ternasim's card socket (hostcon on board 0).
source "$(dirname "$0")/lib.sh"
start_sim "$E2E_TMP/zic" --boards 1
# D2 = 10 + 9 + ... + 1 in a SUBQ/BNE loop, then back to the monitor.
PROGRAM="ms 1000 720A7400D481538166FA70004E4F"
for zic in sim "unix:$E2E_TMP/zic"; do
  start_pane TERNA_ZIC=$zic "$BUILD/console/hostcon" 300 0
  wait_for "Exit host program        (cntrl-X)"
  keys Enter
  wait_for "VEXILbug>"
  for line in "$PROGRAM" "br 1008:a" "go 1000"; do
    keys -l "$line"
    keys Enter
  done
  wait_for "At Breakpoint"
  # The tenth time round: D1 is 0, so Z is set and the BNE falls through.
  wait_for "PC =00001008 SR =2704"
  keys -l "t"
  keys Enter
  wait_for "PC =0000100A" || fail "T after the breakpoint went the wrong way ($zic)"
  keys -l "g"
  keys Enter
  wait_for "D0 =00000000 D1 =00000000 D2 =00000037"
  keys C-x
  t rename-session -t e2e "done-${zic%%:*}"  # kept: the server stays up for the next pane
done
echo "monitor_flags e2e: ok"
