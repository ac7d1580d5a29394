# TERNA_WITH_SIM=OFF: the hosts and download tools build without the
# simulator and the CPU emulator, ternasim is not built, and with TERNA_ZIC
# unset a host looks for a ternasim's default socket instead of a built-in
# card.
source "$(dirname "$0")/lib.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$E2E_TMP/hw"
cmake -S "$SRC" -B "$OUT" -DTERNA_WITH_SIM=OFF -DCMAKE_BUILD_TYPE=Debug > "$E2E_TMP/cfg.log" 2>&1 \
  || { cat "$E2E_TMP/cfg.log"; fail "configure"; }
cmake --build "$OUT" -j 4 > "$E2E_TMP/build.log" 2>&1 || { tail -30 "$E2E_TMP/build.log"; fail "build"; }
for p in hostwin/hostwin console/hostcon download/srload download/binload; do
  [ -x "$OUT/$p" ] || fail "not built: $p"
  ! ldd "$OUT/$p" | grep -qiE "unicorn|capstone" || fail "$p links the CPU emulator"
done
[ ! -e "$OUT/sim/ternasim" ] || fail "ternasim built without the simulator"
rc=0
env -u TERNA_ZIC XDG_RUNTIME_DIR="$E2E_TMP" "$OUT/console/hostcon" 300 0 > "$E2E_TMP/run.out" 2>&1 || rc=$?
[ "$rc" = 1 ] && grep -qF "no simulated card answers at $E2E_TMP/ternasim.card" "$E2E_TMP/run.out" \
  || { cat "$E2E_TMP/run.out"; fail "hostcon without a built-in card (rc $rc)"; }
echo "build_without_sim e2e: ok"
