#!/usr/bin/env python3
"""A rotctld for the rotor tests: the replies a real one rarely gives.

fake_rotctld.py LOG MODE
    Listens on 127.0.0.1 (a free port), prints "ready PORT", and appends every
    byte received to LOG. Answers "+\\get_info" as a Dummy rotator and
    "+\\get_pos" by MODE:
      ok     a stray "RPRT 0" first, then azimuth -57 (123 on the compass)
      split  the same block cut inside a line, sent in two writes
      fail   "RPRT -5"
      bad    a non-numeric azimuth, a status without a code, a line without LF
      drop   closes the connection at the first get_pos
    Other commands get "<command>:" and "RPRT 0".
"""
import socket
import sys
import time

POSITION = b"get_pos:\nAzimuth: -57.000000\nElevation: 0.000000\nRPRT 0\n"


def position_reply(mode):
    if mode == "ok":
        return [b"RPRT 0\n" + POSITION]
    if mode == "split":
        return [POSITION[:14], POSITION[14:]]
    if mode == "fail":
        return [b"get_pos:\nRPRT -5\n"]
    if mode == "bad":
        return [b"get_pos:\nAzimuth: north\nRPRT\n", b"noise without an end"]
    return []


def serve(connection, log, mode):
    pending = b""
    while True:
        chunk = connection.recv(1024)
        if not chunk:
            return
        with open(log, "ab") as out:
            out.write(chunk)
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            command = line.lstrip(b"+\\").decode()
            if command == "get_info":
                connection.sendall(b"get_info:\nInfo: Dummy rotator\nRPRT 0\n")
            elif command == "get_pos":
                if mode == "drop":
                    return
                for piece in position_reply(mode):
                    connection.sendall(piece)
                    # Lets the two pieces arrive as two reads.
                    time.sleep(0.05)
            else:
                connection.sendall(command.split(" ")[0].encode() + b":\nRPRT 0\n")


def main():
    log, mode = sys.argv[1:3]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print("ready %d" % server.getsockname()[1], flush=True)
    while True:
        connection, _ = server.accept()
        serve(connection, log, mode)
        connection.close()


if __name__ == "__main__":
    main()
