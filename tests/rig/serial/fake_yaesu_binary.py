#!/usr/bin/env python3
"""A Yaesu five-byte radio on the far end of a pseudo-terminal.

fake_yaesu_binary.py PATH LOG [--frame HEX=HEX]... [--opcode HEX=HEX]...
    Each command is five bytes. A command equal to a --frame gets that
    reply; otherwise one whose last byte (the opcode) has an --opcode entry
    gets that reply; any other gets none. Hex may hold spaces.

Every command received is appended to LOG, one per line as upper-case hex
bytes separated by spaces, and "ready" is printed once PATH is open.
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


def record(log, text):
    with open(log, "a") as out:
        out.write(text + "\n")


def parse(options):
    frames, opcodes = {}, {}
    for i in range(0, len(options) - 1, 2):
        key, _, reply = options[i + 1].partition("=")
        if options[i] == "--frame":
            frames[bytes.fromhex(key)] = bytes.fromhex(reply)
        elif options[i] == "--opcode":
            opcodes[int(key, 16)] = bytes.fromhex(reply)
    return frames, opcodes


def main():
    path, log = sys.argv[1:3]
    frames, opcodes = parse(sys.argv[3:])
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
        while len(pending) >= 5:
            command, pending = pending[:5], pending[5:]
            record(log, command.hex(" ").upper())
            reply = frames.get(command, opcodes.get(command[4]))
            if reply:
                traffic.write(fd, reply)
        traffic.save()


if __name__ == "__main__":
    main()
