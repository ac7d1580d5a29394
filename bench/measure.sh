# CPU figures of the script benchmarks (sourced, not run): time from
# /proc/PID/schedstat in nanoseconds (the 10 ms ticks of /proc/PID/stat
# would turn a 0.2 % idle figure into a count of three or four ticks), and
# the processes found as children of the tmux pane that runs them, never by
# a name that an ending process of an earlier pane may still carry.

# cpu_ns PID: nanoseconds of CPU the process used so far; fails once it ended.
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat" 2>/dev/null; }

# cpu_percent SECONDS PID...: % of a core the processes used together over
# SECONDS, three decimals; "n/a" (and status 1) when one ended meanwhile.
cpu_percent() {
  local w=$1 a=0 b=0 p v
  shift
  for p in "$@"; do v=$(cpu_ns "$p") || v=; [ -n "$v" ] || { echo n/a; return 1; }; a=$((a + v)); done
  sleep "$w"
  for p in "$@"; do v=$(cpu_ns "$p") || v=; [ -n "$v" ] || { echo n/a; return 1; }; b=$((b + v)); done
  awk -v d=$((b - a)) -v w="$w" 'BEGIN { printf "%.3f", d / (w * 1e7) }'
}

# pane_pid SESSION NAME: the pid of the program NAME (its file name) that
# the pane of SESSION runs on the benchmark's tmux server (the caller's t),
# waiting up to 5 s for it to appear.
pane_pid() {
  local session=$1 name=${2:0:15} shell i p
  for ((i = 0; i < 250; i++)); do
    shell=$(t list-panes -t "$session" -F '#{pane_pid}' 2>/dev/null | head -1)
    if [ -n "$shell" ]; then
      # the program itself when the pane's shell exec'd it, else its child
      if [ "$(cat "/proc/$shell/comm" 2>/dev/null)" = "$name" ]; then echo "$shell"; return 0; fi
      p=$(pgrep -P "$shell" -x "$name" | head -1)
      [ -n "$p" ] && { echo "$p"; return 0; }
    fi
    sleep 0.02
  done
  echo "bench: no $name in the pane of $session" >&2
  return 1
}
