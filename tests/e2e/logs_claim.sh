# The logs of a folder: a start that is refused (no terminal, a trace or
# console log that cannot be opened, a terminal that cannot place the
# cursor) leaves vexil.err and vexil.ev as they were; a second host in a
# folder whose logs a running host holds (hostwin, hostcon, hostgdb) says
# which process holds them and ends, and the first host's logs stay whole;
# once that host has ended the logs are a new host's.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
HOSTCON="$BUILD/console/hostcon"
cd "$E2E_TMP"
export TERNA_ZIC=sim TERM=xterm-256color
seed() { echo "earlier errors" > vexil.err; echo "earlier events" > vexil.ev; }
kept() { [ "$(cat vexil.err)" = "earlier errors" ] && [ "$(cat vexil.ev)" = "earlier events" ]; }
# With a terminal (script gives the command a pty) unless the case says no.
while IFS='|' read -r tty cmd text; do
  seed
  rc=0
  if [ "$tty" = yes ]; then
    script -qec "$cmd" /dev/null < /dev/null > out 2>&1 || rc=$?
  else
    bash -c "$cmd" < /dev/null > out 2>&1 || rc=$?
  fi
  [ "$rc" = 1 ] || fail "$cmd exited $rc: $(cat out)"
  grep -qF -- "$text" out || fail "$cmd said: $(cat out)"
  kept || fail "$cmd touched the logs: $(cat vexil.err vexil.ev)"
done << CASES
no|$HOSTWIN 300 0|hostwin: The screen needs a terminal
no|$HOSTCON 300 0|hostcon: The screen needs a terminal
yes|TERM=dumb $HOSTCON 300 0|cannot place the cursor
yes|TERM=no-such-terminal $HOSTWIN 300 0|Unknown terminal type "no-such-terminal"
yes|$HOSTWIN --pcap /nonexistent/x.pcapng 300 0|can't open trace file /nonexistent/x.pcapng
yes|$HOSTCON --log /nonexistent/x.log 300 0|can't open console log /nonexistent/x.log
CASES

# A host runs here; its warning is the first line of its vexil.err.
start_pane TERNA_ZIC=sim "$HOSTCON" 300 0 bogus
wait_for "Exit host program        (cntrl-X)"
first=$(cat vexil.err)
[ "$first" = "Warning: bad parameter (bogus). Ignored" ] || fail "first host's vexil.err: $first"
for second in "$HOSTWIN" "$HOSTCON" "$BUILD/gdb/hostgdb"; do
  rc=0
  timeout 10 script -qec "$second 300 0" /dev/null < /dev/null > out 2>&1 || rc=$?
  [ "$rc" = 1 ] || fail "second host $second exited $rc: $(cat out)"
  grep -qE "^${second##*/}: vexil.err in this folder belongs to process [0-9]+ \(hostcon\)" out ||
    fail "second host said: $(cat out)"
done
[ "$(cat vexil.err)" = "$first" ] || fail "the first host's vexil.err changed: $(od -c vexil.err | head)"
# The first host still logs where it was: no hole of NUL bytes in front.
keys C-x
for i in $(seq 100); do pgrep -f "^$HOSTCON 300 0 bogus" > /dev/null || break; sleep 0.05; done
! grep -qP '\x00' vexil.err || fail "NUL bytes in vexil.err"
# Free again: the next host empties the logs and starts.
rc=0
script -qec "timeout 2 $HOSTCON 300 0" /dev/null < /dev/null > out 2>&1 || rc=$?
[ "$rc" = 124 ] || fail "host after the first one ended exited $rc: $(cat out)"
[ ! -s vexil.err ] || fail "vexil.err not emptied by the next host: $(cat vexil.err)"
echo "logs_claim e2e: ok"
