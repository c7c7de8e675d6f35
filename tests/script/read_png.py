#!/usr/bin/env python3
"""read_png.py - an independent reader for the program's screenshots.

    read_png.py SHOT.png                        prints "<width>x<height>, <n> colours"
    read_png.py SHOT.png CHIP.bin PLANE...      also compares the picture with the probe's screen
                                                as its five bitplanes hold it in a chip RAM dump
    read_png.py --same A.png X Y B.png X Y      compares two shots where they overlap, each placed
                                                at its rectangle's corner in picture coordinates

The PNG is decoded with Python's zlib alone: signature, chunk CRCs, IHDR, every IDAT inflated
(the zlib stream's Adler-32 is checked by zlib) and all five row filters undone. Any fault ends
the script with exit 1 and the reason.

The comparison knows the probe: a 320 x 256 screen whose pixel (x, y) shows at picture position
(x + 9, y + 2), colours 0 to 3 black, red, green and blue, a white 16 x 4 sprite at screen
position 40,200, and black wherever the screen does not reach. It prints "<n> pixels differ".
"""
import struct
import sys
import zlib

SCREEN_X, SCREEN_Y = 9, 2
PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
SPRITE = (40, 200, 16, 4)
BYTES_PER_ROW = 40


def fail(reason):
    print(reason)
    sys.exit(1)


def unfilter(kind, row, previous, bpp):
    out = bytearray(row)
    for i in range(len(out)):
        a = out[i - bpp] if i >= bpp else 0
        b = previous[i]
        c = previous[i - bpp] if i >= bpp else 0
        if kind == 1:
            out[i] = (out[i] + a) & 255
        elif kind == 2:
            out[i] = (out[i] + b) & 255
        elif kind == 3:
            out[i] = (out[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            out[i] = (out[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            fail(f"row filter {kind}")
    return out


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at, header, idat, types = 8, None, b"", []
    while at < len(data):
        if at + 12 > len(data):
            fail(f"chunk header cut at {at}")
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            fail(f"bad {kind.decode()} chunk at {at}")
        types.append(kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if types[0] != b"IHDR" or types[-1] != b"IEND" or header is None:
        fail("chunks out of order: " + " ".join(t.decode() for t in types))
    width, height, depth, colour, compression, filtering, interlace = header
    if (depth, colour, compression, filtering, interlace) != (8, 2, 0, 0, 0):
        fail(f"not 8-bit RGB without interlace: {header}")
    raw = zlib.decompress(idat)
    stride = 3 * width
    if len(raw) != (1 + stride) * height:
        fail(f"{len(raw)} bytes of image data for {width}x{height}")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (1 + stride)
        previous = unfilter(raw[start], raw[start + 1:start + 1 + stride], previous, 3)
        rows.append([tuple(previous[3 * x:3 * x + 3]) for x in range(width)])
    return width, height, rows


def screen_colour(chip, planes, x, y):
    sx, sy = x - SCREEN_X, y - SCREEN_Y
    if not (0 <= sx < 320 and 0 <= sy < 256):
        return (0, 0, 0)
    if SPRITE[0] <= sx < SPRITE[0] + SPRITE[2] and SPRITE[1] <= sy < SPRITE[1] + SPRITE[3]:
        return (255, 255, 255)
    index = 0
    for p, plane in enumerate(planes):
        byte = chip[plane + sy * BYTES_PER_ROW + sx // 8]
        index |= (byte >> (7 - sx % 8) & 1) << p
    return PALETTE[index] if index < len(PALETTE) else None


def same(a, ax, ay, b, bx, by):
    aw, ah, arows = read_png(a)
    bw, bh, brows = read_png(b)
    left, top = max(ax, bx), max(ay, by)
    right, bottom = min(ax + aw, bx + bw), min(ay + ah, by + bh)
    if left >= right or top >= bottom:
        fail("the shots do not overlap")
    differ = sum(arows[y - ay][x - ax] != brows[y - by][x - bx] for y in range(top, bottom) for x in range(left, right))
    print(f"{right - left}x{bottom - top} overlap, {differ} pixels differ")


def main():
    if len(sys.argv) == 8 and sys.argv[1] == "--same":
        same(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], int(sys.argv[6]), int(sys.argv[7]))
        return
    if len(sys.argv) not in (2, 8):
        fail("usage: read_png.py SHOT.png [CHIP.bin PLANE0 ... PLANE4]")
    width, height, rows = read_png(sys.argv[1])
    print(f"{width}x{height}, {len({c for row in rows for c in row})} colours")
    if len(sys.argv) == 8:
        chip = open(sys.argv[2], "rb").read()
        planes = [int(a, 16) for a in sys.argv[3:]]
        differ = sum(rows[y][x] != screen_colour(chip, planes, x, y) for y in range(height) for x in range(width))
        print(f"{differ} pixels differ")


main()
