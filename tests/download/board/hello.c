/* A C program for the simulated board, built by the m68k cross compiler
 * for the ELF download tests: code, read-only text, initialised data and
 * zeroed data, so that every kind of section is in the file. It writes a
 * line through the monitor (TRAP #15) and returns to it. */

static void put_text(const char *s) {
  register const char *a0 __asm__("a0") = s;
  register long d0 __asm__("d0") = 2;
  __asm__ volatile("trap #15" : : "r"(a0), "r"(d0) : "memory");
}

static void back_to_monitor(void) {
  register long d0 __asm__("d0") = 0;
  __asm__ volatile("trap #15" : : "r"(d0) : "memory");
}

#ifdef THREAD_DATA
__thread int per_thread = 7; /* .tdata, in a PT_TLS segment of its own */
#endif
int runs = 41;      /* .data: the line shows 42 when .data was loaded */
char line[64];      /* .bss */
static const char greeting[] = "Hello from C on the board, run ";

void _start(void) {
  int n = ++runs;
  char *p = line;
  for (const char *g = greeting; *g; ++g) *p++ = *g;
  *p++ = (char)('0' + n / 10 % 10);
  *p++ = (char)('0' + n % 10);
  *p++ = '\r';
  *p++ = '\n';
  *p = 0;
  put_text(line);
  back_to_monitor();
  for (;;) {
  }
}
