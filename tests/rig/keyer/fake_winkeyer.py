#!/usr/bin/env python3
"""A K1EL WinKeyer on the far end of a pty pair, for the keyer's tests.

Usage: fake_winkeyer.py DEVICE LOG [--echo-reply HEX] [--silent] [--no-version]
                        [--version N] [--hold] [--pot WPM]

Answers the admin echo test (with HEX when given, nothing with --silent) and
the host open with its version byte; keys text by answering a busy status,
the echo of each character and an idle status (--hold: busy only, nothing keyed
and the batch never ends); the get-pot command is answered with the pot at WPM. LOG gets every byte received as hex on one line per read and
one line per command understood ("text SK TU", "speed 24", "clear" ...).
Lines on standard input are hex bytes to send to the host ("8f", "c4 c0").
"ready" is printed once the device is open.
"""
import os
import select
import sys
import termios
import tty


def main():
    device, log_path = sys.argv[1], sys.argv[2]
    options = sys.argv[3:]
    echo_reply = None
    version = 23
    if "--echo-reply" in options:
        echo_reply = int(options[options.index("--echo-reply") + 1], 16)
    if "--version" in options:
        version = int(options[options.index("--version") + 1])
    silent = "--silent" in options
    no_version = "--no-version" in options
    hold = "--hold" in options
    pot = 20
    if "--pot" in options:
        pot = int(options[options.index("--pot") + 1])

    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)
    log = open(log_path, "a", buffering=1)
    print("ready", flush=True)

    pending = bytearray()
    text = bytearray()

    def note(line):
        log.write(line + "\n")

    def key_text():
        if not text:
            return
        shown = bytes(text).replace(b"\x1b", b"[").decode("latin-1")
        note("text " + shown)
        os.write(fd, b"\xc4")
        if not hold:
            os.write(fd, bytes(c for c in text if c != 0x1B))
            os.write(fd, b"\xc0")
        text.clear()

    # Command byte -> number of argument bytes that follow it.
    arguments = {0x05: 3, 0x0E: 1, 0x1C: 1, 0x07: 0, 0x0A: 0, 0x13: 0}
    while True:
        ready, _, _ = select.select([fd, sys.stdin], [], [])
        if sys.stdin in ready:
            line = sys.stdin.readline()
            if not line:
                return
            os.write(fd, bytes(int(h, 16) for h in line.split()))
        if fd not in ready:
            continue
        try:
            got = os.read(fd, 4096)
        except OSError:
            return
        if not got:
            return
        note("bytes " + " ".join("%02x" % b for b in got))
        pending.extend(got)
        while pending:
            command = pending[0]
            if command == 0x00:
                if len(pending) < 2:
                    break
                sub = pending[1]
                if sub == 0x04:
                    if len(pending) < 3:
                        break
                    note("echo %02x" % pending[2])
                    if not silent:
                        os.write(fd, bytes([echo_reply if echo_reply is not None else pending[2]]))
                    del pending[:3]
                    continue
                note({0x02: "open", 0x03: "close"}.get(sub, "admin %02x" % sub))
                if sub == 0x02 and not no_version:
                    os.write(fd, bytes([version]))
                del pending[:2]
                continue
            if command == 0x1B:
                if len(pending) < 3:
                    break
                text.extend(pending[:3])
                del pending[:3]
                continue
            if command in arguments:
                size = arguments[command]
                if len(pending) < 1 + size:
                    break
                key_text()
                args = pending[1:1 + size]
                if command == 0x1C:
                    note("speed %d" % args[0])
                elif command == 0x0E:
                    note("mode %02x" % args[0])
                elif command == 0x05:
                    note("pot " + " ".join("%02x" % b for b in args))
                elif command == 0x07:
                    note("get pot")
                    os.write(fd, bytes([0x80 | (pot - 5)]))
                elif command == 0x0A:
                    note("clear")
                del pending[:1 + size]
                continue
            if 0x20 <= command < 0x7F:
                text.append(command)
                del pending[:1]
                continue
            note("unknown %02x" % command)
            del pending[:1]
        key_text()


if __name__ == "__main__":
    main()
