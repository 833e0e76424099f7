#!/usr/bin/env python3
"""Builds data_files/beacons_20m.dat ... beacons_10m.dat, the NCDXF/IARU beacon timetables.

The International Beacon Project (NCDXF with the IARU) runs 18 beacons that
take turns on five frequencies in a three-minute cycle starting on every
UTC minute divisible by three. Each beacon sends for 10 seconds on 14.100 MHz,
then 10 seconds later on 18.110 MHz, and so on up to 28.200 MHz, so in slot s
(0 to 17) of the cycle band b (0 = 20 m) carries beacon (s - b) mod 18. These
are the project's published facts; nothing is downloaded.

Each file holds one line per slot, in slot order, five tab-separated fields:

  MM:SS TAB MHz TAB location TAB call TAB site

where MM:SS is the slot's start within the cycle. The program looks the
DXCC entity up from the call when the location field is not empty, and does
not read the site field.

Usage: scripts/make-beacon-timetables.py [output folder]
"""

import os
import sys

BEACONS = [
    ("4U1UN", "United Nations", "New York"),
    ("VE8AT", "Canada", "Eureka, Nunavut"),
    ("W6WX", "United States", "Mt. Umunhum, California"),
    ("KH6RS", "Hawaii", "Maui"),
    ("ZL6B", "New Zealand", "Masterton"),
    ("VK6RBP", "Australia", "Rolystone, Western Australia"),
    ("JA2IGY", "Japan", "Mt. Asama"),
    ("RR9O", "Russia", "Novosibirsk"),
    ("VR2B", "Hong Kong", "Hong Kong"),
    ("4S7B", "Sri Lanka", "Colombo"),
    ("ZS6DN", "South Africa", "Pretoria"),
    ("5Z4B", "Kenya", "Kikuyu"),
    ("4X6TU", "Israel", "Tel Aviv"),
    ("OH2B", "Finland", "Lohja"),
    ("CS3B", "Madeira", "Sao Jorge"),
    ("LU4AA", "Argentina", "Buenos Aires"),
    ("OA4B", "Peru", "Lima"),
    ("YV5B", "Venezuela", "Caracas"),
]

BANDS = [("20m", "14.100"), ("17m", "18.110"), ("15m", "21.150"), ("12m", "24.930"), ("10m", "28.200")]

SLOT_SECONDS = 10


def timetable(band_index, megahertz):
    """The lines of one band, in slot order."""
    lines = []
    for slot in range(len(BEACONS)):
        call, location, site = BEACONS[(slot - band_index) % len(BEACONS)]
        start = slot * SLOT_SECONDS
        lines.append(f"{start // 60:02d}:{start % 60:02d}\t{megahertz}\t{location}\t{call}\t{site}\n")
    return lines


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data_files")
    for band_index, (band, megahertz) in enumerate(BANDS):
        path = os.path.join(output, f"beacons_{band}.dat")
        with open(path, "w", encoding="utf-8", newline="") as out:
            out.writelines(timetable(band_index, megahertz))
        print(f"wrote {path}")


if __name__ == "__main__":
    main()
