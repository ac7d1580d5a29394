# The install rules and the Debian package: cmake --install into a DESTDIR
# gives the six programs, their man pages and the completion; the installed
# hostcon answers --version; a man page renders; the .deb holds the same,
# with copyright, changelog and compressed man pages, and lintian passes it.
source "$(dirname "$0")/lib.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
DEST="$E2E_TMP/dest"
DESTDIR=$DEST cmake --install "$BUILD" --prefix /usr > "$E2E_TMP/install.log" || { cat "$E2E_TMP/install.log"; fail "install"; }
for f in bin/hostwin bin/hostcon bin/hostgdb bin/srload bin/binload bin/ternasim \
         share/bash-completion/completions/srload share/doc/terna-host/README.md; do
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
# files after --pcap and --log (also as --pcap= split off or kept in one
# word), folders after --files-root.
mkdir -p "$E2E_TMP/comp/dir" && touch "$E2E_TMP/comp/cap.pcapng"
words=$(cd "$E2E_TMP/comp" && bash -c 'source "$1"
  c() { COMP_WORDS=("${@:2}"); COMP_CWORD=$(($# - 2)); COMPREPLY=(); $1; echo "${COMPREPLY[*]}"; }
  c _terna_hosts hostwin 300 ""
  c _terna_download srload --t
  c _terna_hosts hostcon --log ca
  c _terna_hosts hostwin --pcap = ""
  c _terna_hosts hostcon --pcap=ca
  c _terna_hosts hostcon --files-root ""
  c _terna_hosts hostcon -
  c _terna_hosts hostgdb --l
  c _terna_sim ternasim --t' _ "$DEST/usr/share/bash-completion/completions/hostwin") || fail "completion file"
want="0 1 2 3 4 5 6 7 300 COM1 COM2 COM3 COM4
--timeout
cap.pcapng
dir cap.pcapng
--pcap=cap.pcapng
dir
--pcap --files-root -h --help --version -- --log --batch --timeout
--listen
--tcp --text"
[ "$words" = "$want" ] || fail "completion offers:
$words
instead of:
$want"
# The Debian package (make package): its files, its control fields, and
# lintian without errors and without missing hardening, where lintian is.
if command -v dpkg-deb > /dev/null && command -v dpkg-shlibdeps > /dev/null; then
  deb=$("$SRC/scripts/make-deb" "$BUILD" "$E2E_TMP/pkg") || fail "make-deb"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort > "$E2E_TMP/deb.list"
  {
    for p in binload hostcon hostgdb hostwin srload ternasim; do
      echo "./usr/bin/$p"
      echo "./usr/share/bash-completion/completions/$p"
      if command -v scdoc > /dev/null; then echo "./usr/share/man/man1/$p.1.gz"; fi
    done
    echo ./usr/share/doc/terna-host/README.md.gz
    echo ./usr/share/doc/terna-host/changelog.gz
    echo ./usr/share/doc/terna-host/copyright
  } | sort > "$E2E_TMP/deb.want"
  diff "$E2E_TMP/deb.want" "$E2E_TMP/deb.list" >&2 || fail "the package's files differ (want < > got)"
  [ "$(dpkg-deb -f "$deb" Package)" = terna-host ] || fail "package name"
  dpkg-deb -f "$deb" Depends | grep -q "libc6" || fail "no shared-library dependencies: $(dpkg-deb -f "$deb" Depends)"
  ! dpkg-deb -f "$deb" Maintainer | grep -q "@localhost" || fail "maintainer on localhost"
  if command -v lintian > /dev/null; then
    lintian -I "$deb" > "$E2E_TMP/lintian.out" 2>&1 || true
    grep -v "running with root privileges" "$E2E_TMP/lintian.out" | grep -E "^E:|hardening-no-" &&
      fail "lintian: $(cat "$E2E_TMP/lintian.out")"
  else
    echo "lintian not installed (scripts/deps installs it): the package is not checked"
  fi
fi
echo "install e2e: ok"
