#!/usr/bin/env python3
"""Builds the shipped flag images from Debian's iso-flags-png-320x240.

Writes, into data_files/flags/, one PNG per DXCC entity named by the entity
name with each word capitalised ("UNITED STATES" gives "United States.png"),
copied from the flag named for it in flag-entities.tsv beside this script;
copies the package's licence notice to data_files/flags/COPYRIGHT; and writes
data_files/unknown_flag.png (the package's generic flag) and
data_files/image_not_available.png (a drawn grey card with a cross).

Usage: scripts/make-flags.py [path/to/iso-flags-png-320x240] [data_files folder]
"""

import os
import shutil
import struct
import sys
import zlib

DEFAULT_SOURCE = "/usr/share/iso-flags-png-320x240"
DEFAULT_COPYRIGHT = "/usr/share/doc/iso-flags-png-320x240/copyright"
HERE = os.path.dirname(os.path.abspath(__file__))


def capitalised(name):
    """Each word (a run between blanks) starts upper-case, the rest lower-case,
    the way the program finds the file."""
    out = []
    start = True
    for ch in name:
        if ch in " \t\r\n":
            out.append(ch)
            start = True
        else:
            out.append(ch.upper() if start else ch.lower())
            start = False
    return "".join(out)


def read_table(path):
    table = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            entity, flag = line.split("\t")
            table.append((entity, flag))
    return table


def png(width, height, pixel):
    """A PNG of RGB pixels from pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def not_available_pixel(size):
    def pixel(x, y):
        border = x < 2 or y < 2 or x >= size - 2 or y >= size - 2
        cross = abs(x - y) < 3 or abs(x + y - (size - 1)) < 3
        inner = size // 4 <= x < size - size // 4 and size // 4 <= y < size - size // 4
        if border or (cross and inner):
            return (128, 128, 128)
        return (224, 224, 224)
    return pixel


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    data_files = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "data_files")
    flags = os.path.join(data_files, "flags")
    os.makedirs(flags, exist_ok=True)
    for entity, flag in read_table(os.path.join(HERE, "flag-entities.tsv")):
        shutil.copyfile(os.path.join(source, flag + ".png"), os.path.join(flags, capitalised(entity) + ".png"))
    copyright_file = os.path.join(os.path.dirname(source.rstrip("/")), "doc", os.path.basename(source.rstrip("/")), "copyright")
    if not os.path.exists(copyright_file):
        copyright_file = DEFAULT_COPYRIGHT
    shutil.copyfile(copyright_file, os.path.join(flags, "COPYRIGHT"))
    shutil.copyfile(os.path.join(source, "_generic.png"), os.path.join(data_files, "unknown_flag.png"))
    with open(os.path.join(data_files, "image_not_available.png"), "wb") as f:
        f.write(png(128, 128, not_available_pixel(128)))


if __name__ == "__main__":
    main()
