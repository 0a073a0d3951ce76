#!/usr/bin/env python3
"""Gathers the program's icon pictures into the Windows icon file that the
executables carry: one 8-bit RGBA PNG entry per size (Windows Vista and
later read PNG entries of every size). The pictures are 16-bit RGBA PNGs, so
each is decoded and written again with 8 bits a channel. Run it again only
when the pictures change; the .ico beside it is what ships.
    python3 make-ico.py ../icons lantoshut.ico
"""
import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 64, 128, 256)


def chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgba8(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    idat = b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert colour == 6 and depth in (8, 16) and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    step = 4 * depth // 8          # bytes per pixel
    stride = width * step
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = prev[i]
            corner = prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 0xFF
        rows.append(bytes(line[0::2]) if depth == 16 else bytes(line))  # high bytes
        prev = line
    return width, height, rows


def png_rgba8(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(folder, out):
    images = []
    for size in SIZES:
        width, height, rows = read_rgba8(os.path.join(folder, "lantoshut-%d.png" % size))
        assert width == height == size
        images.append((size, png_rgba8(width, height, rows)))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, bodies = b"", b""
    for size, body in images:
        side = size % 256           # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(body), offset)
        bodies += body
        offset += len(body)
    open(out, "wb").write(header + entries + bodies)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
