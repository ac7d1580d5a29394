# The six programs answer -h/--help and --version in one style: a usage
# line naming the program, an Options section, lines within 79 columns,
# and the suite's one version.
source "$(dirname "$0")/lib.sh"
for p in hostwin/hostwin console/hostcon gdb/hostgdb download/srload download/binload sim/ternasim; do
  name=${p#*/}
  help=$("$BUILD/$p" --help) || fail "$name --help failed"
  [ "$("$BUILD/$p" -h)" = "$help" ] || fail "$name -h differs from --help"
  [ "${help%%$'\n'*}" != "${help%%$'\n'*#Usage: $name }" ] || fail "$name: first line is not its usage: ${help%%$'\n'*}"
  grep -q "^Options" <<< "$help" || fail "$name --help has no Options section"
  long=$(awk 'length > 79' <<< "$help")
  [ -z "$long" ] || fail "$name --help has lines over 79 columns: $long"
  [ "$("$BUILD/$p" --version)" = "$name (TERNA host suite) 1.0" ] || fail "$name --version: $("$BUILD/$p" --version)"
done
echo "help_style e2e: ok"
