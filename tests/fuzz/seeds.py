#!/usr/bin/env python3
"""seeds.py - the fuzz harnesses' first corpora, made at build time from our own tools' output:
mkadf's volumes (also gzipped and zipped), hunkify's programs, and inputs written here in each
harness's own format. Usage: seeds.py OUT_DIR VOLUME_ADF PROGRAM...
"""
import gzip
import io
import os
import struct
import sys
import zipfile

out, volume_path, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
volume = open(volume_path, 'rb').read()
codes = [open(p, 'rb').read() for p in programs]


def seed(harness, name, data):
    folder = os.path.join(out, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def be16(v):
    return struct.pack('>H', v & 0xFFFF)


def be32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


# Image files: the name byte (0 .adf, 1 .ADZ, 2 .gz, 3 .zip), then the file.
packed = gzip.compress(volume, 9, mtime=0)
seed('fuzz_image', 'adz', b'\x01' + packed)
seed('fuzz_image', 'gz', b'\x02' + packed)
named = bytearray(packed)
named[3] = 0x08 | 0x10 | 0x04 | 0x02  # FNAME, FCOMMENT, FEXTRA and FHCRC, each present
seed('fuzz_image', 'gz_fields', b'\x02' + bytes(named[:10]) + b'\x02\x00ab' + b'name\x00' + b'note\x00' + b'\x00\x00' +
     bytes(named[10:]))
archive = io.BytesIO()
with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('one.adf', volume)
    z.writestr('dir/', b'')
    z.writestr('two.adz', packed)
    z.writestr('notes.txt', b'not a disk')
seed('fuzz_image', 'zip', b'\x03' + archive.getvalue())
seed('fuzz_image', 'adf_short', b'\x00' + volume[:4096])

# Volumes: the flags byte (bit 0 FFS), then patches [block][offset][length][bytes].
seed('fuzz_ofs', 'ofs', b'\x00')
seed('fuzz_ofs', 'ffs', b'\x01')
seed('fuzz_ofs', 'loop', b'\x00' + be16(880) + be16(496) + b'\x04' + be32(880))

# Hunk files: the programs as they are.
for path, code in zip(programs, codes):
    seed('fuzz_hunk', os.path.basename(path), code)

# States: a mode byte; mode 1 with a length change and patches (the checksum made to fit), 2 the
# same with the checksum left as it falls, mode 0 a whole file.
seed('fuzz_state', 'as_saved', b'\x01\x00\x00')
seed('fuzz_state', 'cut', b'\x01\xff\xff')
seed('fuzz_state', 'cpu', b'\x01\x00\x00' + b'\x02' + be32(16 + 64) + b'\x04' + be32(0x00F00000))
seed('fuzz_state', 'damaged', b'\x02\x00\x00' + b'\x02' + be32(16 + 64) + b'\x04' + be32(0x00F00000))
seed('fuzz_state', 'header', b'\x00' + b'VKSTATE\x00' + struct.pack('<I', 4) + bytes(32))
seed('fuzz_state', 'format3', b'\x00' + b'VKSTATE\x00' + struct.pack('<I', 3) + bytes(32))

# Scripts: every directive.
seed('fuzz_script', 'all', b'''# every directive
wait 2
until colours 2 10
key return
click 150 60
rclick
bclick
mouse -5 7
fire
joy up+fire
joy none
disk df0 disk1
disk df4 disk1
sprites off
sprites on
press shift
release 0x61
buttons left
state save
state load
rewind 3
shot first
shot ../first
hack anything on
quit
''')
seed('fuzz_script', 'errors', b'until colours\nkey nothing\njoy sideways\ndisk\nstate maybe\nhack\nshot .x\nbogus\n')
# Texts refused whole: a long directive, a lone carriage return, a NUL.
seed('fuzz_script', 'refused', b'wait 1\r\n' + b'x' * 200 + b'\nwait 1\rwait 2\n\x00\n')

# settings.ini, a NUL, then binding operations [key u16][action u16][kind u8].
seed('fuzz_settings', 'all', b'mouse_capture=1\nscale=integer\nfullscreen=0\ncrt=1\nstereo=original\n'
     b'bind=82:joy_up 81:joy_down 80:joy_left 79:joy_right 224:joy_fire\n'
     b'bind_pad=a:joy_fire b:joy_fire2\ndisk.disk1=/tmp/disk1.adf\nhack.none=1\r\n# a comment\n=no key\n'
     b'\x00' + be16(82) + be16(0) + b'\x00' + be16(512 + 0) + be16(4) + b'\x00' + be16(82) + be16(0) + b'\x01' +
     be16(513) + be16(0) + b'\x02')
seed('fuzz_settings', 'bad', b'scale=Float\ncrt = 1\nbind=82:joy_up 82:joy_down\nbind_pad=guide:joy_up\n')

# Overlay files: sector records [sector u32][512 bytes].
seed('fuzz_overlay', 'records', be32(0) + volume[:512] + be32(880) + bytes(512) + be32(1759) + b'\xAA' * 512)
seed('fuzz_overlay', 'empty', b'')
seed('fuzz_overlay', 'beyond', be32(1760) + bytes(512))

# Guest operations (see fuzz_guest.cpp): the programs' code run from chip RAM, and a copper list,
# a blit, sprites, audio and disk DMA from random places.
for path, code in zip(programs, codes):
    body = code[0x24:0x24 + 2048]
    seed('fuzz_guest', 'code_' + os.path.basename(path),
         b'\x03' + be32(0x40000) + be16(len(body)) + body + bytes(64) + b'\x04\x04')
copper = b''.join(be16(w) for w in (0x0180, 0x0F00, 0x0100, 0x5200, 0x00E0, 0x0001, 0x00E2, 0x0000,
                                    0x3001, 0xFFFE, 0x0180, 0x00F0, 0x008A, 0x0000, 0xFFFF, 0xFFFE))
ops = b'\x02' + be32(0x30000) + bytes([len(copper)]) + copper
for offset, value in ((0x080, 0x0003), (0x082, 0x0000), (0x088, 0),              # COP1LC, COPJMP1
                      (0x050, 0x0001), (0x052, 0x0000), (0x054, 0x0001), (0x056, 0x8000),  # BLTAPT, BLTDPT
                      (0x040, 0x09F0), (0x042, 0), (0x044, 0xFFFF), (0x046, 0xFFFF), (0x058, 0x0414),
                      (0x120, 0x0001), (0x122, 0x0100), (0x0A0, 0x0001), (0x0A2, 0x0000),   # SPR0PT, AUD0LC
                      (0x0A4, 0x0100), (0x0A6, 0x0100), (0x0A8, 0x0040),
                      (0x020, 0x0001), (0x022, 0x4000), (0x024, 0x8000 | 0x1900), (0x024, 0x8000 | 0x1900)):
    ops += b'\x00' + be16(offset) + be16(value)
seed('fuzz_guest', 'chips', ops + b'\x05\x04\x04\x01\x1e\x7f\x01\x0e\x11\x06\x45\x05\x05\x01\x10\x04')
# System calls with made-up arguments: exec, graphics, intuition and dos LVOs, with registers
# that point at low chip RAM or hold small counts.
calls = b''
for index, lvo in ((0, 198), (0, 210), (0, 372), (0, 408), (0, 552), (1, 222), (1, 240), (4, 198), (4, 204),
                   (5, 30), (5, 36), (5, 42), (5, 48), (5, 66), (5, 84), (5, 102), (5, 126), (5, 798)):
    calls += b'\x08' + bytes([index]) + be16(lvo) + b''.join(be32(v) for v in (
        0x1000, 0x400, 3, 0x10000, 0, 1, 2, 0xFFFFFFFF, 0x2000, 0x3000, 0x4000, 0x1F000, 0, 0x100, 0x200))
seed('fuzz_guest', 'calls', calls)
# dos.library's resident init entered three times (0xF0F41C: library index 15, offset 0x41C): each
# run appended the boot's assigns again, the third past the assign table.
REGISTERS = bytes(60)
seed('fuzz_guest', 'dos_init_thrice', (b'\x08\x0f' + be16(0x41C) + REGISTERS) * 3)
# Each entry of the system entry block reached by a JSR with nothing waiting there, and every
# entry the harness knows called once with zero registers.
for offset in range(0x400, 0x448, 4):
    seed('fuzz_guest', 'entry_%03x' % offset, b'\x08\x0f' + be16(offset) + REGISTERS + b'\x04')
seed('fuzz_guest', 'entries', b''.join(b'\x0a' + be16(n) + REGISTERS for n in range(0, 1024, 7)))
# Code that loads C:overlay and then its node through the console's handle (LoadSeg's overlay form
# reads through any handle), and code that opens LIBS:test.library; each at 0x30000 with its name
# 64 bytes on, on a stack at 0x7F000.


def program(words, name):
    code = b''.join(be16(w) for w in words)
    body = code + bytes(64 - len(code)) + name + b'\x00'
    registers = bytes(60) + be32(0x7F000)
    return b'\x03' + be32(0x30000 - 0x1000) + be16(len(body)) + body + registers + b'\x04\x04'


seed('fuzz_guest', 'overlay_node_console', program((
    0x2C7C, 0x00C0, 0x6414,  # movea.l #DOSBase,a6
    0x223C, 0x0003, 0x0040,  # move.l  #name,d1
    0x4EAE, 0xFF6A,          # jsr     LoadSeg(a6)
    0xE588, 0x2040,          # lsl.l #2,d0; movea.l d0,a0
    0x2428, 0x0014,          # move.l  20(a0),d2: the root's hunk table
    0x4EAE, 0xFFCA,          # jsr     Input(a6)
    0x2600, 0x7200,          # move.l d0,d3; moveq #0,d1
    0x4EAE, 0xFF6A,          # jsr     LoadSeg(a6)
    0x60FE), b'C:overlay'))
seed('fuzz_guest', 'libs_library', program((
    0x2C78, 0x0004,          # movea.l 4.w,a6
    0x227C, 0x0003, 0x0040,  # movea.l #name,a1
    0x7000,                  # moveq   #0,d0
    0x4EAE, 0xFDD8,          # jsr     OpenLibrary(a6)
    0x60FE), b'test.library'))
