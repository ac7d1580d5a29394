# hostwin's memory windows in a real terminal on a ternasim board: a word
# edited in the dump window and written reads back the same with MD typed in
# the COMMAND window; an instruction assembled in the disassembly window is
# in memory, shows up in the program window and runs under TRACE.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
start_sim "$E2E_TMP/zic" --boards 1

start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $HOSTWIN 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"
wait_for "PC 00001000"

# MEMORY -> DUMP at 2000; the second word edited, then written.
keys F10
keys m
keys u
wait_for "ENTER MEMORY ADDRESS:"
keys -l "2000"
keys Enter
wait_for " MEMORY DUMP "
wait_for "00002000  0000 0000 0000 0000  0000 0000 0000 0000  ................"
keys IC
keys Tab
keys -l "4142"
keys Enter
wait_for "00002000  0000 4142 0000 0000  0000 0000 0000 0000  ..AB............"
keys w
wait_for " VEXILBUG: READY"

# MEMORY -> DISASSEMBLY at the PC; its first instruction typed over.
keys F10
keys m
keys i
wait_for "ENTER MEMORY ADDRESS:"
keys -l "1000"
keys Enter
wait_for " MEMORY DISASSEMBLY "
wait_for "00001000  ORI.B   #\$0,D0"
keys IC
keys -l "moveq #5,d3"
keys Enter
keys w
# Written: the second instruction now stands behind the 2-byte MOVEQ.
wait_for "00001002  ORI.B   #\$0,D0"
wait_for " VEXILBUG: READY"
# Both windows close (the dump by a press on its quit button: the first
# press activates it unless it is active already, and a double frame does
# not always tell); a press on the COMMAND window gives it the keys again.
# A second press goes only after a generous bound: behind the button lies
# the REGISTERS form.
dump_gone() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do screen_text | grep -qF " MEMORY DUMP " || return 0; sleep 0.05; done
  return 1
}
keys q
wait_for "00002000  0000 4142"
click 12 8
dump_gone 3 || { click 12 8; dump_gone 10; } || fail "the dump window is still open"
wait_for " REGISTERS "
click 10 15

# The program window shows the instruction assembled at the PC.
wait_for "MOVEQ   #\$5,D3"
keys -l "md 2000:2"
keys Enter
wait_for "00002000  0000 4142"
# MOVEQ #5,D3 is 7605 (its text stands beyond the COMMAND window's width).
keys -l "md 1000:1"
keys Enter
wait_for "00001000  7605 "
keys F2
wait_for "D3 00000005"
wait_for "PC 00001002"

keys F5
wait_for "AFTER-HOSTWIN rc=0"
echo "hostwin memory windows e2e: ok"
