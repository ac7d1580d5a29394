# ternasim is stopped and started again under hostwin: a reset from the
# control menu reaches the new card.
source "$(dirname "$0")/lib.sh"
SOCK="$E2E_TMP/zic"

start_sim "$SOCK" --boards 1
start_pane "TERNA_ZIC=unix:$SOCK $BUILD/hostwin/hostwin 300 0; echo rc=\$?"
wait_for "VEXILBUG: READY"
stop_sim
# The closed socket takes the failure path once: its popup is answered.
wait_for "Communication failure with board." 10
keys Enter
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
