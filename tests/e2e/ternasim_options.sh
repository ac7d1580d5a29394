# ternasim's command line: --opt=value and --opt value alike, bad numbers
# and unknown options refused with exit 1 (as a socket in use or a file that
# is no socket).
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
while IFS='|' read -r args want text; do
  rc=0
  out=$($SIM $args 2>&1) || rc=$?
  [ "$rc" = "$want" ] || fail "ternasim $args exited $rc, not $want: $out"
  grep -qF -- "$text" <<< "$out" || fail "ternasim $args said: $out"
done << 'CASES'
--base zz --card x|1|--base takes a hexadecimal port address, not "zz"
--base=10000 --card x|1|--base takes a hexadecimal port address
--boards 9 --card x|1|--boards takes 1 to 8, not "9"
--boards=0x2 --card x|1|--boards takes 1 to 8
--ram=-1 --card x|1|--ram takes 1 to 256
--pty 5|1|--pty takes 1 to 4
--frobnicate|1|ternasim: unknown option --frobnicate (ternasim --help lists the options)
--card x stray|1|unexpected argument stray
--dump|1|--dump needs a value
--version|0|ternasim (TERNA host suite) 1.0
CASES
echo data > "$E2E_TMP/file"
rc=0
out=$($SIM --card="$E2E_TMP/file" 2>&1) || rc=$?
[ "$rc" = 1 ] && grep -qF "exists and is no socket" <<< "$out" || fail "a file was taken as socket: $rc $out"
[ "$(cat "$E2E_TMP/file")" = data ] || fail "the file was replaced"
start_sim "$E2E_TMP/zic" --boards=2 --base=308
rc=0
out=$($SIM --card "$E2E_TMP/zic" 2>&1) || rc=$?
[ "$rc" = 1 ] && grep -qF "another ternasim serves" <<< "$out" || fail "second ternasim: $rc $out"
echo "ternasim_options e2e: ok"
