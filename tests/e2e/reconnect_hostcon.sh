# ternasim is stopped and started again under hostcon: control-B reaches
# the new card; with eight boards on it, control-X ends hostcon at once,
# and a probe while the card is gone says so once and keeps them failed.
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
t kill-server
stop_sim

# Eight boards on a card that goes away: each fails in turn, and control-X
# typed meanwhile ends the program at once, not after eight failure pauses.
start_sim "$SOCK" --boards 8
start_pane "TERNA_ZIC=unix:$SOCK $BUILD/console/hostcon 300 0 1 2 3 4 5 6 7; echo rc=\$?"
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
stop_sim
wait_for "Communication failure with board 0." 10
# Probing while the card is still gone: one line for the card, and the
# boards stay failed.
keys C-b
wait_for "Board 0: card unix:$SOCK: " 10
sleep 0.5
screen_text | grep -qF "Board 1: card" && fail "a line for each board of the gone card"
keys C-t
wait_for "0:  ZIC 300,  ZEB 0     (FAILED)"
keys '!'
keys C-x
wait_for "rc=0" 6

echo "reconnect_hostcon e2e: ok"
