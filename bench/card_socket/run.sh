#!/usr/bin/env bash
# Idle and wait costs of the hosts, run on purpose (make bench), each figure
# beside its peer or limit from the same run, as a ratio:
#  1. idle with 1 and 8 boards on the card socket (host + ternasim), against
#     hostcon on the in-process card;
#  2. idle at the prompt on a pty board polling every 20 ms: hostcon and
#     hostwin against picocom fed the same polls;
#  3. a menu open on a pty board (hostcon's legend menu, hostwin's F10 bar),
#     and a host whose ternasim ended: against the 0.05 % of a core asked.
# CPU time is read from /proc/PID/schedstat (nanoseconds), over 10 s; the
# idle figures also give, per 20 ms poll cycle and per process, the context
# switches (from /proc/PID/status, in the same window) and the system calls
# (strace -c over 3 s afterwards, where strace is installed): what a wake-up
# and its calls cost is the floor those figures stand on.
source "$(dirname "$0")/../lib.sh" "${1:-build}"
command -v picocom >/dev/null || apt-get install -y -qq picocom >/dev/null
pane() {
  t kill-server 2>/dev/null || true
  N=$((N + 1))
  SOCK="$TMP/tmux$N.sock"
  t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$TMP" "env TERM=xterm-256color $*; sleep 600"
}
WINDOW=10
# percent PID...: % of a core the processes used together over WINDOW s
# ("n/a" when one of them ended meanwhile), leaving each one's context
# switches over the same window in a file.
percent() {
  local p
  for p in "$@"; do switches "$p" > "$TMP/switches.$p"; done
  cpu_percent "$WINDOW" "$@" || return 0
  for p in "$@"; do
    echo $(( $(switches "$p") - $(cat "$TMP/switches.$p") )) > "$TMP/switches.$p"
  done
}
switches() { awk '/ctxt_switches/ {n += $2} END {print n + 0}' "/proc/$1/status" 2>/dev/null || echo 0; }
# cycles PID...: "switches S, calls C" per 20 ms poll cycle for each
# process, over the last percent window (which leaves its count in a file:
# it runs in a subshell) and a 3 s strace of its own.
cycles() {
  local p out="" calls
  for p in "$@"; do
    local sw
    sw=$(awk -v d="$(cat "$TMP/switches.$p")" -v w="$WINDOW" 'BEGIN { printf "%.2f", d / (w * 50) }')
    calls=n/a
    if command -v strace >/dev/null; then
      strace -qq -c -o "$TMP/strace.$p" -p "$p" &
      local sp=$!
      sleep 3
      kill -INT "$sp" 2>/dev/null || true
      wait "$sp" 2>/dev/null || true
      calls=$(awk '/ total$/ {printf "%.2f", $4 / 150}' "$TMP/strace.$p")
    fi
    out="$out${out:+; }$(ps -o comm= -p "$p") switches $sw, calls ${calls:-0}"
  done
  echo "$out"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "inf" }'; }
card_sim() {  # card_sim SOCKET BOARDS: a ternasim serving a card; its pid in SIMPID
  "$SIM" --card "$1" --boards "$2" > /dev/null &
  SIMPID=$!
  PIDS+=($SIMPID)
  for i in $(seq 100); do [ -S "$1" ] && break; sleep 0.05; done
}
pty_sim() {  # pty_sim: a ternasim serial board; its pty in PTY, pid in SIMPID
  "$SIM" --pty 1 > "$TMP/pty$N.out" &
  SIMPID=$!
  PIDS+=($SIMPID)
  for i in $(seq 100); do grep -q COM1 "$TMP/pty$N.out" 2>/dev/null && break; sleep 0.05; done
  PTY=$(awk '/^COM1/ {print $2}' "$TMP/pty$N.out")
}
hostcon_at_prompt() {  # hostcon_at_prompt ENV... ARGS: hostcon past its legend menu
  pane "$@"
  wait_text "Exit host program"
  t send-keys -t b Enter
  wait_text "VEXILbug>"
  sleep 1
}

