#!/usr/bin/env python3
"""QRZ XML stand-in for the QRZ client tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line. Requests, ";"-separated as QRZ takes them:
  /xml/current/?username=U;password=P;agent=A   a key ("KEY1", "KEY2", ...),
                                                or an error for password "wrong"
  /xml/current/?s=KEY;callsign=CALL             by the call:
      a key the server did not hand out: "Session Timeout"
      STALL       no answer for 20 s
      FORBID      QRZ's 403 page with status 403
      W1AW, K1ABC a station record and the session
      anything else  "Not found: CALL"
  /list2/vlmrfc_data_files/qrz_check.dat        two account pages and a stranger
  /empty/vlmrfc_data_files/qrz_check.dat        an empty list
  /log                                          the paths asked so far, one a line
"""
import http.server
import sys
import time
import urllib.parse

asked = []
keys = []

SESSION = "<Session><Key>{key}</Key><Count>1234</Count><SubExp>Wed Jan 1 2031</SubExp>" \
          "<GMTime>Sun Dec 14 12:00:00 2026</GMTime></Session>"


def database(body):
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<QRZDatabase version="1.34" xmlns="http://xmldata.qrz.com">' + body + '</QRZDatabase>').encode()


def station(call, key):
    return database("<Callsign><call>{0}</call><fname>ANN</fname><name>SMITH</name><addr2>Newington</addr2>"
                    "<state>CT</state><country>United States</country><lat>41.714</lat><lon>-72.727</lon>"
                    "<grid>FN31pr</grid><geoloc>user</geoloc><dxcc>291</dxcc><lotw>1</lotw></Callsign>"
                    .format(call) + SESSION.format(key=key))


FORBIDDEN = (b'<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML 2.0//EN">\n<html><head><title>403 Forbidden</title>'
             b'</head><body><h1>Forbidden</h1></body></html>')


def parameters(query):
    return dict(part.split("=", 1) for part in query.split(";") if "=" in part)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="text/xml"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path == "/log":
            return self.answer(200, "\n".join(asked).encode(), "text/plain")
        asked.append(self.path)
        if path.endswith("qrz_check.dat"):
            port = self.server.server_address[1]
            lines = {"/list2/": "https://www.qrz.test/xcheck?u=1\nnothing here\n"
                                "https://evil.test/xcheck\nhttps://www.qrz.test/page/xcheck\n",
                     "/empty/": ""}
            body = next((v for k, v in lines.items() if path.startswith(k)), None)
            return self.answer(200, body.encode(), "text/plain") if body is not None else self.answer(404, b"")
        values = parameters(urllib.parse.unquote(query) if "username=" in query else query)
        if "username" in values:
            if values.get("password") == "wrong":
                return self.answer(200, database("<Session><Error>Username/password incorrect</Error>"
                                                 "<GMTime>Sun Dec 14 12:00:00 2026</GMTime></Session>"))
            keys.append("KEY%d" % (len(keys) + 1))
            return self.answer(200, database(SESSION.format(key=keys[-1])))
        call = values.get("callsign", "")
        if values.get("s") not in keys:
            return self.answer(200, database("<Session><Error>Session Timeout</Error></Session>"))
        if call == "STALL":
            time.sleep(20)
        if call == "FORBID":
            return self.answer(403, FORBIDDEN, "text/html")
        if call in ("W1AW", "K1ABC"):
            return self.answer(200, station(call, values["s"]))
        return self.answer(200, database("<Session><Error>Not found: {0}</Error>".format(call)
                                         + "<Key>{0}</Key></Session>".format(values["s"])))


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
