#!/usr/bin/env python3
"""Club Log stand-in for the online-logbook tests.

Speaks TLS on 127.0.0.1 and an ephemeral port that it prints on its first
output line. Arguments: certificate, key, script file, record file.

Every POST is recorded as one JSON line in the record file: path, the
Content-Type and Content-Length headers, the raw body in base64, the form
fields of a urlencoded body, and the monotonic times it was received and
answered. It is answered by the first unused line of the script file (read at
each request) whose "path" is the request's, or that names no path. A line:
  {"path": "/realtime.php", "body": "OK"}   200 with that body
  {"status": 500, "body": "..."}             another status
  {"close": true}                            the connection closes unanswered
  {"delay": 2.5, ...}                        answered that many seconds later
With no line left the answer is 503.
"""
import base64
import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse

CERT, KEY, SCRIPT, RECORD = sys.argv[1:5]
LOCK = threading.Lock()
USED = set()


def next_answer(path):
    with open(SCRIPT, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    for number, line in enumerate(lines):
        answer = json.loads(line)
        if number not in USED and answer.get("path", path) == path:
            USED.add(number)
            return answer
    return {"status": 503, "body": ""}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        received = time.monotonic()
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length)
        content_type = self.headers.get("Content-Type", "")
        fields = {}
        if content_type.startswith("application/x-www-form-urlencoded"):
            fields = {k: v[0] for k, v in
                      urllib.parse.parse_qs(raw.decode("utf-8", "replace"), keep_blank_values=True).items()}
        with LOCK:
            answer = next_answer(self.path)
        if answer.get("delay"):
            time.sleep(answer["delay"])
        entry = {"path": self.path, "content_type": content_type,
                 "length": self.headers.get("Content-Length", ""),
                 "raw": base64.b64encode(raw).decode("ascii"), "fields": fields,
                 "received": received, "answered": time.monotonic()}
        with LOCK:
            with open(RECORD, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")
        if answer.get("close"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        data = answer.get("body", "").encode("utf-8")
        if "hex" in answer:
            data = bytes.fromhex(answer["hex"])
        self.send_response(answer.get("status", 200))
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
print(server.server_address[1], flush=True)
server.serve_forever()
