#!/usr/bin/env python3
"""QRZ Logbook API stand-in for the online-logbook tests.

Speaks TLS on 127.0.0.1 and an ephemeral port that it prints on its first
output line. Arguments: certificate, key, script file, record file.

Every POST /api is recorded as one JSON line in the record file (path,
Content-Type and the form fields of the body) before it is answered, and
answered by the next line of the script file (read at each request, so a test
may append answers while the server runs). A script line is JSON:
  {"body": "RESULT=OK&COUNT=1"}            200 with that body
  {"status": 500, "body": "..."}           another status
  {"close": true}                          the connection closes unanswered
With no script line left the answer is 503.
"""
import http.server
import json
import ssl
import sys
import threading
import urllib.parse

CERT, KEY, SCRIPT, RECORD = sys.argv[1:5]
LOCK = threading.Lock()
USED = [0]


def next_answer():
    with open(SCRIPT, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    if USED[0] >= len(lines):
        return {"status": 503, "body": ""}
    USED[0] += 1
    return json.loads(lines[USED[0] - 1])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8")
        with LOCK:
            fields = {k: v[0] for k, v in urllib.parse.parse_qs(body, keep_blank_values=True).items()}
            entry = {"path": self.path, "content_type": self.headers.get("Content-Type", ""),
                     "length": self.headers.get("Content-Length", ""), "raw": body, "fields": fields}
            with open(RECORD, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")
            answer = next_answer() if self.path == "/api" else {"status": 404, "body": ""}
        if answer.get("close"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        data = answer.get("body", "").encode("utf-8")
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
