#!/usr/bin/env bash
# hostgdb against its peers and limits, in one run on one ternasim:
#  1. gdb's load of a 1 MiB section against srload of the same bytes (as
#     S-records): the ratio of their rates (aim: at least 0.5);
#  2. the round trip of gdb's stepi, p50 and p99 over 200 steps, against
#     the 30 ms asked for at p50;
#  3. a bt of 5 frames below main, gdb's register, frame and memory caches
#     flushed first, in stepi round trips.
source "$(dirname "$0")/../lib.sh" "${1:-build}"
command -v gdb-multiarch > /dev/null || { echo "bench gdb: gdb-multiarch missing"; exit 0; }
command -v m68k-linux-gnu-gcc > /dev/null || { echo "bench gdb: m68k-linux-gnu-gcc missing"; exit 0; }
SRC=$(cd "$(dirname "$0")/../../tests/gdb/program" && pwd)
HOSTGDB="$BUILD/gdb/hostgdb"
m68k-linux-gnu-gcc -m68020 -g -O0 -ffreestanding -nostdlib -static -fno-pic -Wl,-Ttext=0x2000 \
  -Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wa,--noexecstack -o "$TMP/prog.elf" "$SRC/crt0.S" "$SRC/prog.c"
head -c 1048576 /dev/urandom > "$TMP/big.bin"
m68k-linux-gnu-objcopy -I binary -O elf32-m68k -B m68k --change-addresses 0x200000 \
  --set-section-flags .data=alloc,load,contents "$TMP/big.bin" "$TMP/big.elf"
srec_cat "$TMP/big.bin" -binary -offset 0x200000 -o "$TMP/big.srec"
"$SIM" --card "$TMP/card.sock" --ram 4 > /dev/null 2>&1 &
PIDS+=($!)
for i in $(seq 100); do [ -S "$TMP/card.sock" ] && break; sleep 0.05; done
export TERNA_ZIC="unix:$TMP/card.sock"
cd "$TMP"

now() { date +%s.%N; }
t0=$(now)
"$BUILD/download/srload" big.srec 300 > /dev/null
t1=$(now)
srload_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')

cat > bench.gdb << GDB
set pagination off
set confirm off
target remote | $HOSTGDB --stdio 300 0
python
import time
def timed(cmd):
    t = time.time()
    gdb.execute(cmd, to_string=True)
    return time.time() - t
print("load_s %.4f" % timed("load $TMP/big.elf"))
gdb.execute("file $TMP/prog.elf")
gdb.execute("load")
gdb.execute("break main")
gdb.execute("continue", to_string=True)
steps = sorted(timed("stepi") for _ in range(200))
print("stepi_p50_ms %.2f" % (steps[len(steps) // 2] * 1000))
print("stepi_p99_ms %.2f" % (steps[int(len(steps) * 0.99)] * 1000))
gdb.execute("delete")
gdb.execute("break level5")
gdb.execute("continue", to_string=True)
bts = []
for _ in range(20):
    gdb.execute("maintenance flush register-cache", to_string=True)
    gdb.execute("maintenance flush dcache", to_string=True)
    bts.append(timed("bt"))
bts.sort()
print("bt_ms %.2f" % (bts[len(bts) // 2] * 1000))
print("frames %d" % gdb.execute("bt", to_string=True).count("\n#"))
end
GDB
gdb-multiarch -batch -nx -x bench.gdb > session.out 2>&1 || true
grep -E "^(load_s|stepi_p50_ms|stepi_p99_ms|bt_ms|frames) " session.out > figures || true
[ -n "${BENCH_GDB_SHOW:-}" ] && cat session.out
get() { awk -v k="$1" '$1 == k { print $2 }' figures; }
[ -n "$(get load_s)" ] || { echo "bench gdb: the gdb session gave no figures"; cat figures; exit 1; }
awk -v s="$srload_s" -v g="$(get load_s)" -v p50="$(get stepi_p50_ms)" -v p99="$(get stepi_p99_ms)" \
    -v bt="$(get bt_ms)" -v fr="$(get frames)" 'BEGIN {
  printf "load 1 MiB: gdb %.3f s, srload %.3f s: gdb/srload rate %.2f (aim >= 0.5)\n", g, s, s / g
  printf "stepi round trip: p50 %.2f ms (%.2f of the 30 ms limit), p99 %.2f ms\n", p50, p50 / 30, p99
  printf "bt of %d frames, caches flushed: %.2f ms (%.1f stepi p50)\n", fr + 1, bt, bt / p50
}'
