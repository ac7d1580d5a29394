# What a new user meets with srload and ternasim: no simulator running, the
# default socket, a second ternasim on the same socket, a load into an
# absent board ended by --timeout, the progress line on a terminal, and the
# exit codes of files that load nothing.
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
SRLOAD="$BUILD/download/srload"
export XDG_RUNTIME_DIR=$E2E_TMP
unset TERNA_ZIC
printf 'S11370004C4F414445442D42592D53524C4F414419\n' > "$E2E_TMP/text.s19"
# 16 KiB of records
python3 -c '
for i in range(1024):
    a = 0x10000 + 16 * i
    b = [19, a >> 8 & 255, a & 255] + [i & 255] * 16
    print("S1" + "".join("%02X" % x for x in b) + "%02X" % (~sum(b) & 255))
' > "$E2E_TMP/big.s19"

# No simulator: the tool says how to start one and fails.
rc=0
"$SRLOAD" "$E2E_TMP/text.s19" 300 > "$E2E_TMP/none.out" 2>&1 || rc=$?
[ "$rc" = 1 ] || { cat "$E2E_TMP/none.out"; fail "srload without a card exited $rc"; }
grep -qF 'Start one with "ternasim --card &"' "$E2E_TMP/none.out" || { cat "$E2E_TMP/none.out"; fail "no hint"; }

# ternasim on its default socket; srload finds it without TERNA_ZIC.
"$SIM" --card --boards 1 > "$E2E_TMP/sim.out" &
E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/ternasim.card" ] && break; sleep 0.05; done
[ -S "$E2E_TMP/ternasim.card" ] || fail "no default socket"
rc=0
"$SIM" --card > "$E2E_TMP/second.out" 2>&1 || rc=$?
[ "$rc" = 1 ] && grep -qF "another ternasim serves" "$E2E_TMP/second.out" || fail "second ternasim: rc $rc"

# Exit codes: a good file, one that is missing, one without records.
"$SRLOAD" "$E2E_TMP/text.s19" 300 || fail "good load failed"
echo "hello" > "$E2E_TMP/none.s19"
for f in missing.s19 none.s19; do
  rc=0
  "$SRLOAD" "$E2E_TMP/text.s19" "$E2E_TMP/$f" 300 2> /dev/null || rc=$?
  [ "$rc" = 2 ] || fail "srload with $f exited $rc"
done

# On a terminal: the progress line, then the summary; an absent board (ZEB 3)
# warns once with the way out and --timeout ends the load with exit 3.
start_pane "'$SRLOAD' '$E2E_TMP/big.s19' 300; echo rc=\$?; '$SRLOAD' --timeout 2 '$E2E_TMP/text.s19' 303; echo rc=\$?"
wait_for "srload: 16384 bytes, 1024 blocks" 30
wait_for "rc=0"
wait_for "rc=3" 10
screen_text | grep -qF "Warning: Communication failure: ACK stuck low" || fail "no warning"
screen_text | grep -qF "Ctrl-C stops the load" || fail "no way out named"
screen_text | grep -qF "no answer from the board for 2 s: load stopped" || fail "no timeout message"
[ "$(screen_text | grep -c 'the board does not answer')" = 1 ] || fail "the hint is repeated"

# A load that waits for an absent board gives up, exit 3, when the card's
# ternasim goes away (no --timeout).
"$SRLOAD" "$E2E_TMP/text.s19" 303 > "$E2E_TMP/gone.out" 2>&1 &
LOAD_PID=$!
sleep 0.5
kill "${E2E_PIDS[0]}"
rc=0
for i in $(seq 100); do kill -0 "$LOAD_PID" 2> /dev/null || break; sleep 0.05; done
wait "$LOAD_PID" || rc=$?
[ "$rc" = 3 ] || { cat "$E2E_TMP/gone.out"; fail "srload on a card that went away exited $rc"; }
grep -qF "the card went away" "$E2E_TMP/gone.out" || fail "no reason given"

# ternasim stopped in the middle of a load: the load ends in time (the
# time-out, or the socket's write bound), though every status test waits
# for the stopped socket.
python3 -c '
for i in range(131072):
    a = 16 * i
    b = [20, a >> 16 & 255, a >> 8 & 255, a & 255] + [i & 255] * 16
    print("S2" + "".join("%02X" % x for x in b) + "%02X" % (~sum(b) & 255))
' > "$E2E_TMP/half.s28"
"$SIM" --card "$E2E_TMP/stop.zic" --boards 1 --ram 2 > /dev/null &
STOP_PID=$!
E2E_PIDS+=($STOP_PID)
for i in $(seq 100); do [ -S "$E2E_TMP/stop.zic" ] && break; sleep 0.05; done
# The file comes through a pipe: ternasim is stopped once the load is under way.
mkfifo "$E2E_TMP/pipe.s28"
TERNA_ZIC=unix:$E2E_TMP/stop.zic "$SRLOAD" --timeout 2 "$E2E_TMP/pipe.s28" 300 > "$E2E_TMP/stopped.out" 2>&1 &
LOAD_PID=$!
{
  head -n 1000 "$E2E_TMP/half.s28"
  sleep 0.3
  kill -STOP "$STOP_PID"
  tail -n +1001 "$E2E_TMP/half.s28"
} > "$E2E_TMP/pipe.s28" 2> /dev/null &
E2E_PIDS+=($!)
for i in $(seq 300); do kill -0 "$LOAD_PID" 2> /dev/null || break; sleep 0.05; done
kill -0 "$LOAD_PID" 2> /dev/null && { kill -CONT "$STOP_PID"; fail "srload --timeout 2 still waits after 15 s"; }
rc=0
wait "$LOAD_PID" || rc=$?
kill -CONT "$STOP_PID"
[ "$rc" = 3 ] || { cat "$E2E_TMP/stopped.out"; fail "srload on a stopped ternasim exited $rc"; }
grep -qF ": load stopped" "$E2E_TMP/stopped.out" || { cat "$E2E_TMP/stopped.out" >&2; fail "no reason given"; }
echo "download_faults e2e: ok"
