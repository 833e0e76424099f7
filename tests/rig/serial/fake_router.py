#!/usr/bin/env python3
"""A port router for the tests: its FIFOs in FOLDER, one microHAM device per
name in DEVICES, and a Kenwood TS-2000 on each device's radio channel.

fake_router.py FOLDER LOG DEVICES [--silent | --foreign | --long | --quiet-control | --no-winkey
                                   | --foreign-winkey]
    DEVICES: comma-separated names among microKEYER, CWKeyer, digiKEYER.
    --silent  never answers a request.
    --foreign answers with a channel outside FOLDER.
    --long    answers with a base path longer than 20 bytes.
    --quiet-control  never sends the ready byte (the test writes it).
    --no-winkey      answers the WinKey channel request with an empty path.
    --foreign-winkey names a WinKey channel outside FOLDER.

Requests, releases, the configuration message, later control frames, WinKey
bytes, keying-channel bytes and radio commands are appended to LOG; "ready"
is printed once the router's FIFOs exist. The WinKeyer answers 07 with the
speed-pot byte 8A and echoes text it is given between a busy (C4) and an
idle (C0) status byte. The radio answers a TS-2000's poll on 14.020 MHz USB.
"""
import os
import select
import sys

CODES = {129: "microKEYER", 130: "CWKeyer", 131: "digiKEYER"}

RADIO = {
    b"ID": b"ID019;",
    b"IF": b"IF00014020000     +000000000020000000;",
    b"FB": b"FB00014020000;",
    b"SL": b"SL02;",
    b"SH": b"SH08;",
    b"FW": b"FW0500;",
    b"SM0": b"SM00010;",
    b"PC": b"PC100;",
    b"AG0": b"AG0100;",
    b"SQ0": b"SQ0000;",
}


def record(log, text):
    with open(log, "a") as out:
        out.write(text + "\n")


PAIRS = {}


# The WinKey commands the program sends ahead of others, by their length.
# On a loaded machine one read can hold several writes (a clear-buffer
# byte and the text after it, say): each is logged and answered as if it
# had come alone.
WINKEY_COMMAND_LENGTHS = {0x05: 4, 0x07: 1, 0x0A: 1, 0x0E: 2, 0x1C: 2}


def winkey_pieces(data):
    pieces = []
    while data and data[0] in WINKEY_COMMAND_LENGTHS:
        length = WINKEY_COMMAND_LENGTHS[data[0]]
        pieces.append(data[:length])
        data = data[length:]
    if data:
        pieces.append(data)
    return pieces


def winkey(log, reply_fd, data):
    record(log, "winkey " + data.hex())
    if data.endswith(b"\x07"):
        os.write(reply_fd, b"\x8a")
    # Commands start with their command byte; text with a character or a
    # prosign (1B).
    text = bytes(b for b in data if 0x20 <= b < 0x7F)
    if text and data[0] not in (0x00, 0x05, 0x07, 0x0A, 0x0E, 0x1C):
        os.write(reply_fd, b"\xc4" + text + b"\xc0")


def make_pair(base):
    # A channel asked for again is the same pair: a second descriptor on the
    # same FIFO would be reported readable with the first and block its read.
    if base in PAIRS:
        return PAIRS[base]
    for end in ("Read", "Write"):
        if not os.path.exists(base + end):
            os.mkfifo(base + end, 0o600)
    # Both ends opened read-write, so neither open waits for the program.
    PAIRS[base] = os.open(base + "Read", os.O_RDWR), os.open(base + "Write", os.O_RDWR)
    return PAIRS[base]


def main():
    folder, log, devices = sys.argv[1], sys.argv[2], sys.argv[3].split(",")
    mode = sys.argv[4].lstrip("-") if len(sys.argv) > 4 else ""
    to_program, from_program = make_pair(os.path.join(folder, "microHamRouter"))
    print("ready", flush=True)
    # fd the program writes to -> (role, fd the program reads from)
    readers = {from_program: ("router", to_program)}

    def answer(reply_fd, base):
        if mode == "silent":
            return
        if mode == "foreign":
            base = "/var/tmp/k1"
        elif mode == "long":
            base = os.path.join(folder, "x" * 24)
        os.write(reply_fd, base.encode() if base else b"\0")

    while True:
        ready, _, _ = select.select(list(readers), [], [])
        for fd in ready:
            role, reply_fd = readers[fd]
            data = os.read(fd, 256)
            if role == "router":
                for code in data:
                    name = CODES.get(code)
                    record(log, "request %d" % code)
                    if name in devices:
                        base = os.path.join(folder, "k%d" % code)
                        rd, wr = make_pair(base)
                        readers[wr] = ("keyer", rd)
                        answer(reply_fd, base)
                    else:
                        answer(reply_fd, "")
            elif role == "keyer":
                for code in data:
                    if code == ord("_"):
                        record(log, "release")
                        continue
                    record(log, "channel %d" % code)
                    base = os.path.join(folder, "c%d" % code)
                    if code == 72 and mode == "no-winkey":
                        os.write(reply_fd, b"\0")
                        continue
                    if code == 72 and mode == "foreign-winkey":
                        os.write(reply_fd, b"/var/tmp/c72")
                        continue
                    rd, wr = make_pair(base)
                    readers[wr] = ({67: "control", 66: "radio", 72: "winkey"}.get(code, "keying %d" % code), rd)
                    answer(reply_fd, base)
            elif role == "control":
                record(log, "config " + data.hex())
                readers[fd] = ("configured", reply_fd)
                if mode != "quiet-control":
                    os.write(reply_fd, b"\x81")
            elif role == "configured":
                record(log, "control " + data.hex())
            elif role == "winkey":
                for piece in winkey_pieces(data):
                    winkey(log, reply_fd, piece)
            elif role.startswith("keying"):
                record(log, role + " " + data.hex())
            elif role == "radio":
                for command in data.split(b";"):
                    if command:
                        record(log, "radio " + command.decode("latin-1"))
                    if command in RADIO:
                        os.write(reply_fd, RADIO[command])


if __name__ == "__main__":
    main()
