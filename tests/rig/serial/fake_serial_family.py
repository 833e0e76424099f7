#!/usr/bin/env python3
"""A radio of one of the smaller serial families on the far end of a
pseudo-terminal, driven by the test's table.

fake_serial_family.py PATH LOG [--end HEX] [--fixed HEX=N]...
                      [--answer HEX=HEX]...
    A command ends with the --end bytes (default 0d, CR) unless it begins
    with a --fixed prefix, which makes it exactly N bytes long (binary
    commands whose data may hold the end byte). A command equal to an
    --answer key gets that reply; a key given more than once answers with
    its replies in turn, over and over. Any other command gets none.

Every command received is appended to LOG, one per line as lower-case hex,
and "ready" is printed once PATH is open; LOG.traffic counts the bytes (see
peer_traffic.py).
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


def parse(options):
    end, fixed, answers = b"\r", {}, {}
    for i in range(0, len(options) - 1, 2):
        name, value = options[i], options[i + 1]
        key, _, rest = value.partition("=")
        if name == "--end":
            end = bytes.fromhex(value)
        elif name == "--fixed":
            fixed[bytes.fromhex(key)] = int(rest)
        elif name == "--answer":
            answers.setdefault(bytes.fromhex(key), []).append(bytes.fromhex(rest))
    return end, fixed, answers


def next_command(pending, end, fixed):
    for prefix in sorted(fixed, key=len, reverse=True):
        if pending.startswith(prefix):
            size = fixed[prefix]
            return (pending[:size], pending[size:]) if len(pending) >= size else (None, pending)
        if prefix.startswith(pending):
            return None, pending
    at = pending.find(end)
    if at < 0:
        return None, pending
    cut = at + len(end)
    return pending[:cut], pending[cut:]


def main():
    path, log = sys.argv[1:3]
    end, fixed, answers = parse(sys.argv[3:])
    turns = {}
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
        while pending:
            command, pending = next_command(pending, end, fixed)
            if command is None:
                break
            with open(log, "a") as out:
                out.write(command.hex() + "\n")
            replies = answers.get(command)
            if replies:
                turn = turns.get(command, 0)
                turns[command] = turn + 1
                traffic.write(fd, replies[turn % len(replies)])
        traffic.save()


if __name__ == "__main__":
    main()
