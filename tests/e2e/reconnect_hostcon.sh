# ternasim is stopped and started again under hostcon: control-B reaches
# the new card.
source "$(dirname "$0")/lib.sh"
SOCK="$E2E_TMP/zic"

start_sim "$SOCK" --boards 1
start_pane "TERNA_ZIC=unix:$SOCK $BUILD/console/hostcon 300 0; echo rc=\$?"
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
stop_sim
sleep 0.5
start_sim "$SOCK" --boards 1
keys C-b
keys -l "md 10"
keys Enter
wait_for "00000010  " 10
keys C-x
wait_for "rc=0"

echo "reconnect_hostcon e2e: ok"
