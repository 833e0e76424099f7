#!/usr/bin/env python3
"""A DXLab Commander client the tests drive line by line on stdin.

  send TEXT       sends TEXT (\\n-free; "\\x.." escapes allowed)
  read N          reads exactly N bytes and prints them as "got:<bytes>"
  wait-close      waits until the server closes, then prints "closed"
Prints "connected" once connected and "ok" after each send.
"""
import socket
import sys

sock = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
print("connected", flush=True)
for line in sys.stdin:
    verb, _, arg = line.rstrip("\n").partition(" ")
    if verb == "send":
        sock.sendall(arg.encode("latin-1").decode("unicode_escape").encode("latin-1"))
        print("ok", flush=True)
    elif verb == "read":
        want, data = int(arg), b""
        while len(data) < want:
            chunk = sock.recv(want - len(data))
            if not chunk:
                break
            data += chunk
        print("got:" + data.decode("utf-8", "replace"), flush=True)
    elif verb == "wait-close":
        while sock.recv(1024):
            pass
        print("closed", flush=True)
        break
