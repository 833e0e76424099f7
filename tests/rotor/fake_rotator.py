#!/usr/bin/env python3
"""A rotator for the rotor tests, on a pseudo-terminal or over TCP.

fake_rotator.py serial PATH LOG REPLY PATTERN
fake_rotator.py tcp    -    LOG REPLY PATTERN
    Every byte received is appended to LOG as it came.
    Each position request ("C2" CR, "AI1;", "BI1;", "Y" CR ...) in the
    stream, however the reads split it, is answered with REPLY (Python
    escapes allowed, e.g. 'AZ=123 EL=000\\r') or ignored, by the next
    letter of PATTERN taken in turn: "a" answers, "s" stays silent; the
    last letter repeats.
Prints "ready" (serial) or "ready PORT" (tcp) once it listens. On a
pseudo-terminal LOG.traffic counts the bytes each way (see peer_traffic.py).
"""
import codecs
import os
import socket
import sys
import termios
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rig", "serial"))
from peer_traffic import Traffic  # noqa: E402

REQUESTS = (b"C2\r", b"AI1;", b"BI1;", b"Y\r", b"?\r", b"\x02A?\r", b"\x1f ")


def open_port(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    return fd


class Rotator:
    def __init__(self, log, reply, pattern):
        self.log = log
        self.reply = codecs.decode(reply, "unicode_escape").encode("latin-1")
        self.pattern = pattern or "a"
        self.requests = 0
        self.pending = b""

    def answer(self, chunk):
        with open(self.log, "ab") as out:
            out.write(chunk)
        # A serial rotor gets its commands a byte at a time: one read may end
        # inside a request, or hold a request and a goto sent right after it.
        replies = b""
        for byte in chunk:
            self.pending = (self.pending + bytes((byte,)))[-16:]
            if any(self.pending.endswith(request) for request in REQUESTS):
                self.pending = b""
                replies += self.next_reply()
        return replies

    def next_reply(self):
        letter = self.pattern[min(self.requests, len(self.pattern) - 1)]
        self.requests += 1
        return self.reply if letter == "a" else b""


def serve_serial(path, rotator):
    fd = open_port(path)
    traffic = Traffic(rotator.log)
    print("ready", flush=True)
    while True:
        try:
            chunk = traffic.read(fd)
        except OSError:
            return
        if not chunk:
            return
        reply = rotator.answer(chunk)
        if reply:
            traffic.write(fd, reply)
        traffic.save()


def serve_tcp(rotator):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print("ready %d" % server.getsockname()[1], flush=True)
    while True:
        connection, _ = server.accept()
        while True:
            chunk = connection.recv(1024)
            if not chunk:
                break
            reply = rotator.answer(chunk)
            if reply:
                connection.sendall(reply)
        connection.close()


def main():
    kind, path, log, reply, pattern = sys.argv[1:6]
    rotator = Rotator(log, reply, pattern)
    if kind == "tcp":
        serve_tcp(rotator)
    else:
        serve_serial(path, rotator)


if __name__ == "__main__":
    main()
