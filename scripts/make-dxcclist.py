#!/usr/bin/env python3
"""Builds the shipped prefix lists from the public country files.

Reads cty.csv (the "big" country file of country-files.com, shipped by
Debian's hamradio-files package) and writes, into data_files/:

  dxcclist.dat   prefix TAB entity TAB continent TAB ITU zone TAB CQ zone
                 TAB entity number [TAB E]; "=" full-call entries become
                 exception lines ending in "E".
  bearings.dat   prefix TAB entity TAB continent TAB CQ zone TAB longitude
                 (west positive) TAB latitude, sorted by prefix.
  countries.dat  primary prefix TAB latitude TAB longitude (east positive)
                 TAB entity name.

Usage: scripts/make-dxcclist.py [path/to/cty.csv] [output folder]
"""

import csv
import os
import re
import sys
from collections import OrderedDict

DEFAULT_SOURCE = "/usr/share/hamradio-files/cty.csv"

# One entry of the alias list: optional "=", the prefix or call, then any of
# the per-entry overrides (CQ) [ITU] <lat/lon> {continent} ~UTC offset~.
ALIAS = re.compile(r"^(=?)([A-Za-z0-9/]+)((?:\(\d+\)|\[\d+\]|<[^>]*>|\{[A-Za-z]{2}\}|~[^~]*~)*)$")
OVERRIDE = re.compile(r"\((\d+)\)|\[(\d+)\]|<([^/>]*)/([^>]*)>|\{([A-Za-z]{2})\}|~([^~]*)~")
VERSION_MARK = re.compile(r"^VER\d{8}$|^VERSION$")

# One-letter suffixes that make a separate entity of the prefix before them
# (SV2ASP/A is Mount Athos). The resolver matches them through prefix lines of
# the form "SV/A", which the country file has no use for, so they are added
# here, each taking its entity from the country file by number.
COUNTRY_SUFFIX_LINES = [
    ("SV/A", 180),   # Mount Athos
    ("FR/G", 99),    # Glorioso Islands
    ("FR/J", 124),   # Juan de Nova
    ("FR/E", 124),   # Europa
    ("FR/T", 276),   # Tromelin Island
    ("FT/W", 41),    # Crozet Island
    ("FT/X", 131),   # Kerguelen Islands
    ("FT/Z", 10),    # Amsterdam & St. Paul Is.
    ("ZK1/N", 191),  # North Cook Islands
    ("ZK1/S", 234),  # South Cook Islands
]


class Entity:
    def __init__(self, row):
        self.primary = row[0].lstrip("*")
        self.starred = row[0].startswith("*")
        self.name = row[1]
        self.number = int(row[2])
        self.continent = row[3]
        self.cq = row[4]
        self.itu = row[5]
        self.latitude = float(row[6])
        self.longitude_west = float(row[7])
        self.aliases = row[9].strip().rstrip(";").split()


class Line:
    def __init__(self, prefix, entity, exception):
        self.prefix = prefix
        self.entity = entity
        self.exception = exception
        self.cq = entity.cq
        self.itu = entity.itu
        self.continent = entity.continent
        self.latitude = entity.latitude
        self.longitude_west = entity.longitude_west
        self.overridden = False

    def apply(self, overrides):
        for cq, itu, lat, lon, continent, _utc in OVERRIDE.findall(overrides):
            self.overridden = True
            if cq:
                self.cq = cq
            if itu:
                self.itu = itu
            if lat and lon:
                self.latitude = float(lat)
                self.longitude_west = float(lon)
            if continent:
                self.continent = continent.upper()


def read_entities(path):
    entities = []
    with open(path, newline="", encoding="utf-8") as source:
        for number, row in enumerate(csv.reader(source), start=1):
            if not row:
                continue
            if len(row) < 10:
                sys.exit(f"{path}:{number}: expected 10 fields, found {len(row)}")
            entities.append(Entity(row))
    return entities


def name_owners(entities):
    """Entity number to the entity whose name stands for it.

    Starred entries are regions the contest lists count apart (Sicily, Shetland,
    European Turkey); for DXCC they belong to the entity of the same number,
    so their lines carry that entity's name. A starred entry whose number has
    no other entry is an entity of its own.
    """
    owners = {}
    for entity in entities:
        if not entity.starred:
            owners[entity.number] = entity
    for entity in entities:
        if entity.starred and entity.number not in owners:
            owners[entity.number] = entity
    return owners


def lines_of(entity, owner, version):
    prefixes_with_overrides, plain_prefixes, exceptions = [], [], []
    for alias in entity.aliases:
        match = ALIAS.match(alias)
        if not match:
            sys.exit(f"unreadable entry {alias!r} of {entity.primary}")
        is_exception, text, overrides = match.groups()
        if is_exception and VERSION_MARK.match(text):
            version.append(text)
            continue
        line = Line(text.upper(), owner, bool(is_exception))
        # Zones, continent and position come from the region itself.
        line.cq, line.itu, line.continent = entity.cq, entity.itu, entity.continent
        line.latitude, line.longitude_west = entity.latitude, entity.longitude_west
        line.apply(overrides)
        if line.exception:
            exceptions.append(line)
        elif line.overridden:
            prefixes_with_overrides.append(line)
        else:
            plain_prefixes.append(line)
    # The last prefix line read for a number becomes the entity's record in
    # the resolver's number index, so the entity's own zones come last; an
    # entity known only by exceptions is represented by its first exception,
    # so those with the entity's own zones come first.
    exceptions.sort(key=lambda line: line.overridden)
    return prefixes_with_overrides + plain_prefixes + exceptions


