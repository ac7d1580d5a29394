"""gdb-multiarch interactively on hostgdb --listen: a spinning program
stopped with Ctrl-C, then gdb goes away while the program runs again, and a
second gdb finds it, stops it and lets it end. Usage: ADDR ELF"""
import sys

import pexpect

addr, elf = sys.argv[1:3]


def gdb():
    g = pexpect.spawn("gdb-multiarch", ["-nx", "-q", elf], encoding="utf-8", timeout=30)
    g.logfile_read = sys.stdout
    g.expect_exact("(gdb) ")
    for cmd in ("set pagination off", "set confirm off", "set style enabled off"):
        g.sendline(cmd)
        g.expect_exact("(gdb) ")
    g.sendline("target remote " + addr)
    g.expect_exact("(gdb) ")
    return g


def do(g, cmd, expect="(gdb) "):
    g.sendline(cmd)
    g.expect_exact(expect)


g = gdb()
do(g, "load", "Transfer rate")
g.expect_exact("(gdb) ")
do(g, "set var spin_forever = 1")
do(g, "continue", "hello from the board")
g.sendcontrol("c")
g.expect_exact("received signal SIGINT")
g.expect_exact("(gdb) ")
do(g, "bt", "spin ()")
g.expect_exact("(gdb) ")
# Away while the program runs again: the board goes on running.
do(g, "continue", "Continuing.")
g.sendline("")  # nothing, gdb waits
g.close(force=True)

h = gdb()
do(h, "bt", "spin ()")  # stopped for the new gdb, in the loop still
h.expect_exact("(gdb) ")
do(h, "set var spin_forever = 0")
do(h, "continue", "done")
h.expect_exact("exited normally")
h.expect_exact("(gdb) ")
h.sendline("quit")
h.expect(pexpect.EOF)
print("\nPASS")
