# hostwin -S on a board of a running ternasim: a dialogue recorded from the
# HISTORY menu (the LAPB menu opened, link 3 read, its id written), then
# executed in a fresh hostwin, plainly and step by step, and played by
# itself as VEXILsw.hst when the software starts: each time the same record
# comes back holding the written value.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"
"$BUILD/sim/ternasim" --card "$E2E_TMP/zic" --boards 1 > "$E2E_TMP/sim.out" 2>&1 & E2E_PIDS+=($!)
for i in $(seq 100); do [ -S "$E2E_TMP/zic" ] && break; sleep 0.05; done

gone() {
  for i in $(seq 60); do screen_text | grep -qF -- "$1" || return 0; sleep 0.05; done
  fail "still shown: $1"
}
# A fresh hostwin on the protocol-software screen.
fresh() {
  t kill-server 2>/dev/null || true
  for i in $(seq 50); do [ -S "$TMUX_SOCK" ] || break; sleep 0.02; done
  start_pane "TERNA_ZIC=unix:$E2E_TMP/zic $HOSTWIN -S 300 0; echo AFTER-HOSTWIN rc=\$?"
  wait_for " VEXILBUG: READY"
  keys F8
  wait_for " F2-EXIT-470SW F5-QUIT F10-MENU"
}
# The HISTORY popup from the bar (its default entry: STOP RECORD).
history_menu() {
  keys F10
  wait_for "  MENUS    HISTORY   CONTROL"
  keys H
  wait_for " RECORD TO HISTORY FILE "
}
leave() {
  keys F2
  wait_for " F1-GO F2-TRACE"
  keys F5
  wait_for "AFTER-HOSTWIN rc=0"
}
# The record the dialogue ends with: link 3, its id as written.
check_record() {
  wait_for "instance id: 3"
  wait_for "id  0055"
}

fresh
wait_for " VEXIL menu   Version 0.3 "
gone "PLEASE WAIT"
history_menu
keys R
wait_for "ENTER HISTORY FILE NAME:"
keys -l dlg.hst
keys Enter
gone "ENTER HISTORY FILE NAME:"
keys F10 Left Enter
wait_for " OPEN MENU "
keys B
wait_for " LAPB menu "
keys 2
wait_for "link number (0) [0-7] :"
keys 3 Enter
wait_for "instance id: 3"
keys IC
keys -l 55
keys Enter
wait_for "id  0055"
keys w
sleep 0.5
history_menu
keys S  # STOP RECORD
gone " RECORD TO HISTORY FILE "
leave
# The value is recorded as the board gets it (checked and normalised).
for line in "M  2 2" "R  3" "W  84" "C" "S  84 1 0055"; do
  grep -qxF -- "$line" "$E2E_TMP/dlg.hst" || { cat "$E2E_TMP/dlg.hst" >&2; fail "no line $line"; }
done

# Executed in a fresh hostwin (the software starts afresh on the board).
fresh
wait_for " VEXIL menu   Version 0.3 "
gone "PLEASE WAIT"
history_menu
keys E
wait_for "ENTER HISTORY FILE NAME:"
keys -l dlg.hst
keys Enter
wait_for "history execution finished"
keys Space
check_record
leave

# Step by step: the first action confirmed, then all the rest.
fresh
wait_for " VEXIL menu   Version 0.3 "
gone "PLEASE WAIT"
history_menu
keys Down Down Enter  # SLOW EXECUTE HISTORY FILE
wait_for "ENTER HISTORY FILE NAME:"
keys -l dlg.hst
keys Enter
wait_for "ACTION:  M  2 2"
wait_for "4-EXECUTE ALL"
keys Enter
wait_for "ACTION:  R  3"
keys 4 Enter
wait_for "history execution finished"
keys Space
check_record
leave

# Played by itself when the software starts with 470sw (F8).
cp "$E2E_TMP/dlg.hst" "$E2E_TMP/VEXILsw.hst"
fresh
wait_for "history execution finished"
keys Space
check_record
leave
echo "hostwin_dialogue e2e: ok"
