# ternasim is stopped and started again under hostwin: a reset from the
# control menu reaches the new card.
source "$(dirname "$0")/lib.sh"
SOCK="$E2E_TMP/zic"

start_sim "$SOCK" --boards 1
start_pane "TERNA_ZIC=unix:$SOCK $BUILD/hostwin/hostwin 300 0; echo rc=\$?"
wait_for "VEXILBUG: READY"
stop_sim
sleep 0.5
# The host may have seen the card go and said so: that popup is answered.
if screen_text | grep -qF "Communication failure with board."; then keys Enter; fi
start_sim "$SOCK" --boards 1
keys C-]
wait_for "CONTROL FUNCTIONS"
keys R
wait_for "RESET done" 10
keys Enter
wait_for "VEXILBUG: READY" 10
keys -l "md 10"
keys Enter
wait_for "00000010  " 10
keys F5
wait_for "rc=0"
echo "reconnect_hostwin e2e: ok"
