#!/usr/bin/env python3
"""Draws the pictures that keep the place of a detached panel in the main
window (log.png, maps.png, bands.png in data_files/place_keepers) and the
program's window icon (data_files/vellumar.png). Run from the source tree:
    python3 scripts/make-window-pictures.py
Only the standard library is used, so the pictures can be made anywhere."""

import math
import os
import struct
import zlib


def png(width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = []
    for y in range(height):
        rows.append(b"\x00" + bytes(v for x in range(width) for v in pixel(x, y)))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


W, H = 320, 200
PAPER = (232, 232, 236, 255)
INK = (170, 174, 184, 255)


def log_page(x, y):
    # Ruled rows of a log table under a heading row.
    if 16 <= y < 34 and 16 <= x < W - 16:
        return (196, 200, 210, 255)
    if y > 34 and (y - 34) % 18 == 0 and 16 <= x < W - 16:
        return INK
    return PAPER


def maps_page(x, y):
    # A graticule of a world map with an outline.
    cx, cy = W / 2, H / 2
    nx, ny = (x - cx) / (W / 2 - 12), (y - cy) / (H / 2 - 12)
    if nx * nx + ny * ny > 1.0:
        return PAPER
    if abs(nx * nx + ny * ny - 1.0) < 0.03:
        return INK
    if abs((x - cx) % 40) < 1.0 or abs((y - cy) % 30) < 1.0:
        return INK
    return (220, 226, 236, 255)


def bands_page(x, y):
    # Band segments with tick marks along a scale.
    if 20 <= x < W - 20 and H - 40 <= y < H - 38:
        return INK
    if 20 <= x < W - 20 and H - 48 <= y < H - 40 and (x - 20) % 20 == 0:
        return INK
    for left, right in ((30, 90), (120, 150), (180, 260)):
        if left <= x < right and 40 <= y < H - 60:
            return (200, 206, 220, 255)
    return PAPER


def icon(x, y, size=64):
    # A blue disc with a white V.
    c = (size - 1) / 2.0
    d = math.hypot(x - c, y - c)
    if d > size / 2.0:
        return (0, 0, 0, 0)
    left = abs((x - 16) - (y - 14) * 0.34) < 4.0 and 14 <= y <= 50
    right = abs((47 - x) - (y - 14) * 0.34) < 4.0 and 14 <= y <= 50
    if left or right:
        return (255, 255, 255, 255)
    return (40, 90, 170, 255)


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data_files")
    folder = os.path.join(data, "place_keepers")
    os.makedirs(folder, exist_ok=True)
    for name, pixel in (("log", log_page), ("maps", maps_page), ("bands", bands_page)):
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(W, H, pixel))
    with open(os.path.join(data, "vellumar.png"), "wb") as out:
        out.write(png(64, 64, icon))


if __name__ == "__main__":
    main()
