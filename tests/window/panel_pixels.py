#!/usr/bin/env python3
"""panel_pixels.py - counts the pixels of an X window dump (xwd, 24 or 32 bits a pixel, read from
standard input) that show the menu's night-blue panel over a dark picture: red 8-24, green 18-36,
blue 44-68. With an earlier dump of the same window as argument, counts the pixels that differ
from it instead (an overlay that came or went)."""
import struct
import sys


def read_dump(data):
    """The dump's pixels as (red, green, blue) rows."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    masks = fields[14], fields[15], fields[16]
    pixels = data[header_size + 12 * ncolors:]
    step = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    rows = []
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        values = (int.from_bytes(row[x:x + step], endian) for x in range(0, width * step, step))
        rows.append([tuple(channel(v, m) for m in masks) for v in values])
    return rows


if __name__ == "__main__":
    now = read_dump(sys.stdin.buffer.read())
    if len(sys.argv) > 1:
        with open(sys.argv[1], "rb") as f:
            before = read_dump(f.read())
        print(sum(a != b for row_a, row_b in zip(now, before) for a, b in zip(row_a, row_b)))
    else:
        print(sum(8 <= r <= 24 and 18 <= g <= 36 and 44 <= b <= 68 for row in now for r, g, b in row))
