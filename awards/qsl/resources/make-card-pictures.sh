#!/bin/sh
# Draws the two pictures the QSL card ships with (ImageMagick): a plain blank
# card and the default card, an evening sky over hills with an antenna mast.
set -e
cd "$(dirname "$0")"
convert -size 396x252 xc:'#7f8c99' -strip blank.png
convert -size 1188x756 gradient:'#0d2a5c'-'#e8925a' \
  -fill '#1b2f3a' -draw "path 'M 0,560 C 250,470 420,600 640,520 C 820,455 1000,540 1188,500 L 1188,756 L 0,756 Z'" \
  -fill '#10222b' -draw "path 'M 0,640 C 300,590 600,690 900,620 C 1010,600 1100,630 1188,615 L 1188,756 L 0,756 Z'" \
  -stroke '#10222b' -strokewidth 6 -draw "line 880,560 880,260" \
  -strokewidth 4 -draw "line 800,300 960,300" -draw "line 820,340 940,340" -draw "line 840,380 920,380" \
  -strokewidth 2 -draw "line 880,260 760,560" -draw "line 880,260 1000,560" \
  -stroke none -fill '#fff3c4' -draw "circle 300,300 300,340" \
  -quality 88 -strip qsl_default.jpg
