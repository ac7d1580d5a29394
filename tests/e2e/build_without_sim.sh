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
  ! ldd "$OUT/$p" | grep -qiE "unicorn|opcodes" || fail "$p links the CPU emulator or the disassembler"
done
[ ! -e "$OUT/sim/ternasim" ] || fail "ternasim built without the simulator"
rc=0
env -u TERNA_ZIC XDG_RUNTIME_DIR="$E2E_TMP" "$OUT/console/hostcon" 300 0 > "$E2E_TMP/run.out" 2>&1 || rc=$?
[ "$rc" = 1 ] && grep -qF "no card answers at $E2E_TMP/ternasim.card" "$E2E_TMP/run.out" \
  && ! grep -q "ternasim --card" "$E2E_TMP/run.out" \
  || { cat "$E2E_TMP/run.out"; fail "hostcon without a built-in card (rc $rc)"; }
# Its help and man page say what this build does: no built-in card.
for p in hostwin/hostwin console/hostcon; do
  help=$("$OUT/$p" --help)
  grep -qF "this build has no simulated card of its own" <<< "$help" || fail "$p --help: $help"
  ! grep -qF "built-in simulated card" <<< "$help" || fail "$p --help names a built-in card"
done
if command -v scdoc > /dev/null; then
  page=$(MANWIDTH=200 man -l "$OUT/man/hostwin.1" 2> /dev/null)
  grep -qF "this build has no simulated card of its own" <<< "$page" || fail "hostwin(1) of this build"
  ! grep -qF "TERNA_SIM_TEXT" <<< "$page" || fail "hostwin(1) names TERNA_SIM_TEXT"
fi
echo "build_without_sim e2e: ok"
