#!/usr/bin/env python3
"""A radio on the far end of a pseudo-terminal, for the serial tests.

fake_radio.py text PATH LOG [--answer CMD=REPLY]... [--hangup-on CMD]
                 [--silent-first CMD=N] [--first CMD=N=REPLY]
                 [--after TRIGGER=CMD=REPLY]
    A Kenwood, Elecraft or Yaesu text radio: commands end with ';' and each
    known command gets its reply; unknown ones get none. --silent-first
    leaves the first N of CMD unanswered, as a radio still waking does;
    --first answers the first N of CMD with REPLY instead (a CW buffer still
    full, a radio still transmitting). --after makes REPLY the answer to CMD
    from the moment TRIGGER arrives (a radio that transmits after "TX;").
    --sweep START=LOWER:UPPER:STEP streams TS-590S band-sweep readings after
    START until "VS00;".
fake_radio.py icom PATH LOG ADDRESS IDBYTE
    An Icom CI-V radio at ADDRESS (hex) whose identification byte is IDBYTE.
fake_radio.py noise PATH LOG COUNT
    Sends COUNT bytes of noise when the first byte arrives.

Every command received is appended to LOG, one per line (text as is, CI-V
frames in hex), and "ready" is printed once PATH is open.
"""
import os
import sys
import termios
import threading
import time
import tty

from peer_traffic import Traffic


def open_port(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    return fd


def record(log, text):
    with open(log, "a") as out:
        out.write(text + "\n")


def reads(fd, traffic):
    while True:
        try:
            chunk = traffic.read(fd)
        except OSError:
            return
        if not chunk:
            return
        yield chunk
        # The caller has answered the chunk.
        traffic.save()


class Sweep:
    """The TS-590S band sweep: after START, one "VS4" reading (11-digit
    frequency, 4-digit level) every 5 ms from LOWER to UPPER by STEP, round
    and round, until "VS00;"."""

    def __init__(self, fd, traffic, spec):
        lower, upper, step = (int(part) for part in spec.split(":"))
        self.fd = fd
        self.traffic = traffic
        self.frequencies = list(range(lower, upper + 1, step))
        self.lock = threading.Lock()
        self.running = False

    def start(self):
        with self.lock:
            if self.running:
                return
            self.running = True
        threading.Thread(target=self.run, daemon=True).start()

    def stop(self):
        with self.lock:
            self.running = False

    def run(self):
        index = 0
        while True:
            with self.lock:
                if not self.running:
                    return
                frequency = self.frequencies[index % len(self.frequencies)]
                level = (index * 37) % 60
                try:
                    self.traffic.write(self.fd, b"VS4%011d%04d;" % (frequency, level))
                    self.traffic.save()
                except OSError:
                    return
            index += 1
            time.sleep(0.005)


def run_text(fd, log, traffic, options):
    answers = {}
    silent = {}
    first = {}
    after = {}
    hangup = None
    sweep = None
    sweep_start = None
    i = 0
    while i < len(options):
        if options[i] == "--answer":
            command, _, reply = options[i + 1].partition("=")
            answers[command] = reply
        elif options[i] == "--hangup-on":
            hangup = options[i + 1]
        elif options[i] == "--silent-first":
            command, _, count = options[i + 1].partition("=")
            silent[command] = int(count)
        elif options[i] == "--first":
            command, count, reply = options[i + 1].split("=", 2)
            first[command] = [int(count), reply]
        elif options[i] == "--sweep":
            sweep_start, _, spec = options[i + 1].partition("=")
            sweep = Sweep(fd, traffic, spec)
        elif options[i] == "--after":
            trigger, command, reply = options[i + 1].split("=", 2)
            after.setdefault(trigger, []).append((command, reply))
        i += 2
    pending = b""
    for chunk in reads(fd, traffic):
        pending += chunk
        while b";" in pending:
            command, _, pending = pending.partition(b";")
            text = command.decode("latin-1") + ";"
            record(log, text)
            for command, reply in after.get(text, []):
                answers[command] = reply
            if text == hangup:
                os.close(fd)
                return
            if sweep and text == sweep_start:
                sweep.start()
            elif sweep and text == "VS00;":
                sweep.stop()
            if silent.get(text, 0) > 0:
                silent[text] -= 1
                continue
            if first.get(text, [0])[0] > 0:
                first[text][0] -= 1
                traffic.write(fd, first[text][1].encode("latin-1"))
                continue
            if text in answers:
                if sweep:
                    with sweep.lock:
                        traffic.write(fd, answers[text].encode("latin-1"))
                else:
                    traffic.write(fd, answers[text].encode("latin-1"))


def run_icom(fd, log, traffic, address, ident):
    pending = b""
    for chunk in reads(fd, traffic):
        pending += chunk
        while b"\xfd" in pending:
            frame, _, pending = pending.partition(b"\xfd")
            frame += b"\xfd"
            record(log, frame.hex(" ").upper())
            if len(frame) < 6 or frame[0:2] != b"\xfe\xfe" or frame[2] != address:
                continue
            head = bytes([0xFE, 0xFE, 0xE0, address])
            body = frame[4:-1]
            if body == b"\x19\x00":
                traffic.write(fd, head + bytes([0x19, 0x00, ident, 0xFD]))
            elif body == b"\x04":
                traffic.write(fd, head + bytes([0x04, 0x01, 0x02, 0xFD]))
            else:
                traffic.write(fd, head + bytes([0xFB, 0xFD]))


def run_noise(fd, log, traffic, count):
    for chunk in reads(fd, traffic):
        record(log, chunk.decode("latin-1"))
        traffic.write(fd, bytes((i * 37 + 11) % 256 for i in range(count)))


def main():
    kind, path, log = sys.argv[1:4]
    fd = open_port(path)
    traffic = Traffic(log)
    print("ready", flush=True)
    if kind == "text":
        run_text(fd, log, traffic, sys.argv[4:])
    elif kind == "icom":
        run_icom(fd, log, traffic, int(sys.argv[4], 16), int(sys.argv[5], 16))
    elif kind == "noise":
        run_noise(fd, log, traffic, int(sys.argv[4]))


if __name__ == "__main__":
    main()
