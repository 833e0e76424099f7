#!/usr/bin/env python3
"""An Icom CI-V radio on the far end of a pseudo-terminal, for the tests.

fake_icom.py PATH LOG ADDRESS [--echo] [--frequency-bytes N] [--hertz HZ]
             [--answer BODY=REPLY]... [--raw BODY=BYTES]... [--silent BODY]...

ADDRESS is hexadecimal. The radio keeps a frequency, a mode byte, a filter
number and a data switch that the set commands change and the queries
report. BODY is a frame's command and data in hex (no FE FE, addresses or
FD), as in "1501"; --answer replies FE FE E0 ADDRESS REPLY FD in place of
the radio's own reply, --raw writes BYTES (hex) as they stand (a bad reply),
--silent leaves BODY unanswered. --echo sends each frame back before the
reply, as a one-wire CI-V interface does. Every frame received is appended
to LOG in hex, and "ready" is printed once PATH is open.
"""
import os
import sys
import termios
import tty

from peer_traffic import Traffic


def open_port(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    return fd


def bcd_pairs(value, count):
    out = []
    for _ in range(count):
        pair = value % 100
        out.append((pair // 10) << 4 | (pair % 10))
        value //= 100
    return bytes(out)


def from_bcd_pairs(data):
    value = 0
    for byte in reversed(data):
        value = value * 100 + (byte >> 4) * 10 + (byte & 0x0F)
    return value


class Radio:
    def __init__(self, address, frequency_bytes, hertz):
        self.address = address
        self.frequency_bytes = frequency_bytes
        self.hertz = hertz
        self.mode = 0x01
        self.filter = 0x02
        self.data = 0x00
        self.split = 0x00

    def reply(self, body):
        """The reply body to a frame's body, or None for a plain FB."""
        if body == b"\x19\x00":
            return bytes([0x19, 0x00, self.address])
        if body == b"\x03":
            return b"\x03" + bcd_pairs(self.hertz, self.frequency_bytes)
        if body[:1] == b"\x05" and len(body) > 1:
            self.hertz = from_bcd_pairs(body[1:])
            return None
        if body == b"\x04":
            return bytes([0x04, self.mode, self.filter])
        if body[:1] == b"\x06" and len(body) > 1:
            self.mode = body[1]
            if len(body) > 2:
                self.filter = body[2]
            return None
        if body == b"\x1a\x06":
            return bytes([0x1A, 0x06, self.data, self.filter])
        if body[:2] == b"\x1a\x06" and len(body) > 2:
            self.data = body[2]
            return None
        if body == b"\x0f":
            return bytes([0x0F, self.split])
        if body[:1] == b"\x0f" and len(body) > 1:
            self.split = body[1]
            return None
        if body == b"\x25\x01":
            return b"\x25\x01" + bcd_pairs(self.hertz + 1000, 5)
        fixed = {
            b"\x15\x01": b"\x15\x01\x01",
            b"\x15\x02": b"\x15\x02\x01\x20",
            b"\x14\x0a": b"\x14\x0a\x02\x55",
            b"\x14\x01": b"\x14\x01\x01\x28",
            b"\x14\x03": b"\x14\x03\x00\x00",
            b"\x1c\x00": b"\x1c\x00\x00",
            b"\x07\xd2": b"\x07\xd2\x00",
            b"\x07\xc2": b"\x07\xc2\x00",
        }
        return fixed.get(body)


def main():
    path, log, address = sys.argv[1], sys.argv[2], int(sys.argv[3], 16)
    options = sys.argv[4:]
    echo = False
    frequency_bytes = 5
    hertz = 14074000
    answers, raws, silent = {}, {}, set()
    i = 0
    while i < len(options):
        option = options[i]
        if option == "--echo":
            echo = True
            i += 1
            continue
        value = options[i + 1]
        if option == "--frequency-bytes":
            frequency_bytes = int(value)
        elif option == "--hertz":
            hertz = int(value)
        elif option == "--answer":
            body, _, reply = value.partition("=")
            answers[bytes.fromhex(body)] = bytes.fromhex(reply)
        elif option == "--raw":
            body, _, reply = value.partition("=")
            raws[bytes.fromhex(body)] = bytes.fromhex(reply)
        elif option == "--silent":
            silent.add(bytes.fromhex(value))
        i += 2
    radio = Radio(address, frequency_bytes, hertz)
    fd = open_port(path)
    traffic = Traffic(log)
    print("ready", flush=True)
    pending = b""
    while True:
        try:
            chunk = traffic.read(fd)
        except OSError:
            return
        if not chunk:
            return
        pending += chunk
        while b"\xfd" in pending:
            frame, _, pending = pending.partition(b"\xfd")
            frame += b"\xfd"
            with open(log, "a") as out:
                out.write(frame.hex(" ").upper() + "\n")
            if echo:
                traffic.write(fd, frame)
            if len(frame) < 6 or frame[0:2] != b"\xfe\xfe" or frame[2] != address:
                continue
            body = frame[4:-1]
            if body in silent:
                continue
            if body in raws:
                traffic.write(fd, raws[body])
                continue
            reply = answers.get(body)
            if reply is None:
                reply = radio.reply(body)
            if reply is None:
                reply = b"\xfb"
            traffic.write(fd, bytes([0xFE, 0xFE, 0xE0, address]) + reply + b"\xfd")
        traffic.save()


if __name__ == "__main__":
    main()
