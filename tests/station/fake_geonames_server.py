#!/usr/bin/env python3
"""Reverse-geocoder stand-in (the GeoNames nearby-place service) for the
station geolocation tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first output
line. The first path element picks the answer:
  /place/...     a place in Pennsylvania, America/New_York; its county only
                 from the postal code request (findNearbyPostalCodesJSON)
  /county/...    the same place with its county; no postal code answer (404)
  /digits/...    a place whose administrative area is "12"
  /none/...      no place
  /refused/...   the service's error object (account not allowed)
  /array/...     a JSON array, not an object
  /garbage/...   a body that is no JSON
  /missing/...   404
Every request must carry lat, lng and username, the nearby-place request also
style=FULL; without them the answer is 400.
"""
import http.server
import json
import sys
import urllib.parse

PLACE = {"geonames": [{
    "name": "Philadelphia", "adminName1": "Pennsylvania", "countryName": "United States",
    "countryCode": "US", "lat": "39.95", "lng": "-75.16",
    "timezone": {"timeZoneId": "America/New_York", "gmtOffset": -5}}]}
COUNTY = {"geonames": [dict(PLACE["geonames"][0], adminName2="Philadelphia County")]}
POSTAL = {"postalCodes": [{
    "postalCode": "19103", "adminName1": "Pennsylvania", "adminName2": "Philadelphia",
    "countryCode": "US", "placeName": "Philadelphia", "lat": 39.95, "lng": -75.17}]}
DIGITS = {"geonames": [{
    "name": "Somewhere", "adminName1": "12", "countryName": "Brazil",
    "countryCode": "BR", "lat": "-10.0", "lng": "-50.0",
    "timezone": {"timeZoneId": "America/Sao_Paulo"}}]}

PAGES = {
    "place": (200, json.dumps(PLACE).encode()),
    "county": (200, json.dumps(COUNTY).encode()),
    "digits": (200, json.dumps(DIGITS).encode()),
    "none": (200, b'{"geonames": []}'),
    "refused": (200, b'{"status": {"message": "user account not enabled", "value": 10}}'),
    "array": (200, b'[1, 2, 3]'),
    "garbage": (200, b'<html>not json</html>'),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parsed = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(parsed.query)
        mode = parsed.path.lstrip("/").split("/", 1)[0]
        postal = parsed.path.endswith("/findNearbyPostalCodesJSON")
        status, body = PAGES.get(mode, (404, b"not found"))
        if postal:
            status, body = {"place": (200, json.dumps(POSTAL).encode()),
                            "county": (404, b"not found")}.get(mode, (status, body))
        if not all(key in query for key in ("lat", "lng", "username")) or (
                not postal and query.get("style") != ["FULL"]):
            status, body = 400, b"missing parameters"
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
