#!/usr/bin/env bash
# A running program's output at terminal speed, run on purpose (make bench):
# a board program writes STREAM_MB MB (default 32) of 80-byte lines through
# TRAP #15, started with "go 4000" on a board of a ternasim; timed from the
# Enter after go to its last line on screen, in hostwin's COMMAND window and
# at hostcon's console, each in an 80x25 tmux pane, beside picocom showing
# the same bytes read from a pty, in the same run. Prints MB/s, the hosts'
# CPU seconds (schedstat) and the ratios: hostwin's CPU to hostcon's (aim
# <= 1.0), hostwin's speed to picocom's (aim >= 1.3).
source "$(dirname "$0")/../lib.sh" "${1:-build}"
command -v picocom >/dev/null || apt-get install -y -qq picocom >/dev/null
command -v m68k-linux-gnu-as >/dev/null || { echo "bench: no m68k-linux-gnu-as: skipped"; exit 0; }
MB=${STREAM_MB:-32}
LINES=$((MB * 1024 * 1024 / 80))
pane() { t kill-server 2>/dev/null || true; N=$((N + 1)); SOCK="$TMP/tmux$N.sock"; t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$TMP" "env TERM=xterm-256color $*; sleep 600"; }

# The program: LINES lines of 78 characters and CR LF, then a marker line,
# then back to the monitor.
cat > "$TMP/stream.s" <<ASM
        .text
        .globl  start
start:  move.l  #$LINES,%d3
1:      lea     line,%a0
        moveq   #2,%d0
        trap    #15
        subq.l  #1,%d3
        bne.s   1b
        lea     last,%a0
        moveq   #2,%d0
        trap    #15
        moveq   #0,%d0
        trap    #15
line:   .asciz  "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz012345\r\n"
last:   .asciz  "END-OF-STREAM-MARKER\r\n"
ASM
(cd "$TMP" && m68k-linux-gnu-as -m68020 -o stream.o stream.s && m68k-linux-gnu-ld -Ttext=0x4000 -e start -o stream.elf stream.o \
  && m68k-linux-gnu-objcopy -O srec stream.elf stream.s19)
BYTES=$((LINES * 80 + 22))

sim() {  # a fresh ternasim with the program loaded on board 0
  rm -f "$TMP/zic"
  "$SIM" --card "$TMP/zic" --boards 1 > /dev/null & SIMPID=$!; PIDS+=($SIMPID)
  for i in $(seq 100); do [ -S "$TMP/zic" ] && break; sleep 0.05; done
  TERNA_ZIC=unix:$TMP/zic "$BUILD/download/srload" "$TMP/stream.s19" 300 > /dev/null
}
# run NAME PROGRAM READY ARGS...: from Enter after "go 4000" to the marker;
# sets MBS and CPUS (CPU seconds of the host over that time).
run() {
  local name=$1 prog=$2 ready=$3 pid c0 c1 t0 t1
  shift 3
  sim
  pane "$@"
  if [ "$prog" = hostcon ]; then wait_text "Exit host program"; t send-keys -t b Enter; fi
  wait_text "$ready"
  sleep 0.5
  pid=$(pane_pid b "$prog")
  t send-keys -t b -l "go 4000"
  c0=$(cpu_ns "$pid"); t0=$(date +%s.%N)
  t send-keys -t b Enter
  for i in $(seq 60000); do t capture-pane -p -t b | grep -qF END-OF-STREAM-MARKER && break; sleep 0.005; done
  t1=$(date +%s.%N); c1=$(cpu_ns "$pid")
  MBS=$(awk -v s="$BYTES" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", s / (b - a) / 1e6 }')
  CPUS=$(awk -v a="$c0" -v b="$c1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  echo "$name: $MBS MB/s, $CPUS CPU-s"
  t kill-server 2>/dev/null || true
  kill "$SIMPID"
}
run hostwin hostwin "VEXILBUG: READY" TERNA_ZIC=unix:$TMP/zic "$HOSTWIN" 300 0
WIN_MBS=$MBS WIN_CPU=$CPUS
run hostcon hostcon "VEXILbug>" TERNA_ZIC=unix:$TMP/zic "$HOSTCON" 300 0
CON_MBS=$MBS CON_CPU=$CPUS

# picocom: the same bytes raw into a pty it reads.
python3 - "$TMP/picotext" "$LINES" <<'PY'
import sys
line = b"0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz012345\r\n"
open(sys.argv[1], "wb").write(line * int(sys.argv[2]) + b"END-OF-STREAM-MARKER\r\n")
PY
picocom_mbs "$TMP/picotext" END-OF-STREAM-MARKER
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo "picocom: $PICO_MBS MB/s"
echo "$MB MB of TRAP #15 output: hostwin CPU / hostcon CPU $(ratio "$WIN_CPU" "$CON_CPU") (aim <= 1.0); hostwin / picocom speed $(ratio "$WIN_MBS" "$PICO_MBS") (aim >= 1.3); hostcon / picocom $(ratio "$CON_MBS" "$PICO_MBS")"
