#!/usr/bin/env python3
"""panel_pixels.py - counts the pixels of an X window dump (xwd, 24 or 32 bits a pixel, read from
standard input) that show the menu's night-blue panel over a dark picture: red 8-24, green 18-36,
blue 44-68."""
import struct
import sys

data = sys.stdin.buffer.read()
fields = struct.unpack(">25I", data[:100])
header_size, width, height = fields[0], fields[4], fields[5]
byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
pixels = data[header_size + 12 * ncolors:]
step = bits_per_pixel // 8
endian = "little" if byte_order == 0 else "big"


def channel(value, mask):
    shift = (mask & -mask).bit_length() - 1
    return (value & mask) >> shift


count = 0
for y in range(height):
    row = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
    for x in range(0, width * step, step):
        v = int.from_bytes(row[x:x + step], endian)
        r, g, b = channel(v, red_mask), channel(v, green_mask), channel(v, blue_mask)
        if 8 <= r <= 24 and 18 <= g <= 36 and 44 <= b <= 68:
            count += 1
print(count)
