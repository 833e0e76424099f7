#!/usr/bin/env python3
"""QRZCQ XML callbook stand-in for the lookup tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line. Paths are /<mode>/xml/?...; the mode picks the answer:
  ok          login with password "hunter2" gives the key "key-1"; a lookup
              with that key answers a station (a bare "&" and an escaped one
              in its values), NOONE is not found, any other key is refused
  loginerror  every login is refused
"""
import http.server
import urllib.parse

KEY = "key-1"


def database(inner, version=""):
    attribute = ' version="%s"' % version if version else ""
    return '<?xml version="1.0"?><QRZCQDatabase%s>%s</QRZCQDatabase>' % (attribute, inner)


def login(query, mode):
    if mode == "loginerror" or query.get("password") != ["hunter2"]:
        return database("<Session><Error>Username or password wrong</Error></Session>", "0.5")
    return database("<Session><Key>%s</Key><Count>12</Count><SubExp>2027-01-01</SubExp>"
                    "<GMTime>Tue Dec 15 03:00:00 2026</GMTime></Session>" % KEY, "0.5")


def station(call):
    return database("<Callsign><call>%s</call><name>Ann Bee</name><address>Smith & Sons &amp; Co</address>"
                    "<city>Springfield</city><county>0</county><cq>5</cq><itu>8</itu><iota>0</iota>"
                    "<eqsl>1</eqsl><mqsl>y</mqsl><lotw>Y</lotw><website></website>"
                    "<latitude>95.0</latitude><longitude>10.0</longitude><locator>FN31pr</locator>"
                    "</Callsign><Session><Key>%s</Key><Count>13</Count></Session>" % (call, KEY))


def answer(mode, query):
    if "username" in query:
        return login(query, mode)
    if query.get("s") != [KEY]:
        return database("<Session><Error>Invalid session key</Error></Session>")
    call = query.get("callsign", [""])[0]
    if call == "NOONE":
        return database("<Session><Error>Not found: NOONE</Error></Session>")
    return station(call)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        mode = parts.path.lstrip("/").split("/", 1)[0]
        body = answer(mode, urllib.parse.parse_qs(parts.query)).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
