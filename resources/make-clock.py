#!/usr/bin/env python3
"""Draws the desktop clock's pictures: ten seven-segment digits, the colon,
the slash, the blank cell and the two rounded end caps, all 39 pixels high.

Pure white (255, 255, 255) is what the clock lets the desktop show through,
so it appears only outside the rounded corners; the panel itself is a light
grey with no white in it. Run it again only to change the artwork; the PNGs
beside it are what ships.
    python3 make-clock.py clock/
"""
import os
import struct
import sys
import zlib

HEIGHT = 39
WHITE = (255, 255, 255)
PANEL = (214, 219, 206)      # light grey-green liquid-crystal panel
RIM = (150, 156, 144)        # the panel's edge line, top and bottom
UNLIT = (200, 205, 192)      # segments that are off, faintly visible
LIT = (70, 74, 70)           # segments that are on

# Segments a to g: a top, b top right, c bottom right, d bottom,
# e bottom left, f top left, g middle.
DIGITS = {
    0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc",
    5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}


def png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def panel(width):
    rows = [[PANEL] * width for _ in range(HEIGHT)]
    for x in range(width):
        rows[1][x] = RIM
        rows[HEIGHT - 2][x] = RIM
        rows[0][x] = PANEL
        rows[HEIGHT - 1][x] = PANEL
    return rows


def fill(rows, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            rows[y][x] = colour


def hbar(rows, y, colour):
    # Bevelled ends so the segments meet like on a real panel.
    fill(rows, 5, y, 12, y + 3, colour)
    fill(rows, 4, y + 1, 13, y + 2, colour)


def vbar(rows, x, y0, y1, colour):
    fill(rows, x, y0 + 1, x + 3, y1 - 1, colour)
    fill(rows, x + 1, y0, x + 2, y1, colour)


def digit(d):
    rows = panel(17)
    on = DIGITS[d]
    segs = {
        "a": lambda c: hbar(rows, 5, c),
        "g": lambda c: hbar(rows, 18, c),
        "d": lambda c: hbar(rows, 31, c),
        "f": lambda c: vbar(rows, 2, 7, 19, c),
        "b": lambda c: vbar(rows, 12, 7, 19, c),
        "e": lambda c: vbar(rows, 2, 20, 32, c),
        "c": lambda c: vbar(rows, 12, 20, 32, c),
    }
    for name, draw in segs.items():
        draw(LIT if name in on else UNLIT)
    return rows


def colon():
    rows = panel(7)
    fill(rows, 2, 12, 5, 15, LIT)
    fill(rows, 2, 24, 5, 27, LIT)
    return rows


def slash():
    rows = panel(10)
    for y in range(7, 33):
        x = 7 - (y - 7) * 5 // 25
        fill(rows, x, y, x + 2, y + 1, LIT)
    return rows


def cap(width, left):
    """An end of the panel, rounded on its outer side with white corners."""
    rows = panel(width)
    radius = 6
    for y in range(HEIGHT):
        for x in range(width):
            ox = x if left else width - 1 - x
            dy = max(radius - y, y - (HEIGHT - 1 - radius), 0)
            dx = max(radius - ox, 0)
            if dx and dy and dx * dx + dy * dy > radius * radius:
                rows[y][x] = WHITE
            elif ox == 0 and radius <= y <= HEIGHT - 1 - radius:
                rows[y][x] = RIM
            elif dx and dy and dx * dx + dy * dy > (radius - 1) * (radius - 1):
                rows[y][x] = RIM
    return rows


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for d in range(10):
        png(os.path.join(folder, f"digit{d}.png"), digit(d))
    png(os.path.join(folder, "colon.png"), colon())
    png(os.path.join(folder, "slash.png"), slash())
    png(os.path.join(folder, "blank.png"), panel(17))
    png(os.path.join(folder, "cap-left.png"), cap(12, True))
    png(os.path.join(folder, "cap-right.png"), cap(10, False))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "clock"))