# 1. The card socket at idle.
pane env TERNA_ZIC=sim "$HOSTCON" 300 0
wait_text "Exit host program"; t send-keys -t b Enter; wait_text "VEXILbug>"; sleep 1
INPROC=$(percent "$(pane_pid b hostcon)")
INPROC_C=$(cycles "$(pane_pid b hostcon)")
card_sim "$TMP/zic1" 1
hostcon_at_prompt env TERNA_ZIC=unix:$TMP/zic1 "$HOSTCON" 300 0
ONE=$(percent "$(pane_pid b hostcon)" "$SIMPID")
ONE_C=$(cycles "$(pane_pid b hostcon)" "$SIMPID")
kill "$SIMPID"
card_sim "$TMP/zic8" 8
hostcon_at_prompt env TERNA_ZIC=unix:$TMP/zic8 "$HOSTCON" 300 0 1 2 3 4 5 6 7
EIGHT=$(percent "$(pane_pid b hostcon)" "$SIMPID")
EIGHT_C=$(cycles "$(pane_pid b hostcon)" "$SIMPID")
echo "idle, hostcon on the in-process card:         $INPROC % of a core"
echo "  per poll cycle: $INPROC_C"
echo "idle, 1 board on the card socket (+ternasim): $ONE % (aim <= 0.30; ratio to in-process $(ratio "$ONE" "$INPROC"))"
echo "  per poll cycle: $ONE_C"
echo "idle, 8 boards on the card socket (+ternasim): $EIGHT % (aim <= 0.50; ratio to in-process $(ratio "$EIGHT" "$INPROC"))"
echo "  per poll cycle (all 8 boards): $EIGHT_C"

# 3a. A host whose ternasim ended.
kill "$SIMPID"; sleep 1
DEADCON=$(percent "$(pane_pid b hostcon)")
card_sim "$TMP/zicw" 1
pane env TERNA_ZIC=unix:$TMP/zicw "$HOSTWIN" 300 0
wait_text "VEXILBUG: READY"
kill "$SIMPID"
wait_text "Communication failure with board."
DEADWIN=$(percent "$(pane_pid b hostwin)")
echo "dead link: hostcon $DEADCON %, hostwin $DEADWIN % of a core (aim <= 0.05)"

# 2. A pty board polling every 20 ms, and 3b. menus over it.
pty_sim
pane env TERNA_COM1="$PTY" "$HOSTCON" COM1
wait_text "Exit host program"; sleep 1
MENUCON=$(percent "$(pane_pid b hostcon)")
t send-keys -t b Enter; wait_text "VEXILbug>"; sleep 1
PTYCON=$(percent "$(pane_pid b hostcon)")
PTYCON_C=$(cycles "$(pane_pid b hostcon)")
kill "$SIMPID"
pty_sim
pane env TERNA_COM1="$PTY" "$HOSTWIN" COM1
wait_text "VEXILBUG: READY"; sleep 1
PTYWIN=$(percent "$(pane_pid b hostwin)")
PTYWIN_C=$(cycles "$(pane_pid b hostwin)")
t send-keys -t b F10; sleep 1
MENUWIN=$(percent "$(pane_pid b hostwin)")
kill "$SIMPID"
# picocom on a pty fed a console poll (its 8 hex characters) every 20 ms.
python3 - "$TMP" <<'PY' &
import os, pty, sys, time, tty
m, s = pty.openpty()
tty.setraw(s)
open(sys.argv[1] + "/picopty", "w").write(os.ttyname(s))
while True:
    os.write(m, b"01000000")
    time.sleep(0.02)
PY
PIDS+=($!)
FEEDER=$!
for i in $(seq 200); do [ -s "$TMP/picopty" ] && break; sleep 0.02; done
pane picocom -q -b 9600 "$(cat "$TMP/picopty")"
sleep 1
PICO=$(percent "$(pane_pid b picocom)")
PICO_C=$(cycles "$(pane_pid b picocom)")
FEED=$(percent "$FEEDER")
echo "menu open on a pty board: hostcon legend menu $MENUCON %, hostwin F10 bar $MENUWIN % (aim <= 0.05)"
echo "idle on a pty board (20 ms polls): hostcon $PTYCON %, hostwin $PTYWIN %, picocom fed the same polls $PICO %"
echo "  ratios to picocom: hostcon $(ratio "$PTYCON" "$PICO"), hostwin $(ratio "$PTYWIN" "$PICO") (aim <= 0.5); the feeder itself $FEED %"
echo "  per poll cycle: $PTYCON_C; $PTYWIN_C; $PICO_C"
