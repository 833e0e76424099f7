#!/usr/bin/env python3
"""Draws the lamp pictures (green, grey, blue, red and yellow balls, and the
dark and light greys the spot table's lamps rest in on dark and light
windows) as small PNG files in data_files/lamps. Run from the source tree:
    python3 scripts/make-lamps.py
Only the standard library is used, so the pictures can be made anywhere."""

import math
import os
import struct
import zlib

SIZE = 32
COLOURS = {
    "green_ball": (40, 190, 60),
    "gray_ball": (150, 150, 150),
    "blue_ball": (50, 110, 220),
    "red_ball": (215, 40, 40),
    "yellow_ball": (235, 200, 30),
    "gray_ball_dark": (90, 90, 90),
    "gray_ball_light": (200, 200, 200),
}


def pixel(x, y, base):
    # A sphere lit from the upper left, with a soft edge.
    centre = (SIZE - 1) / 2.0
    radius = SIZE / 2.0 - 1.0
    dx, dy = (x - centre) / radius, (y - centre) / radius
    distance = math.hypot(dx, dy)
    if distance > 1.0 + 1.0 / radius:
        return (0, 0, 0, 0)
    alpha = 255 if distance <= 1.0 else int(255 * (1.0 + 1.0 / radius - distance) * radius)
    dz = math.sqrt(max(0.0, 1.0 - min(distance, 1.0) ** 2))
    light = max(0.0, (-0.45 * dx - 0.55 * dy + 0.7 * dz))
    shade = 0.45 + 0.55 * light
    highlight = max(0.0, light - 0.8) * 4.0
    channel = [min(255, int(c * shade + 255 * highlight * 0.6)) for c in base]
    return (channel[0], channel[1], channel[2], max(0, min(255, alpha)))


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data_files", "lamps")
    os.makedirs(folder, exist_ok=True)
    for name, colour in COLOURS.items():
        rows = [[pixel(x, y, colour) for x in range(SIZE)] for y in range(SIZE)]
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()
