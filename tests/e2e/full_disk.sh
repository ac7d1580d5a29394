# A full disk under hostcon: the board sends 600 frame events in three runs,
# the second while the disk is full. vexil.ev and vexil.err say how many
# entries are missing where they are, the user is told, and the --pcap
# trace stays readable to its end (tshark reads the 300 packets written,
# the first after the gap saying how many are missing before it). The disk
# is a small tmpfs of its own (root only: skipped otherwise).
source "$(dirname "$0")/lib.sh"
command -v tshark > /dev/null || { echo "tshark not installed (scripts/deps installs it)"; exit 77; }
disk="$E2E_TMP/disk"
mkdir -p "$disk"
mount -t tmpfs -o size=1m tmpfs "$disk" 2> /dev/null || { echo "cannot mount a tmpfs here"; exit 77; }
trap 'e2e_cleanup_disk' EXIT
e2e_cleanup_disk() {
  t kill-server 2> /dev/null || true
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2> /dev/null || true; done
  sleep 0.2
  umount "$disk" 2> /dev/null || umount -l "$disk" 2> /dev/null || true
  e2e_cleanup
}

python3 "$(dirname "$0")/hostile_board.py" phases "$disk" > "$E2E_TMP/board.out" 2>&1 &
E2E_PIDS+=($!)
for i in $(seq 100); do [ -s "$E2E_TMP/board.out" ] && break; sleep 0.05; done
PTY=$(head -1 "$E2E_TMP/board.out")
says() {
  for i in $(seq 600); do grep -qxF "$1" "$E2E_TMP/board.out" && return 0; sleep 0.05; done
  fail "the board never said: $1"
}

start_pane "TERNA_COM1=$PTY sh -c 'cd $disk && $BUILD/console/hostcon --pcap trace.pcapng COM1; echo rc=\$?'"
wait_for "Exit host program        (cntrl-X)" 30
keys Enter
says "host here"
touch "$disk/go1"
says "phase 1 sent"
# Fill the disk to the last block.
dd if=/dev/zero of="$disk/filler" bs=4k 2> /dev/null || true
dd if=/dev/zero of="$disk/filler2" bs=512 2> /dev/null || true
touch "$disk/go2" 2> /dev/null || { rm -f "$disk/filler2"; touch "$disk/go2"; dd if=/dev/zero of="$disk/filler2" bs=512 seek=1 2> /dev/null || true; }
says "phase 2 sent"
wait_for "vexil.ev cannot be written (No space left on device)" 20
rm -f "$disk/filler" "$disk/filler2"
touch "$disk/go3"
says "phase 3 sent"
keys C-x
wait_for "rc=0" 30

ev="$disk/vexil.ev"
[ "$(grep -c 'Transmit Request' "$ev")" -ge 300 ] || fail "vexil.ev lost entries written with room: $(grep -c 'Transmit Request' "$ev")"
missing=$(grep -E '^\*\*\* [0-9]+ entries missing here: vexil.ev could not be written \(No space left on device\) \*\*\*$' "$ev") ||
  fail "no missing-entries line in vexil.ev"
n=$(echo "$missing" | awk '{print $2}')
[ $(( n + $(grep -c 'Transmit Request' "$ev") )) -eq 600 ] || fail "missing $n + kept do not make 600"
grep -qE '^\*\*\* [0-9]+ (entry|entries) missing here: vexil.err could not be written' "$disk/vexil.err" ||
  fail "vexil.err does not say what it lost: $(cat "$disk/vexil.err")"

# The trace: whole to its end, every packet either there or counted.
packets=$(tshark -r "$disk/trace.pcapng" -T fields -e frame.number 2> "$E2E_TMP/tshark.err" | wc -l)
grep -v 'Running as user' "$E2E_TMP/tshark.err" | grep -q . && fail "tshark: $(cat "$E2E_TMP/tshark.err")"
gap=$(tshark -r "$disk/trace.pcapng" -Y 'frame.comment contains "missing before this one"' -T fields -e frame.comment 2> /dev/null)
lost=$(echo "$gap" | grep -oE '[0-9]+ packets missing before this one' | awk '{print $1}')
[ -n "$lost" ] || fail "no packet says how many are missing"
[ $(( packets + lost )) -eq 600 ] || fail "trace: $packets packets + $lost missing do not make 600"
[ "$packets" -ge 300 ] || fail "trace lost packets written with room: $packets"
echo "full disk e2e: ok ($n events and $lost packets missing, $packets packets read)"
