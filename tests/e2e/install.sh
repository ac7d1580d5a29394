# The install rules and the Debian package: cmake --install into a DESTDIR
# gives the six programs, their man pages and the completion; the installed
# hostcon answers --version; a man page renders; the .deb holds the same.
source "$(dirname "$0")/lib.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
DEST="$E2E_TMP/dest"
DESTDIR=$DEST cmake --install "$BUILD" --prefix /usr > "$E2E_TMP/install.log" || { cat "$E2E_TMP/install.log"; fail "install"; }
for f in bin/hostwin bin/hostcon bin/hostgdb bin/srload bin/binload bin/ternasim \
         share/bash-completion/completions/srload share/doc/terna_host/README.md; do
  [ -e "$DEST/usr/$f" ] || fail "not installed: /usr/$f"
done
[ "$("$DEST/usr/bin/hostcon" --version)" = "hostcon (TERNA host suite) 1.0" ] || fail "installed hostcon --version"
if command -v scdoc > /dev/null; then
  for p in hostwin hostcon hostgdb srload binload ternasim; do
    [ -f "$DEST/usr/share/man/man1/$p.1" ] || fail "no man page for $p"
  done
  MANWIDTH=80 man -l "$DEST/usr/share/man/man1/srload.1" 2> /dev/null | grep -q -- "--timeout SEC" || fail "srload(1) does not render"
fi
# The completion: ZEB numbers after a card address, every option after -,
# files after --pcap and --log (also as --pcap=), folders after --files-root.
mkdir -p "$E2E_TMP/comp/dir" && touch "$E2E_TMP/comp/cap.pcapng"
words=$(cd "$E2E_TMP/comp" && bash -c 'source "$1"
  c() { COMP_WORDS=("${@:2}"); COMP_CWORD=$(($# - 2)); COMPREPLY=(); $1; echo "${COMPREPLY[*]}"; }
  c _terna_hosts hostwin 300 ""
  c _terna_download srload --t
  c _terna_hosts hostcon --log ca
  c _terna_hosts hostwin --pcap = ""
  c _terna_hosts hostcon --files-root ""
  c _terna_hosts hostcon -
  c _terna_hosts hostgdb --l
  c _terna_sim ternasim --t' _ "$DEST/usr/share/bash-completion/completions/hostwin") || fail "completion file"
want="0 1 2 3 4 5 6 7 300 COM1 COM2 COM3 COM4
--timeout
cap.pcapng
dir cap.pcapng
dir
--pcap --files-root -h --help --version -- --log
--listen
--tcp --text"
[ "$words" = "$want" ] || fail "completion offers:
$words
instead of:
$want"
if command -v cpack > /dev/null && command -v dpkg-deb > /dev/null; then
  (cd "$BUILD" && cpack -G DEB -B "$E2E_TMP/pkg" > "$E2E_TMP/cpack.log" 2>&1) || { cat "$E2E_TMP/cpack.log"; fail "cpack"; }
  deb=$(ls "$E2E_TMP"/pkg/*.deb)
  dpkg-deb -c "$deb" > "$E2E_TMP/deb.list"
  for f in ./usr/bin/hostwin ./usr/bin/srload ./usr/bin/ternasim ./usr/share/bash-completion/completions/hostcon; do
    grep -q " $f\$" "$E2E_TMP/deb.list" || { cat "$E2E_TMP/deb.list"; fail "not in the package: $f"; }
  done
  dpkg-deb -f "$deb" Package | grep -qx terna-host || fail "package name"
fi
echo "install e2e: ok"
