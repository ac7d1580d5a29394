# One command line for all five programs: an unknown option or one without
# its value is refused in one form with exit status 1, "--" ends the
# options, and every line a program writes on standard error starts with
# its name (or continues the line before it, indented).
source "$(dirname "$0")/lib.sh"
cd "$E2E_TMP"
start_sim "$E2E_TMP/zic"
export TERNA_ZIC="unix:$E2E_TMP/zic"
printf 'S1130000000102030405060708090A0B0C0D0E0F74\nS9030000FC\n' > ./-x.s19
while IFS='|' read -r prog args want text; do
  name=${prog#*/}
  rc=0
  # shellcheck disable=SC2086
  "$BUILD/$prog" $args < /dev/null > out 2> err || rc=$?
  [ "$rc" = "$want" ] || fail "$name $args exited $rc, not $want: $(cat err)"
  grep -qF -- "$text" err || fail "$name $args said: $(cat err)"
  bad=$(grep -v -e "^$name: " -e '^[[:space:]]' -e '^$' err || true)
  [ -z "$bad" ] || fail "$name $args: a line on stderr without the program's name: $bad"
done << 'CASES'
hostwin/hostwin|--frobnicate 300 0|1|hostwin: unknown option --frobnicate (hostwin --help lists the options)
console/hostcon|-z 300 0|1|hostcon: unknown option -z (hostcon --help lists the options)
download/srload|-z -x.s19 300|1|srload: unknown option -z (srload --help lists the options)
download/binload|--frobnicate f 300|1|binload: unknown option --frobnicate (binload --help lists the options)
sim/ternasim|--frobnicate|1|ternasim: unknown option --frobnicate (ternasim --help lists the options)
hostwin/hostwin|300 0 --pcap|1|hostwin: --pcap needs a file name
console/hostcon|--log= 300 0|1|hostcon: --log needs a file name
console/hostcon|--files-root|1|hostcon: --files-root needs a folder
download/srload|f 300 --timeout|1|srload: --timeout needs a number of seconds
sim/ternasim|--dump|1|ternasim: --dump needs a value
hostwin/hostwin|-- -M|2|hostwin: Warning: bad parameter (-M). Ignored
console/hostcon|-- --log x|2|hostcon: Warning: bad parameter (--log). Ignored
download/srload|-v -- -x.s19 300|0|srload: 16 bytes, 1 block,
sim/ternasim|--card zic2 -- stray|1|ternasim: unexpected argument stray (ternasim --help lists the options)
download/binload|f 30x|1|binload: Bad target address: 30x
CASES
echo "command_line e2e: ok"
