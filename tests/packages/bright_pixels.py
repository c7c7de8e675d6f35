#!/usr/bin/env python3
"""bright_pixels.py - compares two X window dumps (xwd) by their bright pixels (red or green above
120) in rows 45 to 284, the band of the demo's title between the menu hint and the notifications:
prints "<width>x<height>, <bright pixels in the first> bright, <pixels bright in one only> differ"."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from panel_pixels import read_dump  # noqa: E402


def bright(rows):
    return [[max(p[0], p[1]) > 120 for p in row] for row in rows[45:285]]


first = read_dump(open(sys.argv[1], "rb").read())
second = read_dump(open(sys.argv[2], "rb").read())
if (len(first), len(first[0])) != (len(second), len(second[0])):
    print(f"{len(first[0])}x{len(first)} against {len(second[0])}x{len(second)}")
    sys.exit(0)
a, b = bright(first), bright(second)
differ = sum(x != y for ra, rb in zip(a, b) for x, y in zip(ra, rb))
print(f"{len(first[0])}x{len(first)}, {sum(map(sum, a))} bright, {differ} differ")
