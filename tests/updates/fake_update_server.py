#!/usr/bin/env python3
"""Update server stand-in for the data-file updater tests.

Serves the files of a folder (argument 1) with their modification time as
Last-Modified, on 127.0.0.1 and an ephemeral port that it prints on its first
output line. With a certificate and key file (arguments 2 and 3) it speaks
TLS only. The first path element picks a behaviour:
  /files/NAME    the file, with Last-Modified
  /nodate/NAME   the file, without Last-Modified
  /gone/NAME     404 with the file's Last-Modified and an HTML body
  /error/NAME    HEAD answers like /files, GET answers 500 with an HTML body
  /short/NAME    the file's headers, then half its body and a closed socket
  /slow/NAME     the headers come after 5 seconds
  /stall/NAME    the file's headers and half its body, then 5 seconds of silence
Anything else, or a missing file, answers 404.
"""
import email.utils
import http.server
import os
import ssl
import sys
import time

ROOT = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(with_body=False)

    def do_GET(self):
        self.answer(with_body=True)

    def answer(self, with_body):
        parts = self.path.lstrip("/").split("/", 1)
        mode, name = (parts + [""])[:2]
        path = os.path.join(ROOT, os.path.basename(name))
        if mode not in ("files", "nodate", "gone", "error", "short", "slow", "stall") or not os.path.isfile(path):
            return self.plain(404, b"<html>not found</html>", with_body)
        if mode == "gone":
            return self.plain(404, b"<html>not found</html>", with_body, path)
        if mode == "slow":
            time.sleep(5)
        if mode == "error" and with_body:
            return self.plain(500, b"<html>internal error</html>" * 10, with_body)
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        if mode != "nodate":
            self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True))
        self.end_headers()
        if not with_body:
            return
        if mode in ("short", "stall"):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            if mode == "stall":
                time.sleep(5)
            self.close_connection = True
            return
        self.wfile.write(body)

    def plain(self, code, body, with_body, dated_by=None):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        if dated_by:
            self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(dated_by), usegmt=True))
        self.end_headers()
        if with_body:
            self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    # The handshake runs in the connection's own thread, so a refused client
    # never holds up the accept loop.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
print(server.server_address[1], flush=True)
server.serve_forever()
