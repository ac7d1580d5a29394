/* C that makes gcc write the forms plain integer code does not: floating
   point (68881), bit fields, 64-bit products, byte and word moves, calls
   through pointers. Built at several optimisation and PIC settings for the
   disassembler test. */
struct flags {
  unsigned a : 3, b : 7, c : 13, d : 9;
};

static double scale = 1.5;
static struct flags fl = {1, 2, 3, 4};
static short table[16] = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13, -14, 15, -16};

double poly(double x, int n) {
  double r = 0.0;
  for (int i = 0; i < n; i++) r = r * x + scale / (i + 1);
  return r < 0 ? -r : r;
}

float mixf(float a, float b) { return a * b - a / (b + 1.0f); }

unsigned long long wide(unsigned a, unsigned b) { return (unsigned long long)a * b; }

long long swide(int a, int b) { return (long long)a * b; }

unsigned fields(struct flags* f, unsigned v) {
  f->b = v;
  f->c += f->a;
  return f->d ^ f->b;
}

int sum_table(const short* t, int n) {
  int s = 0;
  for (int i = 0; i < n; i++) s += t[i] * (i & 1 ? -1 : 1);
  return s;
}

static int (*ops[2])(const short*, int) = {sum_table, sum_table};

int dispatch(int k) {
  signed char c = (signed char)k;
  unsigned short w = (unsigned short)(k * 3);
  return ops[k & 1](table, 16) + c + w + (int)poly(2.0, k & 7) + (int)mixf(1.0f, (float)k) + fields(&fl, k) +
         (int)(wide(k, 77) >> 3) + (int)swide(-k, 5);
}

__attribute__((section(".text.startup"))) void _start(void) {
  int r = dispatch(5);
  __asm__ volatile("move.l %0,%%d2\n\tmoveq #0,%%d0\n\ttrap #15" : : "g"(r) : "d0", "d2");
  for (;;) {
  }
}
