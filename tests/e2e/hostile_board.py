#!/usr/bin/env python3
"""A hostile board on a pty, written from the link protocol alone.

It speaks the serial form of the link (each byte as two hex digits; packets
of code, length and data, most significant byte first) and plays one
scenario against whichever host opens the pty. It prints the pty's name on
its first line, then one line per finding ("open ... status N"), so that a
test can wait for it and check what the host answered.

    hostile_board.py SCENARIO [ARG]

The card-* scenarios are a far end of the card socket at ARG instead.
"""
import os
import select
import struct
import sys
import time
import tty

FT = 0x06  # the file-transfer module asks for the host's file services


def log(*words):
    print(*words, flush=True)


class Line:
    def __init__(self):
        self.master, slave = os.openpty()
        tty.setraw(slave)
        self.name = os.ttyname(slave)
        self.slave = slave  # kept open so that the pty survives until the host opens it
        self.rx = b""

    def send_raw(self, text):
        os.write(self.master, text)

    def send(self, code, data=b""):
        self.send_raw((struct.pack(">HH", code, len(data)) + data).hex().encode())

    def _digits(self, timeout):
        end = time.time() + timeout
        while True:
            left = end - time.time()
            if left <= 0:
                return False
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                try:
                    chunk = os.read(self.master, 4096)
                except OSError:
                    return False
                self.rx += bytes(c for c in chunk if chr(c) in "0123456789abcdefABCDEF")
                return True

    def _take(self, n, timeout):
        while len(self.rx) < 2 * n:
            if not self._digits(timeout):
                return None
        data, self.rx = bytes.fromhex(self.rx[: 2 * n].decode()), self.rx[2 * n:]
        return data

    def packet(self, timeout=5.0):
        """The host's next packet as (code, data), or None."""
        head = self._take(4, timeout)
        if head is None:
            return None
        code, n = struct.unpack(">HH", head)
        data = self._take(n, timeout) if n else b""
        return (code, data) if data is not None else None

    def reply_to(self, type_, timeout=5.0):
        """Waits for a management packet of type_, answering console polls' answers away."""
        end = time.time() + timeout
        while time.time() < end:
            p = self.packet(end - time.time())
            if p is None:
                return None
            if p[0] == type_:
                return p[1]
        return None


def request(type_, ident, params, keep=True):
    """A file-service request from module FT, in board order."""
    head = struct.pack(">HHBBHBBII", type_, ident, FT, 0x80 | FT, (1 << FT) if keep else 0, 0, 0, 0, 0)
    return head + struct.pack(">H", len(params)) + params


def open_file(line, name, ident, type_=0x7004):
    line.send(type_, request(type_, ident, name.encode() + b"\0"))
    reply = line.reply_to(type_ & 0xBFFF)
    if reply is None:
        return None, None
    status = reply[9]
    handle = struct.unpack(">I", reply[20:24])[0] if len(reply) >= 24 else 0
    return status, handle


def trace_from(src, ident):
    """A system trace event (type 3) from module src."""
    event = struct.pack(">BBHHHIIH", src, 0, ident, 1, 0, 0x1000 + ident, 0, 0) + bytes(32)
    head = struct.pack(">HHBBHBBII", 0x0003, ident, src, 0x80, 0, 0, 0, 0, 0)
    return head + struct.pack(">H", len(event)) + event


def frame_event(n):
    """A channel driver's Transmit Request of a LAPB SABM on channel 1."""
    event = struct.pack(">BBHHHIIH", 0x00, 0x00, 1, 0xC000, 0, 0x100 + n, 0, 2) + b"\x01\x3f" + bytes(30)
    head = struct.pack(">HHBBHBBII", 0x0003, 1, 0x00, 0x80, 0, 0, 0, 0, 0)
    return head + struct.pack(">H", len(event)) + event


def wait_for_host(line):
    """The host has the pty open once it answers a console poll."""
    # The host may take a while on a busy machine (its legend menu first).
    end = time.time() + 90
    while time.time() < end:
        line.send(0x0100)
        if line.reply_to(0x0200, 0.5) is not None:
            return True
    return False


