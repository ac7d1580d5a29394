/* A compute-bound program for the board and for the host: table-driven
   CRC, pseudo-random fill, insertion sort, divisions and shifts. The same
   source runs natively in the tests (the host's own CPU is the oracle) and
   on the simulated board, where it leaves its result in D2 and returns to
   the monitor through TRAP #15. */
typedef unsigned int u32;

static u32 crc_table[256];
static u32 buf[512];

static void crc_init(void) {
  for (u32 i = 0; i < 256; i++) {
    u32 c = i;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[i] = c;
  }
}

static u32 crc(const u32* p, int n, u32 c) {
  c = ~c;
  for (int i = 0; i < n; i++)
    for (int b = 24; b >= 0; b -= 8) c = crc_table[(c ^ (p[i] >> b)) & 0xFF] ^ (c >> 8);
  return ~c;
}

static void sort(u32* a, int n) {
  for (int i = 1; i < n; i++) {
    u32 v = a[i];
    int j = i - 1;
    while (j >= 0 && (int)a[j] > (int)v) {
      a[j + 1] = a[j];
      j--;
    }
    a[j + 1] = v;
  }
}

u32 workload(int rounds) {
  u32 x = 12345, acc = 0;
  crc_init();
  for (int r = 0; r < rounds; r++) {
    for (int i = 0; i < 512; i++) buf[i] = x = x * 1103515245u + 12345u;
    sort(buf, 512);
    acc = crc(buf, 512, acc);
    for (int i = 0; i < 512; i++) acc += buf[i] % 7u == 3u ? buf[i] / 3u : (u32)((int)buf[i] >> 3);
  }
  return acc;
}

#ifdef __mc68000__
#ifndef WORKLOAD_ROUNDS
#define WORKLOAD_ROUNDS 20
#endif
/* First in the image (the linker puts .text.startup before .text): the
   program starts at its load address. */
__attribute__((section(".text.startup"))) void _start(void) {
  u32 r = workload(WORKLOAD_ROUNDS);
  __asm__ volatile("move.l %0,%%d2\n\tmoveq #0,%%d0\n\ttrap #15" : : "g"(r) : "d0", "d2");
  for (;;) {
  }
}
#endif
