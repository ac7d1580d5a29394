# srload into a running ternasim, then hostcon on the same card: the board
# kept the loaded bytes and its monitor shows them.
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
"$SIM" --card "$E2E_TMP/zic" --boards 1 --dump "$E2E_TMP/mem" > "$E2E_TMP/sim.out" &
SIM_PID=$!
E2E_PIDS+=($SIM_PID)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done
# "LOADED-BY-SRLOAD" at 0x7000, no termination record
printf 'S11370004C4F414445442D42592D53524C4F414419\n' > "$E2E_TMP/text.s19"
TERNA_ZIC=unix:$E2E_TMP/zic "$BUILD/download/srload" "$E2E_TMP/text.s19" 300 > "$E2E_TMP/srload.out" 2>&1
[ ! -s "$E2E_TMP/srload.out" ] || { cat "$E2E_TMP/srload.out" >&2; exit 1; }
start_pane TERNA_ZIC=unix:$E2E_TMP/zic "$BUILD/console/hostcon" 300 0
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
keys -l "md 7000"
keys Enter
wait_for "00007000  4C4F 4144 4544 2D42 592D 5352 4C4F 4144  LOADED-BY-SRLOAD"
keys C-x
# the dump at exit holds the same bytes
kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null || true
[ "$(dd if="$E2E_TMP/mem.300.0" bs=1 skip=$((0x7000)) count=16 2>/dev/null)" = "LOADED-BY-SRLOAD" ]
echo "download_host e2e: ok"
