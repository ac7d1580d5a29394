# ternasim is stopped and started again under hostcon: control-B reaches
# the new card.
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
SOCK="$E2E_TMP/zic"
start_sim() {
  "$SIM" --card "$SOCK" --boards 1 > /dev/null &
  SIM_PID=$!
  E2E_PIDS+=($SIM_PID)
  for i in $(seq 100); do
    [ -S "$SOCK" ] && TERNA_ZIC=unix:$SOCK "$BUILD/download/srload" --help > /dev/null && break
    sleep 0.05
  done
  sleep 0.2
}
stop_sim() {
  kill "$SIM_PID"
  wait "$SIM_PID" 2>/dev/null || true
}

start_sim
start_pane "TERNA_ZIC=unix:$SOCK $BUILD/console/hostcon 300 0; echo rc=\$?"
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
stop_sim
sleep 0.5
start_sim
keys C-b
keys -l "md 10"
keys Enter
wait_for "00000010  " 10
keys C-x
wait_for "rc=0"

echo "reconnect_hostcon e2e: ok"
