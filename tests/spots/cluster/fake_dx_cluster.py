#!/usr/bin/env python3
"""DX cluster node stand-in for the cluster session tests and for trying the
program by hand.

Listens on 127.0.0.1 and an ephemeral port (or --port), printed on its first
output line. For each connection it sends a greeting and a "login: " prompt
with no line end, reads the call, optionally asks "password: " the same way,
and then replays node traffic in the usual shapes: "DX de" spot lines, WWV and
WCY lines, an announcement, a line cut in the middle of a UTF-8 character,
and CR NUL line ends as telnet sends them. "show/wwv/2" is answered with a
short WWV forecast.

  --mode normal    everything at once, then waits (default)
  --mode slow      the same, a few bytes at a time with pauses
  --mode flood     after the login, spot lines without pause until cut off
  --mode silent    accepts and never sends a byte
  --password       asks for a password after the call
  --record FILE    appends every line received, one per line, to FILE
                   (the password as <password:N>, N its length; an empty
                   line as <empty>)
  --replay FILE    after the login sends FILE's lines (recorded node
                   traffic, e.g. reference_spots.txt beside this script)
                   in place of the usual traffic

Stops on SIGTERM or when killed; each connection is served on its own thread.
"""
import argparse
import socket
import sys
import threading
import time

NODE = "FAKE-1"


def spot(spotter, khz, call, comment, hhmm, grid=""):
    line = "DX de {:<10}{:>8}  {:<13}{:<30} {}Z".format(spotter + ":", khz, call, comment, hhmm)
    return line + (" " + grid if grid else "")


TRAFFIC = [
    "Hello {call}, this is " + NODE + " in Testland",
    "Cluster: 42 nodes, 7 local / 1234 total users  Max users 2000  Uptime 3 12:34",
    "{call} de " + NODE + " 14-Dec-2026 2300Z dxspider >",
    spot("W3LPL", "14025.0", "JA1ABC", "CW 599 up 2", "2259", "FN20"),
    spot("DL1ABC-#", "7010.5", "VK2XYZ", "CW 18 dB 22 WPM CQ", "2300"),
    spot("G4ABC", "50313.0", "PY2ZZZ", "FT8 -12 dB QSX 50315", "2301", "IO91"),
    "WWV de W0MU <18Z> :   SFI=148, A=8, K=2, No Storms -> No Storms",
    "WCY de DK0WCY-1 <17> : K=2 expK=2 A=9 R=98 SFI=160 SA=qui GMF=qui Au=no",
    "To ALL de G4ABC: Anyone heard the 6m beacon from Zürich?",
]


def record(path, text):
    if path:
        with open(path, "a", encoding="utf-8") as f:
            f.write(text + "\n")


def read_line(conn):
    data = b""
    while not data.endswith(b"\n"):
        chunk = conn.recv(1)
        if not chunk:
            return None
        data += chunk
    return data.decode("utf-8", "replace").rstrip("\r\n")


def send(conn, data, slow):
    if not slow:
        conn.sendall(data)
        return
    # Pauses just long enough that the pieces arrive as separate reads; longer
    # ones only make the test wait.
    for i in range(0, len(data), 7):
        conn.sendall(data[i:i + 7])
        time.sleep(0.005)


# The node's answer to "show/wwv/2": a forecast line before the header (not
# shown), the header, two forecast lines, a line that is neither.
WWV_REPLY = ("  10-Dec-2026   21 <   9> K=2 -> No Storms, no storms\r\n"
             " Date        Hour   SFI   A   K Forecast                               Logger\r\n"
             "15-Dec-2026   09   150   5   2 No Storms -> No Storms       <WWV>\r\n"
             "15-Dec-2026   06   148   6   3 Minor w/G1 -> No Storms      <WWV>\r\n"
             "FAKE-1 de TEST 15-Dec-2026 0920Z dxspider >\r\n")


def send_traffic(conn, call, slow):
    text = "\r\n".join(line.format(call=call) for line in TRAFFIC) + "\r\n"
    data = text.encode("utf-8").replace(b"\r\n", b"\r\0\n", 2)
    # The announcement's "ü" is cut between two sends.
    cut = data.index("ü".encode()) + 1
    send(conn, data[:cut], slow)
    time.sleep(0.05)
    send(conn, data[cut:], slow)


def serve(conn, args):
    with conn:
        if args.mode == "silent":
            while conn.recv(1024):
                pass
            return
        slow = args.mode == "slow"
        send(conn, b"Welcome to the " + NODE.encode() + b" test node\r\n\r\nlogin: ", slow)
        call = read_line(conn)
        if call is None:
            return
        record(args.record, call)
        if args.password:
            send(conn, b"password: ", slow)
            password = read_line(conn)
            if password is None:
                return
            record(args.record, "<password:%d>" % len(password))
        if args.mode == "flood":
            burst = "".join(spot("SK1MMR-#", "14%03d.0" % (i % 350), "FL%03dOOD" % i, "CW 20 dB", "2300") + "\r\n"
                            for i in range(400)).encode()
            try:
                while True:
                    conn.sendall(burst)
            except OSError:
                return
        if args.replay:
            with open(args.replay, encoding="utf-8") as recorded:
                send(conn, "".join(line.rstrip("\r\n") + "\r\n" for line in recorded).encode("utf-8"), slow)
        else:
            send_traffic(conn, call, slow)
        while True:
            line = read_line(conn)
            if line is None:
                return
            record(args.record, line or "<empty>")
            if line.strip() == "show/wwv/2":
                send(conn, WWV_REPLY.encode("utf-8"), slow)
            if line.strip().lower() in ("quit", "bye"):
                conn.sendall(b"73 de " + NODE.encode() + b"\r\n")
                return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", default="normal", choices=["normal", "slow", "flood", "silent"])
    parser.add_argument("--password", action="store_true")
    parser.add_argument("--record", default="")
    parser.add_argument("--replay", default="")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(4)
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, args), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
