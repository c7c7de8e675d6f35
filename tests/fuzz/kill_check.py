#!/usr/bin/env python3
"""kill_check.py - whether a file left by a killed program is one whole version of itself.

  kill_check.py overlay FILE BLOCKS   sector records, every one an OFS data block of the saver's
                                      file, BLOCKS of them, all holding one counter value
  kill_check.py state FILE SIZE       a state of exactly SIZE bytes with its sections whole and
                                      its checksum right
  kill_check.py settings FILE KEYS    KEYS lines "keyNN=<counter> ...", one counter throughout
  kill_check.py adf FILE              901,120 bytes, all one value
  kill_check.py png FILE              a PNG whose chunks end with IEND at the file's end, each
                                      CRC right, and whose pixels fill its rows
Prints what is wrong and exits 1; a missing file passes (no version written yet).
"""
import os
import struct
import sys
import zlib

kind, path = sys.argv[1], sys.argv[2]
if not os.path.exists(path):
    sys.exit(0)
data = open(path, 'rb').read()


def wrong(text):
    print(f'{path}: {text}')
    sys.exit(1)


if kind == 'overlay':
    blocks = int(sys.argv[3])
    if len(data) != blocks * 516:
        wrong(f'{len(data)} bytes, not {blocks} records')
    values = set()
    for at in range(0, len(data), 516):
        sector = struct.unpack('>I', data[at:at + 4])[0]
        block = data[at + 4:at + 516]
        kind_, size = struct.unpack('>I', block[0:4])[0], struct.unpack('>I', block[12:16])[0]
        if sector >= 1760 or kind_ != 8 or size > 488:
            wrong(f'record at {at} is not a data block of the save file')
        values |= set(block[24:24 + size])
    if len(values) != 1:
        wrong(f'the save file holds {len(values)} different values')
elif kind == 'state':
    if len(data) != int(sys.argv[3]):
        wrong(f'{len(data)} bytes, not {sys.argv[3]}')
    at, end = 44, len(data) - 4  # the checksum closes the state
    while at < end:
        at += 16 + struct.unpack('<I', data[at + 12:at + 16])[0]
    if data[:8] != b'VKSTATE\0' or at != end or zlib.crc32(data[:end]) != struct.unpack('<I', data[end:])[0]:
        wrong('not a whole state')
elif kind == 'settings':
    lines = data.decode('latin-1').split('\n')
    if lines[-1] != '':
        wrong('does not end with a line end')
    values = {line.split('=', 1)[1] for line in lines[:-1] if line.startswith('key')}
    if sum(line.startswith('key') for line in lines) != int(sys.argv[3]) or len(values) != 1:
        wrong(f'{len(lines) - 1} lines holding {len(values)} different values')
elif kind == 'adf':
    if len(data) != 901120 or len(set(data)) != 1:
        wrong(f'{len(data)} bytes holding {len(set(data))} different values')
elif kind == 'png':
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        wrong('no PNG signature')
    at, chunks = 8, {}
    while at + 12 <= len(data):
        length, name = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length or data[at + 8 + length:at + 12 + length] != struct.pack('>I', zlib.crc32(name + body)):
            wrong(f'chunk {name} at {at} is cut or damaged')
        chunks[name] = body
        at += 12 + length
        if name == b'IEND':
            break
    if b'IEND' not in chunks or at != len(data):
        wrong('does not end with IEND')
    width, height = struct.unpack('>II', chunks[b'IHDR'][:8])
    if len(zlib.decompress(chunks[b'IDAT'])) != height * (1 + 3 * width):
        wrong('the pixels do not fill the picture')
