# hostcon sends a file to the target board's console (cntrl-W): the S-records
# board 0 dumped with DU (taken from hostcon's console log) are loaded into
# board 1 with LO; VE there finds no difference, then the byte changed.
source "$(dirname "$0")/lib.sh"
start_sim "$E2E_TMP/zic" --boards 2
start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $BUILD/console/hostcon --log du.log 300 0 1; echo AFTER-HOSTCON rc=\$?"
wait_for "Send file to target      (cntrl-W)"
keys Enter
wait_for "VEXILbug>"
keys Enter
keys -l "ms 3000 'Hello, board one.'"
keys Enter
keys -l "bf 3100:40 a5;b"
keys Enter
keys -l "du 3000:140"
keys Enter
wait_for "S9033000CC"
for i in $(seq 100); do grep -q "S9033000CC" "$E2E_TMP/du.log" 2> /dev/null && break; sleep 0.05; done
sed -n 's/.*board 0: \(S[0-9][0-9A-F]*\)\r*$/\1/p' "$E2E_TMP/du.log" > "$E2E_TMP/du.s19"
[ "$(wc -l < "$E2E_TMP/du.s19")" = 11 ] || fail "DU wrote $(wc -l < "$E2E_TMP/du.s19") records, not 11"

# Board 1 takes them from the file.
keys C-t
wait_for "Enter board number"
keys 1
keys -l "lo"
keys Enter
keys C-w
wait_for "File to send to the target board"
keys -l "du.s19"
keys Enter
wait_for "File du.s19 sent (11 lines)"
wait_for "Load Done: &320 bytes"
keys -l "md 3000:8"
keys Enter
wait_for "00003000  4865 6C6C 6F2C 2062 6F61 7264 206F 6E65  Hello,.board.one"

keys -l "ms 3121 00"
keys Enter
keys -l "ve"
keys Enter
keys C-w
wait_for "File to send to the target board"
keys -l "du.s19"
keys Enter
wait_for "00003121=00  expected A5"
wait_for "&1 Difference"

# A file that is not there is said so; Esc asks for nothing.
keys C-w
keys -l "none.s19"
keys Enter
wait_for "Can't open none.s19: No such file or directory"
keys C-x
wait_for "AFTER-HOSTCON rc=0"
echo "hostcon send file e2e: ok"
