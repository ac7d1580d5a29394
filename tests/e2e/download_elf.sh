# The C program compiled to ELF by the m68k cross compiler, loaded by the
# real srload and binload into a ternasim process: the boards' memory equals
# that of a board loaded with objcopy's S-records of the same file; then,
# with hostcon on the board, srload -g starts it and its line appears.
source "$(dirname "$0")/lib.sh"
ELF="$BUILD/tests/download/hello.elf"
[ -f "$ELF" ] && command -v m68k-linux-gnu-objcopy > /dev/null || { echo "no m68k cross compiler: skipped"; exit 77; }
m68k-linux-gnu-objcopy -O srec "$ELF" "$E2E_TMP/hello.srec"
start_sim "$E2E_TMP/zic" --boards 4 --dump "$E2E_TMP/mem"
export TERNA_ZIC=unix:$E2E_TMP/zic
"$BUILD/download/srload" "$E2E_TMP/hello.srec" 301 || fail "srload of objcopy's records"
"$BUILD/download/srload" "$ELF" 302 || fail "srload of the ELF file"
[ "$("$BUILD/download/binload" "$ELF" 303)" = "..." ] || fail "binload of the ELF file"
kill -USR1 "$SIM_PID"
for i in $(seq 100); do [ -f "$E2E_TMP/mem.300.3" ] && break; sleep 0.05; done
cmp "$E2E_TMP/mem.300.1" "$E2E_TMP/mem.300.2" || fail "srload of the ELF file differs from its S-records"
cmp "$E2E_TMP/mem.300.1" "$E2E_TMP/mem.300.3" || fail "binload of the ELF file differs from its S-records"
cmp -s "$E2E_TMP/mem.300.0" "$E2E_TMP/mem.300.1" && fail "nothing was loaded"

start_pane TERNA_ZIC=unix:$E2E_TMP/zic "$BUILD/console/hostcon" 300 0
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
"$BUILD/download/srload" -g "$ELF" 300 || fail "srload -g of the ELF file"
# .data was loaded (41 + 1), the entry is where the program starts.
wait_for "Hello from C on the board, run 42"
screen_text; screen_text | grep -qF "Effective address: 00010000" || fail "not started at the entry"
keys C-x
stop_sim
echo "download_elf e2e: ok"