def card_peer(scenario, path):
    """A far end of the card socket (written from its message layout: type,
    address, payload length, payload) that answers the hello and the card's
    opening with one board and then breaks the protocol."""
    import socket
    srv = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    srv.bind(path)
    srv.listen(4)
    log(path)
    conn, _ = srv.accept()

    def msg(type_, addr, payload=b""):
        return struct.pack(">cHH", type_, addr, len(payload)) + payload

    rx = b""
    opened = None
    while opened is None:
        chunk = conn.recv(4096)
        if not chunk:
            return
        rx += chunk
        while len(rx) >= 5:
            type_, addr, n = struct.unpack(">cHH", rx[:5])
            if len(rx) < 5 + n:
                break
            payload, rx = rx[5:5 + n], rx[5 + n:]
            if type_ == b"H":
                conn.sendall(msg(b"H", 0, payload))
            elif type_ == b"O":
                conn.sendall(msg(b"P", addr, b"\x01") + msg(b"C", addr, struct.pack(">IB", 1 << 30, 0)))
            elif type_ == b"K":
                conn.sendall(msg(b"K", addr, bytes(5)))  # served by this host alone
                opened = addr
    log("card open")
    try:
        if scenario == "card-stall":
            # Console polls, a few at a time, and never a look at the answers.
            polls = msg(b"D", opened, bytes.fromhex("01000000") * 1000)
            while True:
                conn.sendall(polls)
                time.sleep(0.05)
        else:
            # 'S' after 'S': each offers a byte for ever.
            flood = msg(b"S", opened, b"x") * 20000
            while True:
                conn.sendall(flood)
    except OSError:
        log("host left")
        while True:
            time.sleep(1)


def main():
    scenario = sys.argv[1]
    arg = sys.argv[2] if len(sys.argv) > 2 else ""
    if scenario.startswith("card-"):
        card_peer(scenario, arg)
        return
    line = Line()
    log(line.name)
    if not wait_for_host(line):
        log("no host")
        return
    log("host here")
    if scenario == "files":
        # arg: a file just outside the root, by a relative and an absolute name
        for n, name in enumerate(["../" + os.path.basename(arg), arg, "fifo", "/dev/tty"]):
            status, handle = open_file(line, name, 10 + n)
            log(f"open {name} status {status} handle {handle}")
        # Still served: a console poll is answered at once.
        line.send(0x0100)
        log("poll answered" if line.reply_to(0x0200, 2.0) is not None else "poll not answered")
        refused = 0
        for n in range(70):
            status, _ = open_file(line, "inside.txt", 100 + n)
            refused += status != 0
        log(f"70 opens refused {refused}")
    elif scenario == "ownfiles":
        # The host's own files and the user's dot-files, from the host's folder.
        for n, name in enumerate(["vexil.ev", "VEXIL.ERR", "VEXILbug.hst", "gui.hst", ".bashrc", "a/../.profile"]):
            status, handle = open_file(line, name, 30 + n, 0x7005)
            log(f"write {name} status {status} handle {handle}")
    elif scenario == "phases":
        # arg: a folder; frame events in three runs of 100, 300 and 200, each
        # run after the file the test makes (go1, go2, go3) is there.
        n = 0
        for phase, count in enumerate([100, 300, 200], 1):
            while not os.path.exists(os.path.join(arg, f"go{phase}")):
                time.sleep(0.05)
            for _ in range(count):
                line.send(0x0003, frame_event(n))
                n += 1
                if n % 20 == 0:
                    time.sleep(0.02)
            # The last one is through once a console poll is answered behind it.
            line.send(0x0100)
            answered = line.reply_to(0x0200, 5.0) is not None
            log(f"phase {phase} poll " + ("answered" if answered else "not answered"))
            log(f"phase {phase} sent")
    elif scenario == "target":
        # Console output that names board 127 as the target.
        line.send(0x0200, b"\x89\x7fboard 127 asked\r\n")
        log("sent")
    elif scenario == "noise":
        # Noise and a digit now and then, for arg seconds, never a whole packet.
        end = time.time() + float(arg or 20)
        log("noise")
        while time.time() < end:
            line.send_raw(b"xx1")
            time.sleep(0.05)
        log("noise end")
    elif scenario == "chatter":
        # Console text for arg seconds and never the monitor's prompt.
        end = time.time() + float(arg or 60)
        while time.time() < end:
            line.send(0x0200, b"still running\r\n")
            line.send(0x0100)
            line.reply_to(0x0200, 0.5)
            time.sleep(0.3)
        log("chatter end")
    elif scenario == "storm":
        for n in range(int(arg or 30)):
            line.send(0x0003, trace_from(0x7F, n))
            time.sleep(0.01)
        log("storm sent")
    # Keep answering nothing but staying open until the host goes.
    while True:
        r, _, _ = select.select([line.master], [], [], 1.0)
        if r:
            try:
                if not os.read(line.master, 4096):
                    break
            except OSError:
                break


if __name__ == "__main__":
    main()
