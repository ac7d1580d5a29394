# With TERNA_ZIC unset a host takes the card of a ternasim that serves the
# default socket, and its built-in card when none does, and says which on
# its first screen: a newcomer's srload into that ternasim is what hostcon
# and hostwin then see. The download tools keep reaching the ternasim.
source "$(dirname "$0")/lib.sh"
cd "$E2E_TMP"
unset TERNA_ZIC
export XDG_RUNTIME_DIR=$E2E_TMP
SOCK=$E2E_TMP/ternasim.card
# One tmux server for the three hosts in turn: a session keeps it up.
t -f /dev/null new-session -d -s keep "sleep 300"

# No ternasim: the built-in card, said under the legend.
start_pane "$BUILD/console/hostcon" 300 0
wait_for "Card: the built-in simulated card (no ternasim serves"
wait_for "  $SOCK)"
keys C-x
t kill-session -t e2e

"$BUILD/sim/ternasim" --card --boards 1 > sim.out &
E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$SOCK" ] && break; sleep 0.05; done
# "LOADED-BY-SRLOAD" at 0x7000
printf 'S11370004C4F414445442D42592D53524C4F414419\n' > text.s19
"$BUILD/download/srload" text.s19 300 > srload.out 2>&1 || { cat srload.out; fail "srload"; }
start_pane "$BUILD/console/hostcon" 300 0
wait_for "Card: the card of the ternasim at $SOCK"
keys Enter
wait_for "VEXILbug>"
keys -l "md 7000"
keys Enter
wait_for "00007000  4C4F 4144 4544 2D42 592D 5352 4C4F 4144  LOADED-BY-SRLOAD"
keys C-x
t kill-session -t e2e
start_pane "$BUILD/hostwin/hostwin" 300 0
wait_for "Card: the card of the ternasim at"
wait_for "  $SOCK"
echo "card_choice e2e: ok"
