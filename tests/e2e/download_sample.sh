# The sample program loads the same through both tools: srload of
# sample.s19 into ZEB 0, binload of sample.aout into ZEB 1 of one ternasim.
source "$(dirname "$0")/lib.sh"
[ -f "$BUILD/sim/sample.s19" ] && [ -f "$BUILD/sim/sample.aout" ] || { echo "no sample built: skipped"; exit 0; }
start_sim "$E2E_TMP/zic" --boards 2 --dump "$E2E_TMP/mem"
export TERNA_ZIC=unix:$E2E_TMP/zic
"$BUILD/download/srload" "$BUILD/sim/sample.s19" 300 || fail "srload of the sample"
[ "$("$BUILD/download/binload" "$BUILD/sim/sample.aout" 301)" = "." ] || fail "binload of the sample"
stop_sim
size=$(( $(stat -c %s "$BUILD/sim/sample.aout") - 32 ))
cmp <(dd if="$E2E_TMP/mem.300.0" bs=1 skip=$((0x4000)) count=$size 2>/dev/null) \
    <(dd if="$E2E_TMP/mem.300.1" bs=1 skip=$((0x4000)) count=$size 2>/dev/null) || fail "the two loads differ"
cmp <(tail -c +33 "$BUILD/sim/sample.aout") <(dd if="$E2E_TMP/mem.300.1" bs=1 skip=$((0x4000)) count=$size 2>/dev/null) \
  || fail "binload did not load the image's text"
echo "download_sample e2e: ok"
