#!/usr/bin/env python3
"""Map-service stand-in for the web map tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line, then one line per request: "GET <path and query>".
  /maps/api/staticmap   a small PNG picture
  /maps/embed/v1/...    a small HTML page
  /page                 a small HTML page (a propagation page)
  /missing              404 with an HTML body
"""
import base64
import http.server
import sys

PNG = base64.b64decode(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==')
HTML = b'<html><body><p>map</p></body></html>'


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print('GET ' + self.path, flush=True)
        if self.path.startswith('/maps/api/staticmap'):
            self.answer(200, 'image/png', PNG)
        elif self.path.startswith('/maps/embed/v1/') or self.path.startswith('/page'):
            self.answer(200, 'text/html', HTML)
        else:
            self.answer(404, 'text/html', b'<html><body>not found</body></html>')

    def answer(self, status, kind, body):
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    sys.exit(main())
