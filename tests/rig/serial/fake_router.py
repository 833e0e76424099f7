#!/usr/bin/env python3
"""A port router for the tests: its FIFOs in FOLDER, one microHAM device per
name in DEVICES, and a Kenwood TS-2000 on each device's radio channel.

fake_router.py FOLDER LOG DEVICES [--silent | --foreign | --long]
    DEVICES: comma-separated names among microKEYER, CWKeyer, digiKEYER.
    --silent  never answers a request.
    --foreign answers with a channel outside FOLDER.
    --long    answers with a base path longer than 20 bytes.

Requests, releases, the configuration message and WinKey bytes are appended
to LOG; "ready" is printed once the router's FIFOs exist.
"""
import os
import select
import sys

CODES = {129: "microKEYER", 130: "CWKeyer", 131: "digiKEYER"}


def record(log, text):
    with open(log, "a") as out:
        out.write(text + "\n")


def make_pair(base):
    for end in ("Read", "Write"):
        if not os.path.exists(base + end):
            os.mkfifo(base + end, 0o600)
    # Both ends opened read-write, so neither open waits for the program.
    return os.open(base + "Read", os.O_RDWR), os.open(base + "Write", os.O_RDWR)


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
                    rd, wr = make_pair(base)
                    readers[wr] = ({67: "control", 66: "radio", 72: "winkey"}.get(code, "keying"), rd)
                    answer(reply_fd, base)
            elif role == "control":
                record(log, "config " + data.hex())
                os.write(reply_fd, b"\x81")
            elif role == "winkey":
                record(log, "winkey " + data.hex())
                if data.endswith(b"\x07"):
                    os.write(reply_fd, b"\x8a")
            elif role == "radio":
                for command in data.split(b";"):
                    if command == b"ID":
                        os.write(reply_fd, b"ID019;")


if __name__ == "__main__":
    main()
