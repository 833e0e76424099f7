#!/usr/bin/env python3
"""spotrelay beside the main program, as an operator runs them: one session
bus, a fresh HOME, a fake cluster node and fake POTA, DXSummit and WSPRnet
services on 127.0.0.1. The node's "DX de" line and the POTA spot must reach
the main program's delegate. Runs inside dbus-run-session.

Usage: spotrelay_end_to_end.py <vellumar> <spotrelay>
"""
import datetime
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

LIMIT = 180.0  # seconds: generous, for a loaded two-core machine
CALL = "N0CALL"
SPOT_LINE = "DX de W3LPL:     14025.0  K1ABC        CW 599 up 2 tnx for the run           1200Z"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition):
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    fail("gave up waiting for " + what)


class FakeNode(threading.Thread):
    """Prompts for the call without a line end, then sends one spot line."""

    def __init__(self):
        super().__init__(daemon=True)
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.port = self.server.getsockname()[1]
        self.received = b""

    def run(self):
        peer, _ = self.server.accept()
        peer.sendall(b"Welcome to the test node\r\nPlease enter your call: ")
        while CALL.encode() not in self.received:
            data = peer.recv(1024)
            if not data:
                return
            self.received += data
        peer.sendall(b"Hello " + CALL.encode() + b"\r\n" + SPOT_LINE.encode() + b"\r\n")
        while True:
            data = peer.recv(1024)
            if not data:
                return
            self.received += data


class Services(http.server.BaseHTTPRequestHandler):
    asked = set()

    def do_GET(self):
        Services.asked.add(self.path)
        now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S")
        if self.path == "/spot/activator":
            body = json.dumps([{"spotId": 1, "activator": "K1POTA", "spotter": "W1AW", "spotTime": now,
                                "frequency": "14074", "mode": "FT8", "reference": "K-0001", "comments": "tnx",
                                "grid6": "FN42aa", "latitude": 42.5, "longitude": -71.25}])
        elif self.path == "/api/v1/spots":
            body = "[]"
        else:
            body = "<html><body><table></table></body></html>"
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *arguments):
        pass


def debug_text(home):
    text = ""
    for root, _, names in os.walk(home):
        if root.endswith("debug_log_files"):
            for name in names:
                with open(os.path.join(root, name), errors="replace") as file:
                    text += file.read()
    return text


def spotrelay_log_written(home):
    for root, _, names in os.walk(home):
        if root.endswith("debug_log_files") and any(name.endswith(" spotrelay.txt") for name in names):
            return True
    return False


def write_settings(home, node_port, http_port):
    folder = os.path.join(home, ".config", "quenbrysoftware")
    os.makedirs(folder, exist_ok=True)
    address = "http://127.0.0.1:%d" % http_port
    with open(os.path.join(folder, "spotrelay.conf"), "w") as file:
        file.write("[General]\n")
        for key, value in (("dxcluster", "127.0.0.1"), ("port", node_port), ("callsign", CALL),
                           ("reconnect", "true"), ("pota", "true"), ("dxsummit", "true"), ("wsprnet", "true"),
                           ("pota_host", address), ("dxsummit_host", address), ("wsprnet_host", address)):
            file.write("%s=%s\n" % (key, value))


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    vellumar, spotrelay = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp(prefix="spotrelay-e2e-")
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                       XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                       XDG_STATE_HOME=home + "/.local/state", QT_QPA_PLATFORM="offscreen")
    node = FakeNode()
    node.start()
    services = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Services)
    threading.Thread(target=services.serve_forever, daemon=True).start()
    write_settings(home, node.port, services.server_address[1])

    main_program = subprocess.Popen([vellumar], env=environment)
    relay = None
    try:
        wait_for("the main program's log", lambda: "finishOpenDB:result:" in debug_text(home))
        relay = subprocess.Popen([spotrelay], env=environment)
        wait_for("the call sent to the node", lambda: (CALL + "\n").encode() in node.received)
        wait_for("the node's spot line in the main program",
                 lambda: "processExternalClusterLine:[%s] source:[127.0.0.1]" % SPOT_LINE in debug_text(home))
        wait_for("the POTA spot in the main program",
                 lambda: "processExternalClusterSpot:[K1POTA] source:[POTA]" in debug_text(home))
        wait_for("DXSummit and WSPRnet asked",
                 lambda: {"/api/v1/spots", "/drupal/wsprnet/spots"} <= Services.asked)
        if not spotrelay_log_written(home):
            fail("spotrelay wrote no debug log beside the main program's")
        if "appIsRunning:Vellumar Version" not in debug_text(home):
            fail("spotrelay did not see the main program")
        # A logout's SIGTERM ends spotrelay as Quit does: the node hears "quit".
        stop(relay)
        relay = None
        wait_for("spotrelay's quit to the node after SIGTERM", lambda: b"quit" in node.received.lower())
    finally:
        if relay:
            stop(relay)
        stop(main_program)
        services.shutdown()
    # A failed run keeps its home to be looked at.
    shutil.rmtree(home, ignore_errors=True)
    print("spotrelay end to end: passed")


if __name__ == "__main__":
    main()
