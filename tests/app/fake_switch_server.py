#!/usr/bin/env python3
"""Feature-switch server stand-in for the start-up tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line. The first path element picks the answer:
  /ok01/...     200 with the body "01" and a line end
  /one/...      200 with the body "1"
  /empty/...    200 with an empty body
  /html/...     200 with an HTML page
  /missing/...  404 with an HTML error page
  /silent/...   never answers (the client's time-out ends the request)
"""
import http.server
import sys
import time

PAGES = {
    "ok01": (200, "text/plain", b"01\n"),
    "one": (200, "text/plain", b"1"),
    "empty": (200, "text/plain", b""),
    "html": (200, "text/html", b"<html><body>Down for maintenance</body></html>"),
    "missing": (404, "text/html", b"<html><body><h1>404 Not Found</h1></body></html>"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        mode = self.path.lstrip("/").split("/", 1)[0]
        if mode == "silent":
            time.sleep(30)
            return
        status, kind, body = PAGES.get(mode, PAGES["missing"])
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
