#!/usr/bin/env bash
# hostwin performance, run on purpose (make bench):
#  1. idle CPU over 10 s at the ready prompt: built-in simulated board, and a
#     serial board on a pty (ternasim, polls every 20 ms);
#  2. start-up: from the shell starting the program to the ready screen;
#  3. reply: from Enter on a typed command to its reply on the screen
#     (includes the monitor's own work and tmux's; an upper bound);
#  4. memory dump: from Enter on the address to the dump window shown, and
#     on to 256 bytes (three presses on "next"), each to its screen;
#  5. a TRACE step: F2 to the program window's highlight on the new PC,
#     against "t" typed into the COMMAND window with autorefresh off (the
#     terminal alone) to its register display, in the same run.
# The tmux helpers are the end-to-end tests' (own server socket, cleanup).
source "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-build}"
SIM="$BUILD/sim/ternasim"
HOSTWIN="$BUILD/hostwin/hostwin"
source "$(dirname "$0")/../measure.sh"
now() { date +%s%N; }
# Ends the session's server; the next start_pane gets a fresh one.
stop_pane() {
  local shell p
  shell=$(t list-panes -t e2e -F '#{pane_pid}' 2>/dev/null | head -1)
  p=$([ -n "$shell" ] && pgrep -P "$shell" -x hostwin | head -1 || true)
  t kill-server 2>/dev/null || true
  for i in $(seq 50); do [ -S "$TMUX_SOCK" ] || break; sleep 0.02; done
  rm -f "$TMUX_SOCK"
  # The next hostwin in this folder needs the logs this one holds.
  for i in $(seq 250); do [ -n "$p" ] && [ -d "/proc/$p" ] || break; sleep 0.02; done
}
# Polls the pane much faster than wait_for: the figures are milliseconds.
wait_fast() {
  for i in $(seq 5000); do screen_text | grep -qF -- "$1" && return 0; sleep 0.002; done
  echo "bench: timed out waiting for $1" >&2; return 1
}

idle() {  # idle NAME ENV... HOSTWIN ARGS...
  local name=$1 limit=$2; shift 2
  start_pane "$@"
  wait_fast "VEXILBUG: READY"
  sleep 1
  local pid
  pid=$(pane_pid e2e hostwin)
  printf "idle %-10s %s %% of a core over 10 s (limit %s)\n" "$name" "$(cpu_percent 10 "$pid")" "$limit"
  stop_pane
}

idle "built-in" "0.30 %" TERNA_ZIC=sim "$HOSTWIN" 300 0
"$SIM" --pty 1 > "$E2E_TMP/pty.out" & E2E_PIDS+=($!)
for i in $(seq 100); do grep -q COM1 "$E2E_TMP/pty.out" 2>/dev/null && break; sleep 0.05; done
PTY=$(awk '/^COM1/ {print $2}' "$E2E_TMP/pty.out")
idle "pty board" "as close to 0.00 % as a terminal answering 20 ms polls" TERNA_COM1="$PTY" "$HOSTWIN" COM1

# start_ms ZIC: a fresh pane's shell starts hostwin on that TERNA_ZIC;
# sets MS, the milliseconds to its ready screen.
start_ms() {
  local t0 t1
  start_pane bash --norc
  sleep 0.3
  t0=$(now)
  keys "TERNA_ZIC=$1 $HOSTWIN 300 0" Enter
  wait_fast "VEXILBUG: READY"
  t1=$(now)
  MS=$(((t1 - t0) / 1000000))
}

# Start-up and reply, five runs each: the best and the worst.
starts=() replies=()
for run in 1 2 3 4 5; do
  start_ms sim
  starts+=($MS)
  keys -l "md 1000:4"
  sleep 0.2
  t0=$(now)
  keys Enter
  wait_fast "00001000  "
  t1=$(now)
  replies+=($(((t1 - t0) / 1000000)))
  stop_pane
