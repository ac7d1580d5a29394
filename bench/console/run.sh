#!/usr/bin/env bash
# hostcon performance, run on purpose (make bench):
#  1. idle CPU over 10 s at the console, on a pty board (board polls every
#     20 ms), on the built-in simulated card and on the card socket;
#  2. console pass-through into an 80x25 tmux pane, payload MB/s, as a ratio
#     to picocom showing the same text from a pty in the same geometry: from
#     a pty board, and from a board on the card socket;
#  3. hostcon's payload bytes per CPU-second, from a pty board, the built-in
#     card and the card socket; with CONSOLE_BASELINE=BUILD also those of
#     another build's hostcon (e.g. an older commit's), as ratios.
source "$(dirname "$0")/../lib.sh" "${1:-build}"
command -v picocom >/dev/null || apt-get install -y -qq picocom >/dev/null
pane() { N=$((N + 1)); SOCK="$TMP/tmux$N.sock"; t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$TMP" "env TERM=xterm-256color $*; sleep 600"; }

idle() {  # idle NAME ENV ARGS...
  local name=$1; shift
  pane "$@"
  wait_text "Exit host program"
  t send-keys -t b Enter
  wait_text "VEXILbug>"
  sleep 1
  local pid; pid=$(pane_pid b hostcon)
  printf "idle %-12s %s %% of a core over 10 s\n" "$name" "$(cpu_percent 10 "$pid")"
  t kill-server
}

"$SIM" --pty 1 > "$TMP/pty.out" & PIDS+=($!)
for i in $(seq 100); do grep -q COM1 "$TMP/pty.out" 2>/dev/null && break; sleep 0.05; done
PTY=$(awk '/^COM1/ {print $2}' "$TMP/pty.out")
idle "pty board" TERNA_COM1="$PTY" "$HOSTCON" COM1
kill "${PIDS[0]}"
idle "built-in" TERNA_ZIC=sim "$HOSTCON" 300 0
"$SIM" --card "$TMP/zic" > /dev/null & PIDS+=($!)
for i in $(seq 100); do [ -S "$TMP/zic" ] && break; sleep 0.05; done
idle "card socket" TERNA_ZIC=unix:$TMP/zic "$HOSTCON" 300 0
kill "${PIDS[-1]}"

# Pass-through: 8 MB of 79-character lines, the last one a marker.
python3 - "$TMP/text" <<'PY'
import sys
line = ("0123456789abcdefghijklmnopqrstuvwxyz" * 3)[:78]
with open(sys.argv[1], "w") as f:
    n = 0
    while n < 8 * 1024 * 1024:
        f.write(line + "\r\n"); n += 80
    f.write("END-OF-TEXT-MARKER\r\n")
PY
SIZE=$(stat -c %s "$TMP/text")

# stream HOSTCON ENV... HOSTCON ARGS...: hostcon in a fresh pane, its
# board holding the text; from leaving the legend menu to the marker on
# screen. Sets MBS (payload MB/s) and CPU (payload MB per CPU-second of
# hostcon).
stream() {
  shift
  pane "$@"
  wait_text "Exit host program"
  local pid c0 c1 t0 t1
  pid=$(pane_pid b hostcon)
  c0=$(cpu_ns "$pid")
  t0=$(date +%s.%N)
  t send-keys -t b Enter
  wait_text "END-OF-TEXT-MARKER"
  t1=$(date +%s.%N)
  c1=$(cpu_ns "$pid")
  t kill-server
  MBS=$(awk -v s="$SIZE" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", s / (b - a) / 1e6 }')
  CPU=$(awk -v s="$SIZE" -v a="$c0" -v b="$c1" 'BEGIN { printf "%.2f", s / ((b - a) / 1e9) / 1e6 }')
}
# stream_all BUILD: the text from a pty board, the built-in card (where
# that hostcon takes TERNA_SIM_TEXT) and the card socket; sets PTY_*,
# BUILTIN_* and SOCKET_* (MBS and CPU; "-" where not measured).
stream_all() {
  local sim=$1/sim/ternasim con=$1/console/hostcon pty
  "$sim" --pty 1 --text "$TMP/text" > "$TMP/pty2.out" & PIDS+=($!)
  for i in $(seq 100); do grep -q COM1 "$TMP/pty2.out" 2>/dev/null && break; sleep 0.05; done
  pty=$(awk '/^COM1/ {print $2}' "$TMP/pty2.out")
  stream "$con" TERNA_COM1="$pty" "$con" COM1
  PTY_MBS=$MBS PTY_CPU=$CPU
  kill "${PIDS[-1]}"
  BUILTIN_MBS=- BUILTIN_CPU=-
  if grep -q TERNA_SIM_TEXT "$con"; then
    stream "$con" TERNA_ZIC=sim TERNA_SIM_TEXT="$TMP/text" "$con" 300 0
    BUILTIN_MBS=$MBS BUILTIN_CPU=$CPU
  fi
  rm -f "$TMP/zic2"
  "$sim" --card "$TMP/zic2" --boards 1 --text "$TMP/text" > /dev/null & PIDS+=($!)
  for i in $(seq 100); do [ -S "$TMP/zic2" ] && break; sleep 0.05; done
  stream "$con" TERNA_ZIC=unix:$TMP/zic2 "$con" 300 0
  SOCKET_MBS=$MBS SOCKET_CPU=$CPU
  kill "${PIDS[-1]}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }

stream_all "$BUILD"
HOSTCON_MBS=$PTY_MBS SOCKET_MBS=$SOCKET_MBS
read -r NOW_PTY NOW_BUILTIN NOW_SOCKET <<< "$PTY_CPU $BUILTIN_CPU $SOCKET_CPU"
# CONSOLE_BASELINE=BUILD (another checkout's build folder, e.g. of an older
# commit): the same figures from its hostcon and ternasim, in this run.
if [ -n "${CONSOLE_BASELINE:-}" ]; then
  stream_all "$(cd "$CONSOLE_BASELINE" && pwd)"
  read -r BASE_PTY BASE_BUILTIN BASE_SOCKET <<< "$PTY_CPU $BUILTIN_CPU $SOCKET_CPU"
fi

# picocom: the same text written raw into a pty it reads.
picocom_mbs "$TMP/text" END-OF-TEXT-MARKER
echo "pass-through: hostcon $HOSTCON_MBS MB/s payload, picocom $PICO_MBS MB/s; ratio $(awk -v a="$HOSTCON_MBS" -v b="$PICO_MBS" 'BEGIN { printf "%.2f", a / b }')"
echo "pass-through on the card socket: hostcon $SOCKET_MBS MB/s, $NOW_SOCKET MB per CPU-second of hostcon; ratio to picocom $(ratio "$SOCKET_MBS" "$PICO_MBS") (aim >= 1.3)"
echo "hostcon payload MB per CPU-second: pty board $NOW_PTY, built-in card $NOW_BUILTIN, card socket $NOW_SOCKET"
if [ -n "${CONSOLE_BASELINE:-}" ]; then
  echo "baseline $CONSOLE_BASELINE: pty board $BASE_PTY, built-in card $BASE_BUILTIN, card socket $BASE_SOCKET"
  echo "ratio to the baseline: pty board $(ratio "$NOW_PTY" "$BASE_PTY"), built-in card $(ratio "$NOW_BUILTIN" "$BASE_BUILTIN"), card socket $(ratio "$NOW_SOCKET" "$BASE_SOCKET") (aim >= 2)"
fi
