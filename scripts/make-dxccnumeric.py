#!/usr/bin/env python3
"""Builds data_files/dxccnumeric_1.dat, the DXCC award's entity list.

Reads cty.csv (the "big" country file of country-files.com, as Debian's
hamradio-files package installs it; nothing is downloaded) for the names and
numbers of the current entities, and scripts/flag-entities.tsv for their
two-letter ISO codes. Writes one line per entity, in entity-number order:

  name TAB number TAB comment TAB start TAB end TAB ISO code

The country file lists no deleted entities and no validity dates, so the
comment, start and end fields stay empty; the data-file update replaces the
whole file with one that carries them.

Usage: scripts/make-dxccnumeric.py [path/to/cty.csv] [output folder]
"""

import csv
import os
import sys

DEFAULT_SOURCE = "/usr/share/hamradio-files/cty.csv"


def read_entities(path):
    """Entity number to name; starred regions are not entities of their own."""
    entities = {}
    with open(path, newline="", encoding="utf-8") as source:
        for number, row in enumerate(csv.reader(source), start=1):
            if not row:
                continue
            if len(row) < 10:
                sys.exit(f"{path}:{number}: expected 10 fields, found {len(row)}")
            if row[0].startswith("*"):
                continue
            entities.setdefault(int(row[2]), row[1].strip())
    return entities


def read_iso_codes(path):
    """Entity name to two-letter ISO code; longer flag names carry no code."""
    codes = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or "\t" not in line:
                continue
            name, flag = line.rstrip("\n").split("\t", 1)
            if len(flag) == 2 and flag.isalpha():
                codes[name] = flag.upper()
    return codes


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "data_files")
    if not os.path.exists(source):
        sys.exit(f"{source} not found: install hamradio-files or name a cty.csv")
    entities = read_entities(source)
    codes = read_iso_codes(os.path.join(root, "scripts", "flag-entities.tsv"))
    lines = [f"{name}\t{number}\t\t\t\t{codes.get(name, '')}" for number, name in sorted(entities.items())]
    with open(os.path.join(output, "dxccnumeric_1.dat"), "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{len(lines)} entities, {sum(1 for n in entities.values() if n in codes)} with an ISO code")


if __name__ == "__main__":
    main()
