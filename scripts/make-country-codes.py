#!/usr/bin/env python3
"""Builds data_files/country_codes.dat, the two-letter ISO 3166-1 country codes.

Reads iso_3166-1.json as Debian's iso-codes package installs it (nothing is
downloaded) and writes one code per line, sorted, after a "//" line naming
the source. The program's built-in sig prefix table takes these codes as the
POTA prefixes (and so the WCA and DCI ones) when no "sig_prefixes.dat" can be
read.

Usage: scripts/make-country-codes.py [path/to/iso_3166-1.json] [output folder]
"""

import json
import os
import sys

DEFAULT_SOURCE = "/usr/share/iso-codes/json/iso_3166-1.json"
FILE_NAME = "country_codes.dat"


def read_codes(path):
    with open(path, encoding="utf-8") as source:
        entries = json.load(source).get("3166-1")
    if not entries:
        sys.exit(f"{path}: no 3166-1 entries")
    codes = set()
    for entry in entries:
        code = entry.get("alpha_2", "")
        if len(code) != 2 or not code.isascii() or not code.isalpha() or not code.isupper():
            sys.exit(f"{path}: unexpected alpha_2 code {code!r}")
        codes.add(code)
    return sorted(codes)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "data_files")
    if not os.path.exists(source):
        sys.exit(f"{source} not found: install Debian's iso-codes package")
    codes = read_codes(source)
    with open(os.path.join(folder, FILE_NAME), "w", encoding="utf-8", newline="\n") as out:
        out.write("// ISO 3166-1 alpha-2 codes from Debian's iso-codes (iso_3166-1.json)\n")
        for code in codes:
            out.write(code + "\n")
    print(f"{len(codes)} codes written to {FILE_NAME}")


if __name__ == "__main__":
    main()