done
# Start-up on a board that is already up (a ternasim board a host used
# before): it says nothing, so only its prompt ends the drain.
"$SIM" --card "$E2E_TMP/zic" --boards 1 > /dev/null & E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done
up_starts=()
for run in 0 1 2 3 4 5; do
  start_ms "unix:$E2E_TMP/zic"
  [ "$run" = 0 ] || up_starts+=($MS)  # run 0 reads the greeting
  stop_pane
done
kill "${E2E_PIDS[-1]}"
range() { printf '%s\n' "$@" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%d-%d ms", lo, hi }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "start-up to the ready screen: $(range "${starts[@]}") (limit 300 ms; includes the shell starting the program)"
echo "start-up on a ternasim board already up: $(range "${up_starts[@]}"); median ratio to the fresh built-in board $(awk -v a="$(median "${up_starts[@]}")" -v b="$(median "${starts[@]}")" 'BEGIN { printf "%.2f", a / b }') (aim <= 1.0)"
echo "typed command to its reply on screen: $(range "${replies[@]}") (limit 50 ms; includes tmux and the monitor)"

# The dump window, five runs: opened at 1000 (64 bytes), then paged on to
# 256 bytes, each key to the last line of its screen.
opens=() pages=()
for run in 1 2 3 4 5; do
  start_pane TERNA_ZIC=sim "$HOSTWIN" 300 0
  wait_fast "VEXILBUG: READY"
  sleep 0.3
  keys F10
  keys m
  keys u
  wait_fast "ENTER MEMORY ADDRESS:"
  keys -l "1000"
  sleep 0.2
  t0=$(now)
  keys Enter
  wait_fast "00001030  0000"
  t1=$(now)
  opens+=($(((t1 - t0) / 1000000)))
  sleep 0.2
  t0=$(now)
  for a in 1070 10B0 10F0; do
    keys n
    wait_fast "0000$a  0000"
  done
  t1=$(now)
  pages+=($(((t1 - t0) / 1000000)))
  stop_pane
done
echo "dump window opened (64 bytes): $(range "${opens[@]}") (aim < 100 ms; includes tmux and the monitor)"
echo "dump window paged on to 256 bytes (three next): $(range "${pages[@]}") (aim < 100 ms for each)"

# TRACE, five runs, after one step that starts the board's processor: F2 to
# the program window showing the new PC (the next row highlighted); "t"
# typed with autorefresh on, to the program window's next row; then,
# autorefresh off, "t" typed to its reply in the terminal alone.
steps=() typed=() alone=()
# highlight ROW: until the program window's row ROW (screen row) is the PC line.
highlight() { for i in $(seq 5000); do colours | sed -n "$1p" | grep -q '42mORI' && return 0; sleep 0.002; done; return 1; }
for run in 1 2 3 4 5; do
  start_pane TERNA_ZIC=sim "$HOSTWIN" 300 0
  wait_fast "VEXILBUG: READY"
  sleep 0.3
  keys F2  # the first step starts the board's processor: not timed
  highlight 15
  sleep 0.2
  t0=$(now)
  keys F2
  highlight 16
  t1=$(now)
  steps+=($(((t1 - t0) / 1000000)))
  sleep 0.2
  keys -l "t"
  sleep 0.2
  t0=$(now)
  keys Enter
  highlight 17
  t1=$(now)
  typed+=($(((t1 - t0) / 1000000)))
  keys F10
  keys r
  keys Down Down Enter
  sleep 0.3
  keys -l "t"
  sleep 0.2
  t0=$(now)
  keys Enter
  wait_fast "PC =00001010"
  t1=$(now)
  alone+=($(((t1 - t0) / 1000000)))
  stop_pane
done
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
echo "TRACE (F2) to the program window: $(range "${steps[@]}") (F2/alone median ratio $(ratio "$(median "${steps[@]}")" "$(median "${alone[@]}")"))"
echo "t typed, autorefresh on, to the program window: $(range "${typed[@]}") (typed/alone median ratio $(ratio "$(median "${typed[@]}")" "$(median "${alone[@]}")"); aim <= 1.5)"
echo "t typed, autorefresh off, the terminal alone: $(range "${alone[@]}")"
