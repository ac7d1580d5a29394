# hostwin's macro window in a real terminal on a running ternasim: F4 opens
# it, a refused name is reported, a macro typed into the form is written to
# the monitor, runs from the COMMAND window, and is deleted from F4 again.
source "$(dirname "$0")/lib.sh"
start_sim "$E2E_TMP/zic" --boards 1

start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $BUILD/hostwin/hostwin 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"
keys F4
wait_for " MACRO DEFINITIONS "
wait_for "expansion listing: -"

# Ins edits the name field; Down goes on to the body lines.
keys IC
keys -l "two words"
keys Enter
keys w
wait_for "INVALID MACRO NAME"
keys Space
keys IC
keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
keys -l "twice"
keys Down
keys -l 'DC \0'
keys Down
keys -l 'DC \0+\0'
keys Enter
keys w
wait_for "   TWICE "

# The monitor has it: it runs from the terminal.
keys q
wait_for "F4-MACRO"
keys -l "twice 21"
keys Enter
wait_for "00000042 = &66"

# With a macro listed, Ins still edits the name field, not the first name
# button (whose Enter would load that macro over the fields).
keys F4
wait_for "   TWICE "
keys IC
keys -l "zz"
wait_for "MACRO-NAME: zz"
keys Escape
wait_for "MACRO-NAME: twice"

# Deleted from the window: the name goes and the monitor has no macro left.
keys d
for i in $(seq 100); do screen_text | grep -qF "   TWICE " || break; sleep 0.05; done
screen_text | grep -qF "   TWICE " && fail "the deleted macro is still listed"
keys q
keys -l "ma"
keys Enter
wait_for "NO MACROS DEFINED"

keys F5
wait_for "AFTER-HOSTWIN rc=0"
echo "hostwin macro e2e: ok"
