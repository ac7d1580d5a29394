# hostwin in a real terminal on the built-in simulated board: the screen at
# start, a command and its reply, the busy state refusing other windows, an
# abort from the control menu, and F5 leaving the terminal as it was.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"

start_pane "echo BEFORE-HOSTWIN; TERNA_ZIC=sim $HOSTWIN 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"
# cols ROW FROM TO: the pane's text there (characters, blanks kept).
cols() {
  screen_text | python3 -c 'import sys; r, a, b = map(int, sys.argv[1:]); l = sys.stdin.read().split("\n")[r - 1].ljust(80); print(l[a - 1:b])' "$@"
}
# Row 1: the pulldown bar, the status at columns 64-80.
[ "$(cols 1 1 48)" = " HELP     MEMORY    REFRESH   CONTROL   HISTORY " ]
[ "$(cols 1 64 80)" = " VEXILBUG: READY " ]
# The COMMAND window spans columns 1-48, rows 11-24, with the edit line ">".
[[ "$(cols 11 1 48)" == "╔"*" COMMAND "*"╗" ]]
[[ "$(cols 24 1 48)" == "╚"*"╝" ]]
[ "$(cols 23 1 2)" = "║>" ]
[ "$(cols 11 49 49)" != "═" ]
[ "$(cols 25 1 59)" = " F1-GO F2-TRACE F3-R0:R7 F4-MACRO F5-QUIT F8-470SW F10-MENU" ]

# A command and its reply.
keys -l "rd"
keys Enter
wait_for "> rd"
wait_for "PC =00001000"
wait_for " VEXILBUG: READY"

# A macro definition leaves the monitor at its sub-prompt: busy; F6 (another
# window) is refused; an empty line ends the definition.
keys -l "ma xx"
keys Enter
wait_for "M="
wait_for " VEXILBUG: BUSY"
keys F6
wait_for "ACTION FORBIDEN - DEBUGGER IS BUSY"
keys Space
for i in $(seq 40); do screen_text | grep -qF "ACTION FORBIDEN" || break; sleep 0.05; done
! screen_text | grep -qF "ACTION FORBIDEN"
keys Enter
wait_for " VEXILBUG: READY"

# Enter alone repeats the typed command, not the refresh behind it: MD goes
# on behind its last line.
keys -l "md 4000:8"
keys Enter
wait_for "00004000  0000"
keys Enter
wait_for "00004010  0000"
! screen_text | grep -qF "00000000 = &0" || fail "Enter repeated the host's DC 0"

# The command line holds 43 characters; the 44th is refused, not taken.
keys -l "dc 1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1999"
wait_for "> dc 1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+19 "
keys Enter
wait_for "0000002C = &44"

# Holding Ctrl (its stand-in key here) opens the control menu; A aborts.
keys C-]
wait_for "CONTROL FUNCTIONS"
wait_for " A - Abort target "
keys a
wait_for "ABORT done"
keys Space
wait_for "Exception: ABORT"
wait_for " VEXILBUG: READY"

# F5 quits; the terminal shows what it showed before.
keys F5
wait_for "AFTER-HOSTWIN rc=0"
screen_text | grep -qF "BEFORE-HOSTWIN"
! screen_text | grep -qF "VEXILBUG"
[ -f "$E2E_TMP/vexil.err" ]
echo "hostwin e2e: ok"
