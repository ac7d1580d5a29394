#!/usr/bin/env bash
# hostcon's idle CPU over 10 s at the console of a quiet board (it polls
# every 20 ms) on a pty, on a ternasim TCP line, and behind ser2net's telnet
# accepter when ser2net is installed; the network lines as a ratio to the
# pty (aim: no more than it). Run on purpose (make bench).
source "$(dirname "$0")/../lib.sh" "${1:-build}"
t -f /dev/null new-session -d -s stay "sleep 600"

# idle LINE: prints the percentage of a core hostcon used on COM1 = LINE.
idle() {
  t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$TMP" "env TERM=xterm-256color TERNA_COM1=$1 $HOSTCON COM1; sleep 600"
  wait_text "Exit host program"
  t send-keys -t b Enter
  t send-keys -t b Enter
  wait_text "VEXILbug>"
  sleep 1
  local pid cpu; pid=$(pane_pid b hostcon)
  cpu=$(cpu_percent 10 "$pid") || true
  t kill-session -t b
  echo "$cpu"
}

"$SIM" --pty 2 --tcp 0 > "$TMP/sim.out" & PIDS+=($!)
for i in $(seq 100); do grep -q COM3 "$TMP/sim.out" 2>/dev/null && break; sleep 0.05; done
PTY1=$(awk '/^COM1/ {print $2}' "$TMP/sim.out")
PTY2=$(awk '/^COM2/ {print $2}' "$TMP/sim.out")
TCP=$(awk '/^COM3/ {print $2}' "$TMP/sim.out")
PTY_CPU=$(idle "$PTY1")
TCP_CPU=$(idle "$TCP")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a (pty at 0)" }'; }
echo "idle pty board     $PTY_CPU % of a core over 10 s"
echo "idle tcp board     $TCP_CPU % of a core over 10 s; ratio to pty $(ratio "$TCP_CPU" "$PTY_CPU")"
if command -v ser2net >/dev/null; then
  PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  printf 'connection: &b\n    accepter: telnet(rfc2217),tcp,127.0.0.1,%s\n    connector: serialdev,%s,9600n81,local\n' \
    "$PORT" "$PTY2" > "$TMP/ser2net.yaml"
  ser2net -n -u -c "$TMP/ser2net.yaml" -P "$TMP/ser2net.pid" > /dev/null 2>&1 & PIDS+=($!)
  sleep 0.5
  S2N_CPU=$(idle "rfc2217:127.0.0.1:$PORT")
  echo "idle rfc2217 board $S2N_CPU % of a core over 10 s; ratio to pty $(ratio "$S2N_CPU" "$PTY_CPU")"
fi
