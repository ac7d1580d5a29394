"""labgrid's ExternalConsoleDriver drives hostcon --batch against ternasim:
a board on the card (prompt, a command's answer, a program loaded with
srload and started with go, the ~ lines, end of input waiting for the
prompt, a board that stops answering) and a board behind ser2net reached
with rfc2217:, and that server going away (status 3). Usage: BUILD TMP
SIM_PID RFC2217_PORT SER2NET_PID"""
import io
import os
import signal
import subprocess
import sys
import time

from labgrid import Environment

build, tmp, sim_pid, rfc_port, s2n_pid = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
hostcon = os.path.join(build, "console", "hostcon")
err_file = os.path.join(tmp, "batch.err")
count = 0


def console(args, env=""):
    """A labgrid target whose console is hostcon --batch ARGS (its standard
    error into batch.err)."""
    global count
    count += 1
    path = os.path.join(tmp, f"env{count}.yaml")
    cmd = f"sh -c 'exec env {env} {hostcon} --batch {args} 2>>{err_file}'"
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'targets:\n  main:\n    drivers:\n      ExternalConsoleDriver:\n        cmd: "{cmd}"\n')
    target = Environment(path).get_target("main")
    drv = target.get_driver("ConsoleProtocol")
    # labgrid before 24.0 reads the command's output through an 8 KiB
    # buffer that its poll() does not see (one byte taken, the rest stuck
    # until more comes); later versions read unbuffered, as here.
    if isinstance(drv._child.stdout, io.BufferedReader):
        drv.buffered_stdout = drv._child.stdout  # it owns the descriptor
        drv._child.stdout = io.FileIO(drv.buffered_stdout.fileno(), "rb", closefd=False)
    return target, drv


def ended(target, drv, seconds):
    """hostcon's exit status, once it has ended by itself, and the output
    that labgrid had not read (it reads no more from a command that ended)."""
    status = drv._child.wait(timeout=seconds)
    rest = drv._expect.buffer + drv._child.stdout.read()
    drv.status = 0  # nothing left for labgrid to stop
    target.deactivate(drv)
    return status, rest.decode("utf-8")


def fail(text):
    print("FAIL:", text, file=sys.stderr)
    if os.path.exists(err_file):
        print(open(err_file, encoding="utf-8").read(), file=sys.stderr)
    sys.exit(1)


def prompt(c):
    c.expect("VEXILbug>", timeout=20)


# --- a board on the card ---
t, c = console("--timeout 10 300 0")
c.sendline("")
prompt(c)
c.sendline("md 1000")
c.expect("00001000  0000 0000", timeout=20)
prompt(c)
load = subprocess.run([os.path.join(build, "download", "srload"), os.path.join(build, "sim", "sample.s19"), "300"],
                      capture_output=True, text=True, timeout=60)
if load.returncode != 0:
    fail("srload beside hostcon --batch: " + load.stdout + load.stderr)
c.sendline("go 4000")
c.expect("Hello from the simulated TERNA board", timeout=20)
c.expect("D2 =00000037", timeout=20)
prompt(c)
# ~~ sends a line that begins with ~; the others act on the board.
c.sendline("~~x")
c.expect(r"\*\*\* Unknown Command: ~X \*\*\*", timeout=20)
prompt(c)
c.sendline("~a")
c.expect("Exception: ABORT", timeout=20)
prompt(c)
for line in ("~r", "~h"):
    c.sendline(line)
    c.expect("VEXIL Monitor/Debugger Release", timeout=20)
    prompt(c)
# End of input right after a command: the answer and the prompt still come.
c.sendline("rd")
c._child.stdin.close()
status, rest = ended(t, c, 20)
if status != 0 or "PC =" not in rest or not rest.endswith("VEXILbug>"):
    fail(f"end of input: status {status}, last output {rest!r}")

# ~. ends at once, what follows it is not sent.
t, c = console("300 0")
c.sendline("~.")
c.sendline("md 2000")
status, rest = ended(t, c, 20)
if status != 0 or "2000" in rest:
    fail(f"~.: status {status}, output {rest!r}")

# The board stops answering: status 3 within the time-out, the board named.
t, c = console("--timeout 2 300 0")
c.sendline("")
prompt(c)
os.kill(sim_pid, signal.SIGSTOP)
began = time.monotonic()
try:
    status, _ = ended(t, c, 20)
finally:
    os.kill(sim_pid, signal.SIGCONT)
took = time.monotonic() - began
if status != 3:
    fail(f"silent board: status {status}")
if not 1.5 <= took <= 8:
    fail(f"silent board: ended after {took:.1f} s (time-out 2 s)")
if "board 0 (ZIC 300, ZEB 0) did not answer for 2 s" not in open(err_file, encoding="utf-8").read():
    fail("silent board: no message naming it")

# --- a board behind ser2net (RFC 2217) ---
t, c = console("--timeout 10 COM1", f"TERNA_COM1=rfc2217:127.0.0.1:{rfc_port}")
c.sendline("md 1000")
c.expect("00001000  0000 0000", timeout=20)
prompt(c)
c._child.stdin.close()
status, _ = ended(t, c, 20)
if status != 0:
    fail(f"rfc2217 board, end of input: status {status}")
# The server goes away: the link failed, status 3, the board named.
t, c = console("COM1", f"TERNA_COM1=rfc2217:127.0.0.1:{rfc_port}")
c.sendline("")
prompt(c)
os.kill(s2n_pid, signal.SIGKILL)
status, _ = ended(t, c, 20)
if status != 3:
    fail(f"rfc2217 server gone: status {status}")
if "communication failure with board 0 (COM1)" not in open(err_file, encoding="utf-8").read():
    fail("rfc2217 server gone: no message naming the board")
print("hostcon --batch under labgrid: ok")
