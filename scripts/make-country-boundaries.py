#!/usr/bin/env python3
"""Builds resources/boundaries/110m_admin_0_boundary_lines_land.shp, the land
boundaries between countries that the maps draw.

Reads countries-110m.json of the npm package world-atlas (Natural Earth's
1:110m Admin 0 countries as TopoJSON, public domain). In TopoJSON neighbouring
countries share the arcs of their common border, so every arc used by two
different countries is a land boundary; coasts belong to one country only.
Each such arc becomes one PolyLine record (shape type 3) of an ESRI
Shapefile, longitude as x and latitude as y in degrees. Only the main file
(.shp) is written: it is all the program reads.

Usage: scripts/make-country-boundaries.py [countries-110m.json] [output .shp]

Without a source path the package is looked for where npm installs it
(`npm install world-atlas` in the source tree, or globally).
"""

import json
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "resources", "boundaries", "110m_admin_0_boundary_lines_land.shp")
SHAPE_POLYLINE = 3
FILE_CODE = 9994
VERSION = 1000


def find_source():
    """countries-110m.json of an installed world-atlas package, or None."""
    roots = [os.path.join(HERE, "..", "node_modules")]
    try:
        roots.append(subprocess.run(["npm", "root", "-g"], capture_output=True, text=True, check=True).stdout.strip())
    except (OSError, subprocess.CalledProcessError):
        pass
    for root in roots:
        path = os.path.join(root, "world-atlas", "countries-110m.json")
        if os.path.isfile(path):
            return path
    return None


def decode_arcs(topology):
    """The arcs as lists of (longitude, latitude); quantized arcs are
    delta-encoded and scaled back by the topology's transform."""
    transform = topology.get("transform")
    arcs = []
    for arc in topology["arcs"]:
        if transform:
            (sx, sy), (tx, ty) = transform["scale"], transform["translate"]
            x = y = 0
            points = []
            for dx, dy, *_ in arc:
                x += dx
                y += dy
                points.append((x * sx + tx, y * sy + ty))
        else:
            points = [(p[0], p[1]) for p in arc]
        arcs.append(points)
    return arcs


def arc_indices(geometry):
    """Every arc index a Polygon or MultiPolygon uses (a reversed arc ~i
    counts as arc i)."""
    kind = geometry.get("type")
    if kind == "Polygon":
        rings = geometry.get("arcs", [])
    elif kind == "MultiPolygon":
        rings = [ring for polygon in geometry.get("arcs", []) for ring in polygon]
    else:
        return set()
    return {index if index >= 0 else ~index for ring in rings for index in ring}


def shared_arcs(topology, object_name="countries"):
    """Indices of the arcs that two or more different countries use, in arc
    order."""
    users = {}
    for country, geometry in enumerate(topology["objects"][object_name]["geometries"]):
        for index in arc_indices(geometry):
            users.setdefault(index, set()).add(country)
    return sorted(index for index, countries in users.items() if len(countries) >= 2)


def polyline_record(number, points):
    """One PolyLine record of one part: record header (big-endian), then the
    content (little-endian)."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    content = struct.pack("<i4d2i", SHAPE_POLYLINE, min(xs), min(ys), max(xs), max(ys), 1, len(points))
    content += struct.pack("<i", 0)
    content += b"".join(struct.pack("<2d", x, y) for x, y in points)
    return struct.pack(">2i", number, len(content) // 2) + content


def shapefile_bytes(lines):
    records = b"".join(polyline_record(number, points) for number, points in enumerate(lines, start=1))
    xs = [p[0] for line in lines for p in line] or [0.0]
    ys = [p[1] for line in lines for p in line] or [0.0]
    length_words = (100 + len(records)) // 2
    header = struct.pack(">7i", FILE_CODE, 0, 0, 0, 0, 0, length_words)
    header += struct.pack("<2i", VERSION, SHAPE_POLYLINE)
    header += struct.pack("<8d", min(xs), min(ys), max(xs), max(ys), 0.0, 0.0, 0.0, 0.0)
    return header + records


def boundary_lines(topology):
    arcs = decode_arcs(topology)
    return [arcs[index] for index in shared_arcs(topology) if len(arcs[index]) >= 2]


def main(argv):
    source = argv[1] if len(argv) > 1 else find_source()
    output = argv[2] if len(argv) > 2 else DEFAULT_OUTPUT
    if not source or not os.path.isfile(source):
        sys.stderr.write("make-country-boundaries: no countries-110m.json; run `npm install world-atlas` "
                         "or give its path\n")
        return 1
    with open(source, encoding="utf-8") as text:
        topology = json.load(text)
    lines = boundary_lines(topology)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as shapefile:
        shapefile.write(shapefile_bytes(lines))
    print(f"{output}: {len(lines)} boundary lines, {sum(len(line) for line in lines)} points")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
