#!/usr/bin/env python3
"""HamQTH XML callbook stand-in for the lookup tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line. Paths are /<mode>/xml.php?...; the mode picks the answer:
  ok          login with password "hunter2" gives the session id "sess-1";
              a lookup with that id answers a station, NOONE is not found,
              any other id is an expired session
  loginerror  every login is refused
"""
import http.server
import urllib.parse

SESSION_ID = "sess-1"


def session(inner):
    return ('<?xml version="1.0"?><HamQTH version="2.8" xmlns="https://www.hamqth.com">'
            "<session>%s</session></HamQTH>" % inner)


def station(call):
    return ('<?xml version="1.0"?><HamQTH version="2.8" xmlns="https://www.hamqth.com"><search>'
            "<callsign>%s</callsign><nick>AB</nick><adr_name>AB CD</adr_name><qth>Springfield</qth>"
            "<adr_city>Springfield</adr_city><adr_street1>1 Main St</adr_street1><us_state>CT</us_state>"
            "<cq>5</cq><itu>0</itu><qsl>Y</qsl><eqsl>1</eqsl><lotw>Y</lotw><web></web>"
            "<grid>FN31pr</grid><latitude>0</latitude><longitude>0</longitude>"
            "</search></HamQTH>" % call)


def answer(mode, query):
    if "u" in query:
        if mode == "loginerror" or query.get("p") != ["hunter2"]:
            return session("<error>Wrong user name or password</error>")
        return session("<session_id>%s</session_id>" % SESSION_ID)
    if query.get("id") != [SESSION_ID]:
        return session("<error>Session does not exist or expired</error>")
    call = query.get("callsign", [""])[0]
    if call == "NOONE":
        return session("<error>Callsign not found</error>")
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
