#!/usr/bin/env python3
"""HamCall and Tarnlic stand-ins for the callbook client tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first
output line.
  /call?username=..&password=..&rawlookup=1&callsign=..   HamCall raw lookup:
      password "secret" and call K1ABC: a station line in tag bytes;
      call W1NF: the call and "NOT FOUND" in HTML tags;
      any other password: an error line.
  /perl/quenbry.pl?callsign=..&source=quenbry             Tarnlic:
      call W1AW: one "data" record; any other: the refusal in capitals.
"""
import http.server
import sys
import urllib.parse

HAMCALL_STATION = (b"HamCall raw lookup\n\n"
                   b"\xb5K1ABC\xb6E\xb8ANN\xbaSMITH\xbcPO BOX 5\xbfHARTFORD\xc0CT\xc1"
                   b"06101\xc6HARTFORD\xc8  41.71\xc9-72.68\xcaFN31pr\xfb5\xfc8\n")
HAMCALL_NOT_FOUND = b"<html><b>W1NF</b> <i>NOT FOUND</i></html>\n"
HAMCALL_ERROR = b"Error: login refused\n"

TARNLIC_STATION = (b"<?xml version='1.0'?><reply><data><call>W1AW</call><name>ARRL HQ</name>"
                   b"<street1>225 Main St</street1><city>Newington</city><state>CT</state>"
                   b"<zip>06111</zip><lat>41.7147</lat><long>-72.7272</long></data></reply>")


def hamcall(query):
    if query.get("password") != ["secret"]:
        return HAMCALL_ERROR
    call = query.get("callsign", [""])[0]
    return HAMCALL_STATION if call == "K1ABC" else HAMCALL_NOT_FOUND


def tarnlic(query):
    call = query.get("callsign", [""])[0]
    if call == "W1AW":
        return TARNLIC_STATION
    return b"SORRY, YOUR REQUEST FOR CALLSIGN " + call.encode() + b" DID NOT MATCH"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(parts.query)
        routes = {"/call": hamcall, "/perl/quenbry.pl": tarnlic}
        route = routes.get(parts.path)
        status, body = (200, route(query)) if route else (404, b"no such page")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
