# hostwin -S on a board of a running ternasim: the LAPB link record shown
# with the fields of its descriptor, a field edited and written, then read
# back from the board; a bit group changed through the flags window; a zoom
# whose counters move, stopped with "stop"; a scan of the Tx pool by frame
# numbers; the record-displays file holding what was shown; F2 during a zoom
# leaves the software cleanly.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
"$BUILD/sim/ternasim" --card "$E2E_TMP/zic" --boards 1 > "$E2E_TMP/sim.out" 2>&1 & E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done

start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $HOSTWIN -S 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"
gone() {  # gone TEXT: until the pane no longer shows TEXT
  for i in $(seq 60); do screen_text | grep -qF -- "$1" || return 0; sleep 0.05; done
  fail "still shown: $1"
}
# read_link N: the LAPB menu's "2 Read/write link" for link N.
read_link() {
  keys 2
  wait_for "link number (0) [0-7] :"
  keys "$1" Enter
  wait_for "instance id: $1"
}

keys F8
wait_for " VEXIL menu   Version 0.3 "
gone "PLEASE WAIT"
# Record displays on, into rd.txt.
keys 0
wait_for "ENTER HISTORY FILE NAME:"
keys -l rd.txt
keys Enter
wait_for "0 Record displays +   "

keys F10 Left Enter
wait_for " OPEN MENU "
keys B
wait_for " LAPB menu "

# The link record: every field of its descriptor, groups and names.
read_link 2
for text in "LAPB LINK" "flags " "CNF " "upper " "FRMR " "state " "i tail " " quit  read  write"; do
  screen_text | grep -qF -- "$text" || fail "no $text in the form"
done
# Ins edits the first field: a new id, written, read again after the form is gone.
keys IC
keys -l 77
keys Enter
wait_for "id  0077"
keys w
sleep 0.5
keys q
gone "instance id: 2"
read_link 2
wait_for "id  0077"

# The flags window of "flags" (right button): CNF set, done, written.
click_right() { keys -l $'\e[<2;'"$1;$2M"; keys -l $'\e[<2;'"$1;$2m"; }
row=$(screen_text | grep -n "^║flags " | cut -d: -f1)
[ -n "$row" ] || fail "flags field not found"
click_right 3 "$row"
wait_for " flags  flags "
wait_for "Link configured"
keys IC
keys -l 1
keys Enter
keys d
gone " flags  flags "
screen_text | grep -qF "CNF 1" || fail "group not changed in the form"
keys w
sleep 0.5
keys q
gone "instance id: 2"
read_link 2
wait_for "CNF 1"
keys q
gone "instance id: 2"

# Zoom on the link statistics: counters move until "stop".
keys h
wait_for "link number (0) [0-7] :"
keys Enter
wait_for "LAPB LINK Statistics"
wait_for " stop "
first=$(screen_text | grep -o "rx FRMR [0-9a-f]*")
sleep 0.8
second=$(screen_text | grep -o "rx FRMR [0-9a-f]*")
[ "$first" != "$second" ] || fail "zoom did not refresh: $first"
keys s
gone "LAPB LINK Statistics"

# Scan of the Tx pool: the next frame by its number.
keys e
wait_for "frame number 0"
wait_for " quit  scan  write"
keys s
wait_for "enter 'n' (dec) to advance n frames : (1)"
keys Enter
wait_for "frame number 1"
keys q
gone "frame number"

# The displays file: the records shown, in text.
grep -qF "read structure: LAPB LINK" "$E2E_TMP/rd.txt" || fail "no link record in rd.txt"
grep -qP "^\tid  \t 0077$" "$E2E_TMP/rd.txt" || fail "no written id in rd.txt"
grep -qF "read structure: LAPB LINK Statistics" "$E2E_TMP/rd.txt" || fail "no zoom in rd.txt"

# F2 in the middle of a zoom: the zoom stops, the software ends.
keys h
wait_for "link number (0) [0-7] :"
keys Enter
wait_for "LAPB LINK Statistics"
sleep 0.3
keys F2
wait_for " F1-GO F2-TRACE"
wait_for "> 470sw"
keys F5
wait_for "AFTER-HOSTWIN rc=0"
echo "hostwin_structs e2e: ok"
