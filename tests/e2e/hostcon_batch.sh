# hostcon --batch under labgrid's ExternalConsoleDriver (hostcon_batch.py):
# a board on a ternasim card, and a ternasim pty board behind ser2net's
# RFC 2217 accepter. Also what no board farm should see: a bad command line
# (status 1) and no board (status 2), before any log is touched.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"
PY=/usr/bin/python3
$PY -c "import labgrid, pexpect" 2>/dev/null || { echo "python3-labgrid/python3-pexpect not installed (scripts/deps): skipped"; exit 77; }
command -v ser2net >/dev/null || { echo "ser2net is not installed (scripts/deps): skipped"; exit 77; }
[ -f "$BUILD/sim/sample.s19" ] || { echo "no sample built: skipped"; exit 77; }
HOSTCON="$BUILD/console/hostcon"
cd "$E2E_TMP"

set +e
"$HOSTCON" --batch --timeout 0 300 0 </dev/null 2>err.txt; rc=$?
set -e
[ $rc = 1 ] || fail "--timeout 0: status $rc"
grep -qF -- "hostcon: --timeout needs a number of seconds above 0, not 0" err.txt || fail "--timeout 0: $(cat err.txt)"
set +e
"$HOSTCON" --timeout 5 300 0 </dev/null 2>err.txt; rc=$?
set -e
[ $rc = 1 ] || fail "--timeout without --batch: status $rc"
set +e
"$HOSTCON" --batch </dev/null 2>err.txt; rc=$?
set -e
[ $rc = 2 ] || fail "no board: status $rc"
[ ! -e vexil.err ] || fail "a refused start touched vexil.err"

"$BUILD/sim/ternasim" --card "$E2E_TMP/zic" --pty 1 > "$E2E_TMP/sim.out" &
SIM_PID=$!
E2E_PIDS+=($SIM_PID)
for i in $(seq 100); do grep -q COM1 "$E2E_TMP/sim.out" 2>/dev/null && [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done
PTY=$(awk '/^COM1/ {print $2}' "$E2E_TMP/sim.out")
[ -n "$PTY" ] || fail "ternasim printed: $(cat "$E2E_TMP/sim.out")"
export TERNA_ZIC=unix:$E2E_TMP/zic

PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > ser2net.yaml <<YAML
connection: &board
    accepter: telnet(rfc2217),tcp,127.0.0.1,$PORT
    connector: serialdev,$PTY,9600n81,local
YAML
ser2net -n -u -c ser2net.yaml -P ser2net.pid >> ser2net.log 2>&1 &
S2N_PID=$!
E2E_PIDS+=($S2N_PID)
listening() { awk -v p="$(printf ':%04X' "$1")" '$4 == "0A" && substr($2, length($2) - 4) == p { f = 1 } END { exit !f }' /proc/net/tcp; }
for i in $(seq 100); do listening "$PORT" && break; sleep 0.05; done
listening "$PORT" || fail "ser2net does not listen: $(cat ser2net.log)"

$PY "$HERE/hostcon_batch.py" "$BUILD" "$E2E_TMP" "$SIM_PID" "$PORT" "$S2N_PID" || exit 1
wait "$S2N_PID" 2>/dev/null || true  # killed by the last stage
# The last run's failure is in vexil.err, as in the screen mode.
grep -qxF "Communication failure with board 0" vexil.err || fail "vexil.err: $(cat vexil.err)"
echo "hostcon batch e2e: ok"
