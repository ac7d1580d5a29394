#!/usr/bin/env bash
# hostwin's CPU during a zoom at the board's pace (a refresh every 200 ms),
# 10 s on the LAPB link statistics: the built-in simulated board (the
# simulator's work included) and a board of a running ternasim. Aim: at most
# 2 % of a core. The tmux helpers are the end-to-end tests'.
source "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-build}"
HOSTWIN="$BUILD/hostwin/hostwin"
source "$(dirname "$0")/../measure.sh"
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

zoom() {  # zoom NAME ENV...: hostwin -S on that board, zoomed, measured
  local name=$1; shift
  start_pane "$@" "$HOSTWIN" -S 300 0
  wait_for " VEXILBUG: READY"
  keys F8
  wait_for " VEXIL menu   Version"
  for i in $(seq 100); do screen_text | grep -qF "PLEASE WAIT" || break; sleep 0.05; done
  keys F10 Left Enter
  wait_for " OPEN MENU "
  keys B
  wait_for " LAPB menu "
  keys h
  wait_for "link number (0) [0-7] :"
  keys Enter
  wait_for "LAPB LINK Statistics"
  sleep 1
  local pid cpu r0 r1
  pid=$(pane_pid e2e hostwin)
  r0=$((16#$(screen_text | grep -o "rx FRMR [0-9a-f]*" | awk '{print $3}')))
  cpu=$(cpu_percent 10 "$pid") || true
  r1=$((16#$(screen_text | grep -o "rx FRMR [0-9a-f]*" | awk '{print $3}')))
  printf "zoom %-10s %s %% of a core over 10 s, %d refreshes shown (aim 2 %%)\n" "$name" "$cpu" $((r1 - r0))
  stop_pane
}

zoom "built-in" env TERNA_ZIC=sim
"$BUILD/sim/ternasim" --card "$E2E_TMP/zic" --boards 1 > "$E2E_TMP/sim.out" 2>&1 & E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done
zoom "ternasim" env TERNA_ZIC="unix:$E2E_TMP/zic"
