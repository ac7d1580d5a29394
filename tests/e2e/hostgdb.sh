# hostgdb against a ternasim process: gdb-multiarch debugs a C program built
# with -g by the m68k cross compiler, in batch (load, compare-sections,
# breakpoints with arguments, bt, print, set var, next, step, finish, stepi,
# x/, monitor commands, console output, the program's end), then
# interactively over --listen (Ctrl-C of a spinning program, a second gdb
# after the first went away), with hostcon on another board of the card.
source "$(dirname "$0")/lib.sh"
command -v gdb-multiarch > /dev/null || { echo "gdb-multiarch missing: skipped"; exit 77; }
command -v m68k-linux-gnu-gcc > /dev/null || { echo "m68k-linux-gnu-gcc missing: skipped"; exit 77; }
HERE=$(cd "$(dirname "$0")" && pwd)
SRC="$HERE/../gdb/program"
HOSTGDB="$BUILD/gdb/hostgdb"
m68k-linux-gnu-gcc -m68020 -g -O0 -ffreestanding -nostdlib -static -fno-pic -Wl,-Ttext=0x2000 \
  -Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wa,--noexecstack -o "$E2E_TMP/prog.elf" \
  "$SRC/crt0.S" "$SRC/prog.c"
start_sim "$E2E_TMP/card.sock" --boards 2
export TERNA_ZIC="unix:$E2E_TMP/card.sock"

# hostcon on board 1 of the same card, all the while, in a folder of its
# own: the logs of a folder belong to one host.
mkdir "$E2E_TMP/con"
start_pane "sh -c \"cd '$E2E_TMP/con' && exec '$BUILD/console/hostcon' 300 1\""
wait_for "Exit host program        (cntrl-X)" 30

cat > "$E2E_TMP/batch.gdb" << GDB
set pagination off
set confirm off
target remote | $HOSTGDB --stdio 300 0
load
compare-sections
break add
continue
bt
up
print local
down
print counter
print table
set var table[1] = 99
print table[1]
next
next
print sum
finish
next
next
step
break level5
continue
bt
stepi
x/2i \$pc
x/2xw &table
monitor br
monitor dc 10+5
monitor md 2000:8
delete
continue
GDB
(cd "$E2E_TMP" && timeout 120 gdb-multiarch -batch -nx -x batch.gdb prog.elf) > "$E2E_TMP/batch.out" 2>&1 ||
  { cat "$E2E_TMP/batch.out"; fail "gdb's batch session failed"; }
expect_line() {
  grep -qF -- "$1" "$E2E_TMP/batch.out" || { cat "$E2E_TMP/batch.out" >&2; fail "gdb did not show: $1"; }
}
[ "$(grep -c '^Section .*: matched\.$' "$E2E_TMP/batch.out")" = 3 ] || { cat "$E2E_TMP/batch.out" >&2; fail "compare-sections did not match all three sections"; }
expect_line "hello from the board"
expect_line "Breakpoint 1, add (a=7, b=5) at "
expect_line "#1  0x"
expect_line "in main () at "
expect_line "\$1 = 7"
expect_line "\$2 = 0"
expect_line "\$3 = {10, 20, 30, 40, 50}"
expect_line "\$4 = 99"
expect_line "\$5 = 12"
expect_line "Value returned is \$6 = 12"
expect_line "level1 (n=1) at "
expect_line "Breakpoint 2, level5 (n=5) at "
expect_line "#5  0x"
expect_line "<level5+"
expect_line "<table>:	0x0000000c	0x00000063"
expect_line "BREAKPOINTS"
expect_line "00000015 = &21"
expect_line "00002000  2E7C 000F 0000 4EB9"
expect_line "done"
expect_line "[Inferior 1 (Remote target) exited normally]"
grep -q "Cannot access memory\|Remote failure\|E01" "$E2E_TMP/batch.out" && fail "an error reply in the session"

# Interactively over TCP: Ctrl-C, detach, a second gdb.
"$HOSTGDB" --listen 0 300 0 > "$E2E_TMP/listen.out" 2> "$E2E_TMP/listen.err" &
LISTEN_PID=$!
E2E_PIDS+=($LISTEN_PID)
for ((i = 0; i < 100; i++)); do grep -q "listening" "$E2E_TMP/listen.out" 2> /dev/null && break; sleep 0.05; done
ADDR=$(sed -n 's/.*(target remote \(.*\))$/\1/p' "$E2E_TMP/listen.out")
[ -n "$ADDR" ] || fail "hostgdb --listen printed no address: $(cat "$E2E_TMP/listen.out" "$E2E_TMP/listen.err")"
(cd "$E2E_TMP" && timeout 120 python3 "$HERE/hostgdb_interrupt.py" "$ADDR" prog.elf) ||
  fail "the interactive gdb session failed"

# hostcon's board was never disturbed: its legend is still there.
screen_text | grep -qF "Exit host program        (cntrl-X)" || fail "hostcon's screen changed"

# A signal ends the listening hostgdb, which leaves the board to others.
kill "$LISTEN_PID"
wait "$LISTEN_PID" 2> /dev/null || fail "hostgdb --listen did not end cleanly on SIGTERM"

# The card goes away under gdb: error replies and one line on standard
# error; a ternasim started again is reconnected at gdb's next request.
(cd "$E2E_TMP" && timeout 120 gdb-multiarch -batch -nx -ex "target remote | $HOSTGDB --stdio 300 0" \
  -ex "shell kill $SIM_PID; sleep 0.5" -ex "x/2x 0x2000" -ex "x/2x 0x2000" \
  -ex "shell ($BUILD/sim/ternasim --card $E2E_TMP/card.sock > /dev/null 2>&1 & echo \$! > sim2.pid); sleep 1" \
  -ex "monitor ms 2000 12345678" -ex "x/2x 0x2000" prog.elf) > "$E2E_TMP/link.out" 2>&1 || true
E2E_PIDS+=($(cat "$E2E_TMP/sim2.pid"))
[ "$(grep -c "communication failure with board 0" "$E2E_TMP/link.out")" = 1 ] ||
  { cat "$E2E_TMP/link.out"; fail "not one line for the broken link"; }
grep -qF "Cannot access memory at address 0x2000" "$E2E_TMP/link.out" || { cat "$E2E_TMP/link.out"; fail "no error reply"; }
grep -qF "the board's link is open again" "$E2E_TMP/link.out" || { cat "$E2E_TMP/link.out"; fail "not reconnected"; }
grep -qF "0x2000 <_start>:	0x12345678	0x00000000" "$E2E_TMP/link.out" || { cat "$E2E_TMP/link.out"; fail "no memory after reconnecting"; }
echo "PASS"
