#!/usr/bin/env python3
"""A rigctld stand-in on 127.0.0.1 for canned, erroneous and split replies.

fake_rigctld.py LOG [--answer COMMAND=REPLY]... [--halves] [--hangup-after N]
    Prints the port it listens on and serves one connection at a time. Each
    received line is appended to LOG. A line "+\\COMMAND" is answered with the
    REPLY given for COMMAND ("\\n" stands for a line feed), or else with
    "COMMAND:" and "RPRT -11"; a line "\\COMMAND" with "RPRT 0".
    --halves sends every reply in two pieces cut in the middle of a line.
    --hangup-after N closes the connection after the Nth line.
"""
import socket
import sys
import time


def parse(args):
    answers, halves, hangup = {}, False, 0
    i = 0
    while i < len(args):
        if args[i] == "--answer":
            command, _, reply = args[i + 1].partition("=")
            answers[command] = reply.replace("\\n", "\n").encode()
            i += 2
        elif args[i] == "--halves":
            halves = True
            i += 1
        elif args[i] == "--hangup-after":
            hangup = int(args[i + 1])
            i += 2
        else:
            i += 1
    return answers, halves, hangup


def reply_to(line, answers):
    if line.startswith("+\\"):
        command = line[2:]
        return answers.get(command, (command.split(" ")[0] + ":\nRPRT -11\n").encode())
    return b"RPRT 0\n"


def send(connection, reply, halves):
    if not halves or len(reply) < 2:
        connection.sendall(reply)
        return
    middle = len(reply) // 2
    connection.sendall(reply[:middle])
    time.sleep(0.05)
    connection.sendall(reply[middle:])


def serve(connection, log, answers, halves, hangup):
    pending = b""
    served = 0
    while True:
        chunk = connection.recv(4096)
        if not chunk:
            return
        pending += chunk
        while b"\n" in pending:
            raw, _, pending = pending.partition(b"\n")
            line = raw.decode()
            with open(log, "a") as out:
                out.write(line + "\n")
            served += 1
            if hangup and served >= hangup:
                connection.close()
                return
            send(connection, reply_to(line, answers), halves)


def main():
    log = sys.argv[1]
    answers, halves, hangup = parse(sys.argv[2:])
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    while True:
        connection, _ = server.accept()
        try:
            serve(connection, log, answers, halves, hangup)
        except OSError:
            pass
        finally:
            connection.close()


if __name__ == "__main__":
    main()
