# Several programs on one ternasim: a hostcon on board 0, another on board
# 1, a third refused on board 0, and srload loading 1 MiB into board 0
# while the first hostcon runs. The board's memory equals the file, the
# host showed the load, and both hosts answer afterwards.
source "$(dirname "$0")/lib.sh"
command -v srec_cat > /dev/null || { echo "srec_cat not installed: skipped"; exit 77; }
start_sim "$E2E_TMP/zic" --boards 2 --ram 4 --dump "$E2E_TMP/mem"
export TERNA_ZIC=unix:$E2E_TMP/zic
HOSTCON="$BUILD/console/hostcon"
head -c 1048576 /dev/urandom > "$E2E_TMP/image.bin"
# The longest S3 records (514 characters) and a count record, as srec_cat writes them.
srec_cat "$E2E_TMP/image.bin" -binary -offset 0x100000 -o "$E2E_TMP/image.s37" -motorola -obs=250 \
  || fail "srec_cat"

pane_text() { t capture-pane -p -t "$1"; }
wait_in() {
  local pane=$1 text=$2 i
  for ((i = 0; i < 200; i++)); do
    pane_text "$pane" | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  echo "---- $pane ----" >&2
  pane_text "$pane" >&2
  fail "$pane never showed: $text"
}

# Each host keeps its logs in a folder of its own.
mkdir "$E2E_TMP/b1" "$E2E_TMP/third"
start_pane "$HOSTCON" 300 0
t new-session -d -s b1 -x 80 -y 25 -c "$E2E_TMP/b1" "env TERM=xterm-256color $HOSTCON 300 1; sleep 30"
for pane in e2e b1; do
  wait_in $pane "Exit host program        (cntrl-X)"
  t send-keys -t $pane Enter
  wait_in $pane "VEXILbug>"
done

# One host per board: a second one on board 0 is refused and says by whom.
rc=0
(cd "$E2E_TMP/third" && "$HOSTCON" 300 0 < /dev/null > "$E2E_TMP/third.out" 2>&1) || rc=$?
[ "$rc" = 1 ] || { cat "$E2E_TMP/third.out"; fail "a second host on board 0 exited $rc"; }
grep -qE "board 0 is in use by another program \(pid [0-9]+\)" "$E2E_TMP/third.out" \
  || { cat "$E2E_TMP/third.out"; fail "no reason for the refusal"; }

# The load, while the host on board 0 answers its polls and is typed at.
"$BUILD/download/srload" "$E2E_TMP/image.s37" 300 > "$E2E_TMP/srload.out" 2>&1 &
LOAD_PID=$!
E2E_PIDS+=($LOAD_PID)
wait_in e2e "Board 0 busy: program $LOAD_PID is loading it"
keys -l "md 0:1"
keys Enter
rc=0
wait "$LOAD_PID" || rc=$?
[ "$rc" = 0 ] || { cat "$E2E_TMP/srload.out"; fail "srload exited $rc"; }
wait_in e2e "Board 0: the load has ended"

# Both hosts answer afterwards, and board 0's monitor shows the loaded bytes.
keys -l "md 100000:2"
keys Enter
want=$(od -An -tx1 -N4 "$E2E_TMP/image.bin" | tr -d ' \n' | tr a-f A-F)
wait_in e2e "00100000  ${want:0:4} ${want:4:4}"
t send-keys -t b1 -l "md 0:1"
t send-keys -t b1 Enter
wait_in b1 "00000000  "
keys C-x
t send-keys -t b1 C-x

stop_sim
cmp <(dd if="$E2E_TMP/mem.300.0" bs=4096 skip=256 count=256 2> /dev/null) "$E2E_TMP/image.bin" \
  || fail "board 0's memory differs from the file"
echo "card_shared e2e: ok"
