# hostwin on terminals a new user may have: -M and NO_COLOR show no colour
# at all (the bar and the status included), TERM=dumb is refused with a
# message, and the too-small notice wraps inside a narrow terminal; hostcon
# runs on 80 x 24.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
n=0
next_pane() {  # a tmux server of its own for each case
  t kill-server 2> /dev/null || true
  n=$((n + 1))
  TMUX_SOCK="$E2E_TMP/tmux.$n.sock"
}
# Colour sequences: SGR 30-37/40-47/90-97/100-107 or 38;5/48;5 in the pane.
has_colour() { colours | grep -qE $'\e\\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38;5|48;5)(;[0-9;]*)?m'; }

next_pane
start_pane "TERNA_ZIC=sim $HOSTWIN 300 0"
wait_for "VEXILBUG: READY"
has_colour || fail "the colour screen shows no colour (the check is blind)"
for how in "$HOSTWIN -M 300 0" "NO_COLOR=1 $HOSTWIN 300 0"; do
  next_pane
  start_pane "TERNA_ZIC=sim $how"
  wait_for "VEXILBUG: READY"
  ! has_colour || { colours | head -2 | cat -v >&2; fail "colour with: $how"; }
done

rc=0
TERM=dumb TERNA_ZIC=sim script -qec "$HOSTWIN 300 0" /dev/null > "$E2E_TMP/dumb.out" 2>&1 || rc=$?
grep -qF 'cannot place the cursor' "$E2E_TMP/dumb.out" || { cat "$E2E_TMP/dumb.out"; fail "TERM=dumb not refused (rc $rc)"; }

next_pane
t -f /dev/null new-session -d -s e2e -x 30 -y 10 -c "$E2E_TMP" "env TERM=xterm-256color TERNA_ZIC=sim $HOSTWIN 300 0; sleep 30"
wait_for "Please enlarge it."
[ "$(screen_text | tr -s '\n ' '  ' | sed 's/ *$//')" = "This terminal has 30 x 10 cells; the screen needs 80 x 25. Please enlarge it." ] \
  || fail "the notice is cut"

# hostcon draws on 24 rows: the classic 80 x 24 terminal is big enough,
# and one row less is told what it needs.
next_pane
t -f /dev/null new-session -d -s e2e -x 80 -y 24 -c "$E2E_TMP" \
  "env TERM=xterm-256color TERNA_ZIC=sim $BUILD/console/hostcon 300 0; sleep 30"
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
t resize-window -t e2e -x 80 -y 23
wait_for "This terminal has 80 x 23 cells; the screen needs 80 x 24."
echo "terminal_modes e2e: ok"
