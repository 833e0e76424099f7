#!/usr/bin/env python3
"""Weather and time-zone stand-ins for the station-time tests.

Listens on 127.0.0.1 and an ephemeral port that it prints on its first
output line. The latitude picks the answer, so one server serves each case:
  /data/2.5/weather?lat=..&lon=..&mode=xml&APPID=..   OpenWeather XML:
      lat 10: 300 K "clear sky"; lat 20: truncated XML; lat 30: a 10 MB body;
      lat 40: the temperature as text; lat 50: an error status.
  /v1/current.json?key=..&q=lat,lon                   WeatherAPI JSON:
      lat 10: 26.9 C / 80.4 F "Sunny"; lat 20: not JSON; other: no "current".
  /forecast/<key>/lat,lon                             Dark Sky JSON:
      50 F "Drizzle" in Europe/Paris; lat 20: an unknown zone name.
  /timezoneJSON?lat=..&lng=..&username=..             GeoNames:
      lat 10: "Asia/Tokyo"; lat 20: only "rawOffset"; lat 30: not JSON.
Every request path is printed on its own line (after the port).
"""
import http.server
import sys
import urllib.parse

OPEN_WEATHER = (b"<?xml version='1.0'?><current><city id='1' name='Test'><country>JP</country></city>"
                b"<temperature value='300' min='299' max='301' unit='kelvin'/>"
                b"<weather number='800' value='clear sky' icon='01d'/></current>")
OPEN_WEATHER_TEXT_TEMPERATURE = (b"<?xml version='1.0'?><current><temperature value='hot'/>"
                                 b"<weather value='clear sky'/></current>")


def latitude(query, name="lat"):
    try:
        return round(float(query.get(name, ["0"])[0]))
    except ValueError:
        return 0


def open_weather(query):
    lat = latitude(query)
    if lat == 10:
        return 200, OPEN_WEATHER
    if lat == 20:
        return 200, OPEN_WEATHER[:60]
    if lat == 30:
        return 200, b"<current>" + b"x" * (10 * 1024 * 1024) + b"</current>"
    if lat == 40:
        return 200, OPEN_WEATHER_TEXT_TEMPERATURE
    return 500, b"server error"


def weather_api(query):
    lat = latitude({"lat": [query.get("q", ["0,0"])[0].split(",")[0]]})
    if lat == 10:
        return 200, b'{"current": {"temp_c": 26.9, "temp_f": 80.4, "condition": {"text": "Sunny"}}}'
    if lat == 20:
        return 200, b"<html>not json</html>"
    return 200, b'{"location": {}}'


def dark_sky(path):
    lat = round(float(path.rsplit("/", 1)[1].split(",")[0]))
    zone = b"Mars/Olympus" if lat == 20 else b"Europe/Paris"
    return 200, b'{"timezone": "' + zone + b'", "currently": {"summary": "Drizzle", "temperature": 50}}'


def geonames(query):
    lat = latitude(query)
    if lat == 10:
        return 200, b'{"timezoneId": "Asia/Tokyo", "rawOffset": 9, "gmtOffset": 9}'
    if lat == 20:
        return 200, b'{"rawOffset": 2}'
    return 200, b"{not json"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(parts.query)
        print(self.path, flush=True)
        if parts.path.endswith("/data/2.5/weather"):
            status, body = open_weather(query)
        elif parts.path.endswith("/v1/current.json"):
            status, body = weather_api(query)
        elif "/forecast/" in parts.path:
            status, body = dark_sky(parts.path)
        elif parts.path.endswith("/timezoneJSON"):
            status, body = geonames(query)
        else:
            status, body = 404, b"not found"
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
