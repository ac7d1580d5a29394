# The board's protocol software through hostcon and ternasim: 470sw, the
# console-host query answered "0", a link option with its question, the
# link record as text, the trace event in vexil.ev, and 000 back to the
# monitor's prompt.
source "$(dirname "$0")/lib.sh"
SIM="$BUILD/sim/ternasim"
HOSTCON="$BUILD/console/hostcon"

"$SIM" --card "$E2E_TMP/zic" > "$E2E_TMP/sim.out" &
E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done
start_pane TERNA_ZIC=unix:$E2E_TMP/zic "$HOSTCON" 300 0
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
keys -l "470sw"
keys Enter
wait_for "000  exit 470SW"
wait_for "OPTION ?"
keys -l "216"
keys Enter
wait_for "link number (0) [0-7] :"
keys -l "2"
keys Enter
wait_for "LAPB LINK"
wait_for "RETURN: go on, ESC: stop"
keys Enter
keys -l "000"
keys Enter
wait_for "VEXILbug>"
# the trace event of the connect, decoded by the host
for i in $(seq 40); do grep -q "DL_CONN_CNF" "$E2E_TMP/vexil.ev" 2>/dev/null && break; sleep 0.05; done
if ! grep -q "LAPB --> X25      id 0002 DL_CONN_CNF" "$E2E_TMP/vexil.ev"; then
  echo "vexil.ev lacks the connect event:" >&2
  cat "$E2E_TMP/vexil.ev" >&2
  exit 1
fi
# the software's release matches the host's: logged, no warning
if ! grep -q "TERNA-470 Software Release 0.3" "$E2E_TMP/vexil.ev" || grep -q "Warning" "$E2E_TMP/vexil.ev"; then
  echo "release line wrong:" >&2
  cat "$E2E_TMP/vexil.ev" >&2
  exit 1
fi
keys C-x
