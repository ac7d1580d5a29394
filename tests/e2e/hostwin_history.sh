# hostwin's monitor command files on the built-in simulated board:
# "VEXILbug.hst" plays at start-up; a recording made from the HISTORY menu
# holds the typed commands; the recorded file plays back from the menu; a
# command file of S-records feeds the monitor's LO and VE.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"

printf 'dc 2+2\n' >"$E2E_TMP/VEXILbug.hst"
start_pane "TERNA_ZIC=sim $HOSTWIN 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for "execute history file VEXILbug.hst:"
wait_for "00000004 = &4"
wait_for "finished history file execution"
wait_for " VEXILBUG: READY"

# HISTORY menu (F10, I), RECORD TO COMMAND FILE (R), a name.
menu_entry() {
  keys F10
  sleep 0.3
  keys i
  wait_for "EXECUTE COMMAND FILE"
  keys "$1"
}
menu_entry r
wait_for "ENTER HISTORY FILE NAME:"
keys -l "cmds.hst"
keys Enter
wait_for "start history recording"
keys -l "dc 3+3"
keys Enter
wait_for "00000006 = &6"
wait_for " VEXILBUG: READY"
menu_entry n
wait_for "end history recording"
[ "$(cat "$E2E_TMP/cmds.hst")" = $'dc 3+3\nDC 0' ] || fail "recorded: $(od -c "$E2E_TMP/cmds.hst")"

# The recorded file plays back.
menu_entry e
wait_for "ENTER HISTORY FILE NAME:"
keys -l "cmds.hst"
keys Enter
wait_for "execute history file cmds.hst:"
# What the terminal shows from the playback's heading on (read whole: with
# pipefail, a grep -q that stops early would fail the pipe).
played() {
  screen_text | sed -n '/execute history file cmds.hst:/,$p' |
    python3 -c 'import sys; [print(l[1:47].rstrip()) for l in sys.stdin.read().splitlines()]'
}
for i in $(seq 100); do played | grep -F "finished history file execution" > /dev/null && break; sleep 0.05; done
[ "$(played | head -4)" = $'execute history file cmds.hst:\ndc 3+3\n00000006 = &6\nDC 0' ] || fail "playback: $(played)"
played | grep -F "finished history file execution" > /dev/null || fail "playback did not finish"
wait_for " VEXILBUG: READY"

# A command file feeds LO: the sample program's records as the m68k objcopy
# wrote them (its S0 header, longer than a command line, left out) load
# every byte objcopy put in them, and VE of the same file finds them there.
m68k-linux-gnu-objcopy -I srec -O binary "$BUILD/sim/sample.s19" "$E2E_TMP/sample.bin"
size=$(stat -c %s "$E2E_TMP/sample.bin")
{ echo LO; grep -v '^S0' "$BUILD/sim/sample.s19"; echo VE; grep -v '^S0' "$BUILD/sim/sample.s19"; } | tr -d '\r' > "$E2E_TMP/load.hst"
menu_entry e
wait_for "ENTER HISTORY FILE NAME:"
keys -l "load.hst"
keys Enter
# (LO's own line has scrolled away by then: VE finding the bytes shows it.)
wait_for "Verify Done: &$size bytes"
wait_for "No Differences"
wait_for " VEXILBUG: READY"

keys F5
wait_for "AFTER-HOSTWIN rc=0"
echo "hostwin history e2e: ok"