def base_prefix(prefix):
    """The longest "/"-separated part of a prefix, as the resolver reads it."""
    return max(prefix.split("/"), key=len)


def suffix_rule_guards(plain_lines):
    """Plain lines that keep the suffix-rule lines away from plain calls.

    The resolver matches a call without a country suffix against the base
    part of every prefix line, the first of equally long matches in sorted
    order winning; so "FT/W" would make every FT call Crozet and "ZK1/N" every
    ZK1 call North Cook. A plain line with the same base sorts before the
    suffix line and takes those calls. It gives them what the country file
    itself gives the base: the entity of its longest prefix line.
    """
    by_prefix = {line.prefix: line for line in plain_lines}
    guards = []
    for prefix, _number in COUNTRY_SUFFIX_LINES:
        base = base_prefix(prefix)
        if base in by_prefix or any(guard.prefix == base for guard in guards):
            continue
        owner = next((by_prefix[base[:length]] for length in range(len(base), 0, -1)
                      if base[:length] in by_prefix), None)
        if owner is None:
            sys.exit(f"no prefix line of the country file begins {base}; "
                     f"the suffix line {prefix} would take every {base} call")
        guard = Line(base, owner.entity, False)
        guard.cq, guard.itu, guard.continent = owner.cq, owner.itu, owner.continent
        guard.latitude, guard.longitude_west = owner.latitude, owner.longitude_west
        guards.append(guard)
    return guards


def dxcclist_row(line):
    fields = [line.prefix, line.entity.name, line.continent, line.itu, line.cq, str(line.entity.number)]
    if line.exception:
        fields.append("E")
    return "\t".join(fields)


def number_text(value):
    return f"{value:.2f}"


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "data_files")

    entities = read_entities(source)
    owners = name_owners(entities)

    version = []
    # Regions first, so that the entity's own lines are read after them.
    ordered = [e for e in entities if e.starred] + [e for e in entities if not e.starred]
    lines = []
    for entity in ordered:
        lines.extend(lines_of(entity, owners[entity.number], version))

    seen = OrderedDict()
    unique = []
    for line in lines:
        key = (line.prefix, line.exception)
        if key in seen:
            first = seen[key]
            if first.entity is line.entity:
                continue
            print(f"warning: {line.prefix} listed for {first.entity.name} and {line.entity.name}; "
                  f"keeping {first.entity.name}", file=sys.stderr)
            continue
        seen[key] = line
        unique.append(line)

    plain_lines = [line for line in unique if not line.exception]
    for prefix, number in COUNTRY_SUFFIX_LINES:
        entity = owners.get(number)
        if entity is None:
            sys.exit(f"country file has no entity {number} for {prefix}")
        unique.insert(0, Line(prefix, entity, False))
    # Read first, so each entity's own lines still come last.
    for guard in suffix_rule_guards(plain_lines):
        unique.insert(0, guard)

    release = version[0][3:] if version and version[0] != "VERSION" else "unknown"
    header = [
        "// Vellumar prefix list, generated by scripts/make-dxcclist.py; do not edit by hand.",
        f"// Source: cty.csv of the country files by Jim Reisert AD1C (country-files.com), release {release}.",
        "// Licence: MIT, see LICENSE.cty beside this file.",
        "// prefix<TAB>entity<TAB>continent<TAB>ITU zone<TAB>CQ zone<TAB>entity number[<TAB>E for a full call]",
    ]
    with open(os.path.join(output, "dxcclist.dat"), "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(header + [dxcclist_row(line) for line in unique]) + "\n")

    bearings = sorted((line for line in unique if not line.exception), key=lambda line: line.prefix)
    with open(os.path.join(output, "bearings.dat"), "w", encoding="utf-8", newline="\n") as out:
        out.write(f"// Prefix positions from the country files (release {release}), see LICENSE.cty.\n")
        for line in bearings:
            out.write("\t".join([line.prefix, line.entity.name, line.continent, line.cq,
                                 number_text(line.longitude_west), number_text(line.latitude)]) + "\n")

    with open(os.path.join(output, "countries.dat"), "w", encoding="utf-8", newline="\n") as out:
        out.write(f"// Entity label positions from the country files (release {release}), see LICENSE.cty.\n")
        for entity in entities:
            if owners[entity.number] is not entity:
                continue
            out.write("\t".join([entity.primary, number_text(entity.latitude),
                                 number_text(-entity.longitude_west), entity.name]) + "\n")

    print(f"{len(unique)} lines ({sum(1 for l in unique if l.exception)} exceptions) from "
          f"{len(entities)} entries, release {release}", file=sys.stderr)


if __name__ == "__main__":
    main()
