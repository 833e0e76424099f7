#!/usr/bin/env python3
"""A text radio behind a TCP socket on 127.0.0.1, for the TCP port type.

fake_radio_tcp.py [--answer CMD=REPLY]...
    Prints the port it listens on, takes one connection, and answers each
    command (ending with ';') that it knows with its reply, sent in one
    piece; unknown commands get none.
"""
import socket
import sys


def main():
    answers = {}
    args = sys.argv[1:]
    for i in range(0, len(args) - 1, 2):
        if args[i] == "--answer":
            command, _, reply = args[i + 1].partition("=")
            answers[command] = reply.encode("latin-1")
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    connection, _ = server.accept()
    pending = b""
    while True:
        chunk = connection.recv(1024)
        if not chunk:
            return
        pending += chunk
        while b";" in pending:
            command, _, pending = pending.partition(b";")
            reply = answers.get(command.decode("latin-1") + ";")
            if reply is not None:
                connection.sendall(reply)


if __name__ == "__main__":
    main()
