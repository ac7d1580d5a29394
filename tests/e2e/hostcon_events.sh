# hostcon on a ternasim board that sends one trace message of each kind:
# vexil.ev, vexil.err and the file the board opened are compared whole while
# hostcon still runs (each entry is on disk as soon as it is decoded), and
# the unknown-source line shows on the console.
source "$(dirname "$0")/lib.sh"
cat > "$E2E_TMP/events.script" <<'SCRIPT'
# FT opens ft.txt for writing (handle 1)
7005 0001 06 86 0040 07 00 00000000 a5a5a5a5 0007 66742e74787400
# interrupt controller: bits 0, 9, 12
after 3005: 0002 0000 05 80 0000 07 00 00000000 a5a5a5a5 0012 000000000000000000000000000012010000
# serial channel 3 in DDCMP mode: bits 0 and 5
0002 0003 05 80 0000 07 00 00000000 a5a5a5a5 0012 020000000001000000000000000000210000
# DMA transfer
0004 1234 05 80 0000 07 00 00000000 a5a5a5a5 000c 1234567800000000ffffffff
# fatal error
0001 1234 05 80 0000 07 00 00000000 a5a5a5a5 006b 6c6170622e6300000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000007bdeadbeef000012ab627566666572202578206c6f737400
# driver Rx error, mode 0, two data bytes
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0014 00000003800800060001a2f00000000000027e01
# driver Tx error in UART mode: a bit without meaning
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0012 000100028005000200000002deadbeef0000
# BISYNC event by number
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0012 410000011234000080000001ffffffff0000
# LAPB garbage indication to its management entity
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0012 01810001800800150002c410000000000000
# LAPD error kind past its table
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0012 11910000800a001500000000000000000000
# X.25 call confirmation without response, to an unnamed module
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0012 020500428005000800000000000000000000
# X.25 restart with cause and diagnostic
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0017 02820001800e0000000000070000000000050001023344
# FT receive error at the end of the file (err_info 0xFFFF)
0003 1234 05 80 0000 07 00 0000ffff a5a5a5a5 0012 0686004200020005fedcba98000100070003
# FT marker into the file of handle 1
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0012 068600000003000500000000000000010000
# a trace from module 7: the unknown-source line on the console
0003 1234 05 80 0000 07 00 00000000 a5a5a5a5 0012 070000008001000000000000000000000000
SCRIPT
start_sim "$E2E_TMP/zic" --boards 1 --script "$E2E_TMP/events.script"
start_pane TERNA_ZIC=unix:$E2E_TMP/zic "$BUILD/console/hostcon" 300 0
wait_for "Exit host program        (cntrl-X)"
keys Enter
wait_for "ERROR in file event line 82: SYS_MNG: TRACE_EV from unknown source 7"

printf '%s\n' \
  'INTERRUPT: ?undef?' 'INTERRUPT: timer0' 'INTERRUPT: dmaerr' \
  'SCC 3 INTR: DDCMP rxbd' 'SCC 3 INTR: DDCMP ^IDLE' \
  'DMA transfer: source = 12345678, dest = 0, count = ffffffff' \
  $'time 0001a2f0:\tDRIVER\t\tid 0003 Rx error (0)' ' Error Status: 6 (CRC error, Overrun)' ' -> Data: 7e 01 ' \
  $'time 00000002:\tDRIVER\t\tid 0002 Tx error (deadbeef)' ' Error Status: 2 (????)' \
  $'time 80000001 BISYNC\t\tid 0001 1234 (ffffffff)' \
  'time 0002c410 LAPB --> LAPB mng id 0001 MDL_ERR_IND   (GARBAGE_IND  )' \
  'time 00000000 LAPD --> LAPD mng id 0000 MDL_ERR_IND    (stat 00000015)' \
  'time 00000000 X25 --> 00000005 id 0042 N_CALL_CNF    (NO_RSP       )' \
  'time 00000007 X25 --> X25 mng  id 0001 X25_MN_RESTART_IND ' 'Cause = 33' 'Diagnostic = 44' \
  'time fedcba98 FT   --> MNG      id 0042 FT Rx error   (on error     )loop 3 seq 7 at EOF' > "$E2E_TMP/want.ev"
printf 'time deadbeef ERROR in file lapb.c line 123:\n              buffer 12ab lost\n' > "$E2E_TMP/want.err"
printf '\n\n# RX error 0005\n\n' > "$E2E_TMP/want.ft"
for f in ev err; do
  diff "$E2E_TMP/want.$f" "$E2E_TMP/vexil.$f" || fail "vexil.$f differs"
done
diff "$E2E_TMP/want.ft" "$E2E_TMP/ft.txt" || fail "the marker in ft.txt differs"
keys C-x
echo "hostcon events e2e: ok"
