#!/usr/bin/env python3
"""Callbook stand-in for the lookup tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line. The first path element picks the answer:
  /station/...   a station record (name, grid FN31pr)
  /notfound/...  the service's "not found" answer
  /stall/...     no answer for 20 s
  /error/...     status 500
"""
import http.server
import sys
import time

STATION = b"<station><name>Ann</name><grid>FN31pr</grid></station>"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        mode = self.path.lstrip("/").split("/", 1)[0].split("?", 1)[0]
        if mode == "stall":
            time.sleep(20)
        status, body = {"station": (200, STATION),
                        "notfound": (200, b"<notfound/>")}.get(mode, (500, b"server error"))
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
