#!/usr/bin/env python3
"""Callbook picture server stand-in for the entry panel's picture tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line, and serves the files of the folder given as its argument (a JPEG, an
error document, an HTML page, a truncated JPEG, a PNG claiming a huge size).
/stall/... never answers (the client's time-out ends the request); a missing
file gives 404.
"""
import http.server
import os
import sys
import threading

FOLDER = sys.argv[1]
STOP = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        name = self.path.lstrip("/")
        if name.startswith("stall/"):
            STOP.wait(120)
            return
        path = os.path.join(FOLDER, os.path.basename(name))
        if not os.path.isfile(path):
            body = b"<html><body><h1>404 Not Found</h1></body></html>"
            self.send_response(404)
            self.send_header("Content-Type", "text/html")
        else:
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
