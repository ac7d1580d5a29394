# hostcon's frame trace and console log on a running ternasim that plays a
# management script: a LAPB SABM/UA exchange, an X.25 call request inside
# an I-frame, a LAPD SABME, a BISYNC block and a frame longer than the 32
# bytes traced, and the same channel in two more modes. The pcapng file is
# read back by tshark, also after hostcon was killed; the console log holds
# the board's lines with their stamps.
source "$(dirname "$0")/lib.sh"
command -v tshark > /dev/null || { echo "tshark not installed (scripts/deps installs it)"; exit 77; }

# ev SRC MODE ID TYPE TIME LENGTH DATA: one trace event, its 32 data bytes
# padded with zeros.
ev() {
  local data
  data=$(printf '%-64s' "$7" | tr ' ' 0)
  echo "0003 0001 00 80 0000 00 00 00000000 00000000 0032 $1 $2 $3 $4 0000 $5 00000000 $6 $data"
}
{
  ev 00 00 0001 c000 00000100 0002 013f
  ev 00 00 0001 8001 00000110 0002 0173
  ev 00 00 0001 c000 00000120 000b 010010010b441234567800
  ev 00 00 0002 c000 00000130 0003 02817f
  ev 41 00 0003 8001 00000140 0006 323202414203
  ev 00 00 0001 c000 00000150 0028 "0122100100$(printf '4%.0s' $(seq 54))"
  # The same channel in UART mode and in mode 9: an interface each.
  ev 00 01 0001 8001 00000160 0002 4142
  ev 00 09 0001 8001 00000170 0002 4344
  echo "code 0200: 48656c6c6f0d0a 80 576f726c640d0a"
} > "$E2E_TMP/trace.txt"

start_sim "$E2E_TMP/zic" --boards 1 --script "$E2E_TMP/trace.txt"

start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $BUILD/console/hostcon --pcap trace.pcapng --log=console.log 300 0"
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "World"
for i in $(seq 100); do grep -q BISYNC "$E2E_TMP/vexil.ev" 2> /dev/null && break; sleep 0.05; done
grep -q "id 0001 Transmit Request (0)" "$E2E_TMP/vexil.ev" || fail "vexil.ev lacks the driver events"

# Killed, not ended: the file holds every packet written so far.
pid=$(pgrep -P "$(t list-panes -t e2e -F '#{pane_pid}')" -x hostcon)
kill -9 "$pid"

summary=$(tshark -r "$E2E_TMP/trace.pcapng" -T fields -E separator='|' \
  -e frame.interface_name -e _ws.col.Protocol -e _ws.col.Info 2> /dev/null | sed 's/ *$//')
expected="board 0 channel 1 HDLC LAPB|LAPB|U P, func=SABM
board 0 channel 1 HDLC LAPB|LAPB|U F, func=UA
board 0 channel 1 HDLC LAPB|X.25|Call req. VC:1
board 0 channel 2 HDLC LAPD|LAPD|TEI:64 U P, func=SABME |
board 0 BISYNC id 3|BISYNC|
board 0 channel 1 HDLC LAPB|X.25|Data VC:1 P(S):0 P(R):0
board 0 channel 1 UART|UART|
board 0 channel 1 mode 9|SCC|"
if [ "$summary" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$summary") >&2 || true
  fail "tshark's summary differs (expected < > got)"
fi

# The LAPD address fields, the cut frame's lengths, the board time and the
# event-log entry in the comments.
[ "$(tshark -r "$E2E_TMP/trace.pcapng" -Y lapd -T fields -e lapd.sapi -e lapd.tei 2> /dev/null)" = $'0\t64' ] ||
  fail "LAPD SAPI/TEI not decoded"
[ "$(tshark -r "$E2E_TMP/trace.pcapng" -Y 'frame.number == 6' -T fields -e frame.len -e frame.cap_len 2> /dev/null)" \
  = $'52\t44' ] || fail "the long frame's lengths"
comments=$(tshark -r "$E2E_TMP/trace.pcapng" -Y 'frame.number == 1' -T fields -e frame.comment 2> /dev/null)
case "$comments" in
  *"board time 00000100"*"time 00000100:"*"DRIVER"*"id 0001 Transmit Request (0)"*) ;;
  *) fail "comments of packet 1: $comments" ;;
esac

# The console log: stamped lines, the clear as its own line, stamps in order.
log="$E2E_TMP/console.log"
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\.[0-9]{3}Z board 0: Hello$' "$log" || fail "no Hello line in the log"
grep -A2 ': Hello$' "$log" | sed 's/^.* board 0: //' | head -3 | tr '\n' '|' | grep -qF -- "Hello|--- screen cleared ---|World|" ||
  fail "log lines around the clear: $(cat "$log")"
cut -d' ' -f1 "$log" | sort -c || fail "log stamps out of order"
if LC_ALL=C grep -q "$(printf '[\x80-\x8a]')" "$log"; then fail "control bytes in the log"; fi

# Ended by SIGTERM at the prompt: the unfinished prompt line is in the log
# and the terminal is given back.
t kill-server
start_sim "$E2E_TMP/zic2" --boards 1
start_pane "TERNA_ZIC=unix:$E2E_TMP/zic2 $BUILD/console/hostcon --log=term.log 300 0; stty -a > stty.out; echo rc=\$?"
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "VEXILbug>"
sleep 0.2
pid=$(pgrep -P "$(t list-panes -t e2e -F '#{pane_pid}')" -x hostcon)
kill -TERM "$pid"
for i in $(seq 100); do [ -s "$E2E_TMP/stty.out" ] && break; sleep 0.05; done
tail -1 "$E2E_TMP/term.log" | grep -qE ' board 0: VEXILbug>$' || fail "prompt line lost on SIGTERM: $(tail -2 "$E2E_TMP/term.log")"
grep -qw icanon "$E2E_TMP/stty.out" && grep -qw echo "$E2E_TMP/stty.out" || fail "terminal not restored after SIGTERM"
echo "hostcon pcap e2e: ok"
