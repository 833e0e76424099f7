#!/usr/bin/env python3
"""The boundary conversion on a small hand-made TopoJSON: only arcs two
different countries share become PolyLine records, quantized arcs come back
in degrees, and the file reads back as the map's reader expects it."""

import importlib.util
import json
import os
import struct
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "make-country-boundaries.py")


def load_script():
    spec = importlib.util.spec_from_file_location("make_country_boundaries", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# Arc 0: the border of A and B (A uses it reversed, as ~0). Arc 1: A's coast.
# Arc 2: B's coast. Arc 3: C's two islands' shared cut, used by one country
# only. Quantized: scale 0.5, translate (-10, 40); deltas after the first point.
FIXTURE = {
    "type": "Topology",
    "transform": {"scale": [0.5, 0.5], "translate": [-10, 40]},
    "objects": {"countries": {"type": "GeometryCollection", "geometries": [
        {"type": "Polygon", "arcs": [[~0, 1]], "properties": {"name": "A"}},
        {"type": "MultiPolygon", "arcs": [[[0, 2]]], "properties": {"name": "B"}},
        {"type": "MultiPolygon", "arcs": [[[3]], [[~3]]], "properties": {"name": "C"}},
        {"type": "Point", "coordinates": [0, 0]},
    ]}},
    "arcs": [
        [[20, 0], [0, 4], [2, 2]],
        [[22, 6], [-2, -6]],
        [[22, 6], [4, 0], [-6, -6]],
        [[100, 100], [1, 1]],
    ],
}


def read_polylines(data):
    """The point lists of a PolyLine shapefile, read as the map's reader does."""
    code, = struct.unpack(">i", data[0:4])
    version, shape_type = struct.unpack("<2i", data[28:36])
    assert (code, version, shape_type) == (9994, 1000, 3), (code, version, shape_type)
    length_words, = struct.unpack(">i", data[24:28])
    assert length_words * 2 == len(data)
    lines, offset = [], 100
    while offset < len(data):
        number, content_words = struct.unpack(">2i", data[offset:offset + 8])
        content = data[offset + 8:offset + 8 + content_words * 2]
        kind, = struct.unpack("<i", content[0:4])
        parts, points = struct.unpack("<2i", content[36:44])
        assert kind == 3 and parts >= 1
        starts = struct.unpack(f"<{parts}i", content[44:44 + 4 * parts])
        base = 44 + 4 * parts
        coordinates = [struct.unpack("<2d", content[base + 16 * i:base + 16 * (i + 1)]) for i in range(points)]
        bounds = struct.unpack("<4d", content[4:36])
        assert bounds == (min(x for x, _ in coordinates), min(y for _, y in coordinates),
                          max(x for x, _ in coordinates), max(y for _, y in coordinates))
        for index, start in enumerate(starts):
            end = starts[index + 1] if index + 1 < parts else points
            lines.append((number, coordinates[start:end]))
        offset += 8 + content_words * 2
    return lines


class CountryBoundariesTest(unittest.TestCase):
    def setUp(self):
        self.script = load_script()

    def test_only_the_shared_border_becomes_a_polyline_in_degrees(self):
        lines = self.script.boundary_lines(FIXTURE)
        self.assertEqual(lines, [[(0.0, 40.0), (0.0, 42.0), (1.0, 43.0)]])

    def test_written_file_reads_back_as_one_record_per_boundary(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "countries-110m.json")
            output = os.path.join(folder, "boundaries", "lines.shp")
            with open(source, "w", encoding="utf-8") as text:
                json.dump(FIXTURE, text)
            self.assertEqual(self.script.main(["make", source, output]), 0)
            with open(output, "rb") as shapefile:
                lines = read_polylines(shapefile.read())
        self.assertEqual(lines, [(1, [(0.0, 40.0), (0.0, 42.0), (1.0, 43.0)])])

    def test_missing_source_fails_with_a_message(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(self.script.main(["make", os.path.join(folder, "none.json"),
                                               os.path.join(folder, "out.shp")]), 1)
            self.assertFalse(os.path.exists(os.path.join(folder, "out.shp")))

    def test_shipped_file_is_a_valid_polyline_file(self):
        shipped = os.path.join(os.path.dirname(SCRIPT), "..", "resources", "boundaries",
                               "110m_admin_0_boundary_lines_land.shp")
        with open(shipped, "rb") as shapefile:
            lines = read_polylines(shapefile.read())
        self.assertGreater(len(lines), 100)
        for _, points in lines:
            self.assertGreaterEqual(len(points), 2)
            for x, y in points:
                self.assertTrue(-180.0 <= x <= 180.0 and -90.0 <= y <= 90.0)


if __name__ == "__main__":
    unittest.main()
