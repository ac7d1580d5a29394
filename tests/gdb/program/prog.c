/* The program gdb debugs on the board in the tests: console output through
   the monitor's TRAP #15 calls, five frames to walk, data to look at, and a
   loop that runs until gdb stops it. */
int counter;
int table[5] = {10, 20, 30, 40, 50};
volatile int spin_forever;

static void put_char(char c) {
  register int d0 __asm__("d0") = 1;
  register int d1 __asm__("d1") = c;
  __asm__ volatile("trap #15" : : "d"(d0), "d"(d1) : "memory");
}

static void put_text(const char* s) {
  while (*s) put_char(*s++);
}

int add(int a, int b) {
  int sum = a + b;
  counter += sum;
  return sum;
}

int level5(int n) { return add(n, table[4]); }
int level4(int n) { return level5(n + 1) + 1; }
int level3(int n) { return level4(n + 1) + 1; }
int level2(int n) { return level3(n + 1) + 1; }
int level1(int n) { return level2(n + 1) + 1; }

void spin(void) {
  volatile int x = 0;
  while (spin_forever) x++;
}

int main(void) {
  int local = 7;
  put_text("hello from the board\n");
  local = add(local, 5);
  table[0] = local;
  local = level1(1);
  spin();
  put_text("done\n");
  return 0;
}
