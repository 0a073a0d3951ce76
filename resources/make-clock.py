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


def panel(width, scale=1):
    rim = {1, HEIGHT - 2}
    return [[RIM if y // scale in rim else PANEL for _ in range(width * scale)]
            for y in range(HEIGHT * scale)]


def paint(rows, scale, inside, colour):
    """Colours every pixel whose centre, in the 1x picture's units, is inside.

    Drawn this way the 2x pictures are no enlarged 1x ones: the bevels, the
    slash and the rounded corners follow their true edges at the finer
    pixels, and at 1x the same shapes give the same pixels as ever.
    """
    for y in range(len(rows)):
        for x in range(len(rows[0])):
            if inside((x + 0.5) / scale, (y + 0.5) / scale):
                rows[y][x] = colour


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def hbar(y0):
    # Bevelled ends so the segments meet like on a real panel.
    mid = y0 + 1.5
    return lambda x, y: (y0 <= y < y0 + 3 and 4 <= x < 13 and
                         min(x - 4, 13 - x) > abs(y - mid))


def vbar(x0, y0, y1):
    mid = x0 + 1.5
    return lambda x, y: (x0 <= x < x0 + 3 and y0 <= y < y1 and
                         min(y - y0, y1 - y) > abs(x - mid))


def digit(d, scale=1):
    rows = panel(17, scale)
    on = DIGITS[d]
    segs = {
        "a": hbar(5), "g": hbar(18), "d": hbar(31),
        "f": vbar(2, 7, 19), "b": vbar(12, 7, 19),
        "e": vbar(2, 20, 32), "c": vbar(12, 20, 32),
    }
    for name, inside in segs.items():
        paint(rows, scale, inside, LIT if name in on else UNLIT)
    return rows


def colon(scale=1):
    rows = panel(7, scale)
    paint(rows, scale, rect(2, 12, 5, 15), LIT)
    paint(rows, scale, rect(2, 24, 5, 27), LIT)
    return rows


def slash(scale=1):
    rows = panel(10, scale)
    if scale == 1:
        # Steps of five rows, one pixel to the left each.
        inside = lambda x, y: 7 <= y < 33 and 0 <= x - (7 - (int(y) - 7) // 5) < 2
    else:
        # The same stroke as a straight line, as fine as the pixels allow.
        inside = lambda x, y: 7 <= y < 33 and 0 <= x - (7.5 - (y - 7) / 5) < 2
    paint(rows, scale, inside, LIT)
    return rows


def cap(width, left, scale=1):
    """An end of the panel, rounded on its outer side with white corners."""
    rows = panel(width, scale)
    radius = 6
    top, bottom = radius + 0.5, HEIGHT - radius - 0.5

    def bend(x, y):
        outer = x if left else width - x
        dx = max(radius + 0.5 - outer, 0)
        dy = max(top - y, y - bottom, 0)
        return dx, dy

    def outside(x, y):
        dx, dy = bend(x, y)
        return dx > 0 and dy > 0 and dx * dx + dy * dy > radius * radius

    def edge(x, y):
        dx, dy = bend(x, y)
        outer = x if left else width - x
        if outer < 1 and radius <= y < HEIGHT - radius:
            return True
        return dx > 0 and dy > 0 and dx * dx + dy * dy > (radius - 1) * (radius - 1)

    paint(rows, scale, edge, RIM)
    paint(rows, scale, outside, WHITE)
    return rows


def main(folder):
    os.makedirs(folder, exist_ok=True)
    # The pictures for ordinary screens, and "@2x" ones for screens scaled
    # by more than one, which the clock chooses by the screen's scale.
    for scale, suffix in ((1, ""), (2, "@2x")):
        def save(name, rows):
            png(os.path.join(folder, f"{name}{suffix}.png"), rows)
        for d in range(10):
            save(f"digit{d}", digit(d, scale))
        save("colon", colon(scale))
        save("slash", slash(scale))
        save("blank", panel(17, scale))
        save("cap-left", cap(12, True, scale))
        save("cap-right", cap(10, False, scale))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "clock"))
