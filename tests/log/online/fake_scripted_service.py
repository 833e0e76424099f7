#!/usr/bin/env python3
"""Online-logbook service stand-in for the eQSL and HRDLOG tests.

Speaks TLS on 127.0.0.1 and an ephemeral port that it prints on its first
output line. Arguments: certificate, key, script file, record file, then the
paths it serves (a path ending in "/" serves everything below it).

Every GET or POST to a served path is recorded as one JSON line in the record
file (method, path without the query, the raw query, Content-Type, the raw
body and the form fields of the query and body) before it is answered, and
answered by the next line of the script file (read at each request, so a test
may append answers while the server runs). A script line is JSON:
  {"body": "..."}                          200 with that body (UTF-8)
  {"hex": "ff00"}                          200 with these bytes
  {"status": 500, "body": "..."}           another status
  {"close": true}                          the connection closes unanswered
With no script line left the answer is 503; other paths get 404.
"""
import http.server
import json
import ssl
import sys
import threading
import urllib.parse

CERT, KEY, SCRIPT, RECORD = sys.argv[1:5]
PATHS = sys.argv[5:]
LOCK = threading.Lock()
USED = [0]


def next_answer():
    with open(SCRIPT, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    if USED[0] >= len(lines):
        return {"status": 503, "body": ""}
    USED[0] += 1
    return json.loads(lines[USED[0] - 1])


def served(path):
    return any(path == p or (p.endswith("/") and path.startswith(p)) for p in PATHS)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_request(self, method):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length).decode("utf-8") if length else ""
        path, _, query = self.path.partition("?")
        with LOCK:
            fields = {}
            for text in (query, body):
                for k, v in urllib.parse.parse_qs(text, keep_blank_values=True).items():
                    fields[k] = v[0]
            entry = {"method": method, "path": path, "query": query,
                     "content_type": self.headers.get("Content-Type", ""),
                     "length": self.headers.get("Content-Length", ""), "raw": body, "fields": fields}
            with open(RECORD, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")
            answer = next_answer() if served(path) else {"status": 404, "body": ""}
        if answer.get("close"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        data = bytes.fromhex(answer["hex"]) if "hex" in answer else answer.get("body", "").encode("utf-8")
        self.send_response(answer.get("status", 200))
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.handle_request("GET")

    def do_POST(self):
        self.handle_request("POST")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
print(server.server_address[1], flush=True)
server.serve_forever()
