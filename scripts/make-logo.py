#!/usr/bin/env python3
"""Draws the brand bitmap resources/ov.bmp: an "OV" badge and a light beam
broken by an object, white and blue on the banner colour.

Standard library only; the 24-bit BMP is written by hand. Run from anywhere:
    python3 scripts/make-logo.py [output.bmp]
The output is deterministic, so the committed bitmap can be re-made exactly.
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 120, 24
SUPERSAMPLE = 4  # samples per pixel along each axis, for smooth edges

BANNER = (0x00, 0x80, 0xFF)  # the banner colour behind the bitmap
WHITE = (0xFF, 0xFF, 0xFF)
LETTER = (0x00, 0x50, 0xC0)
OBJECT = (0x00, 0x30, 0x70)


def in_rounded_rect(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def near_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width


def colour_at(x, y):
    """Colour of the point (x, y), y downwards, in pixel units."""
    # The badge with the letters.
    if in_rounded_rect(x, y, 1.0, 1.0, 55.0, 23.0, 6.0):
        r = math.hypot(x - 16.0, y - 12.0)
        if 5.0 <= r <= 8.6:
            return LETTER
        if near_segment(x, y, 29.0, 4.0, 37.0, 20.0, 1.9) or near_segment(
                x, y, 45.0, 4.0, 37.0, 20.0, 1.9):
            return LETTER
        return WHITE
    # The object in the beam.
    if in_rounded_rect(x, y, 82.0, 3.0, 94.0, 21.0, 2.0):
        return OBJECT
    # Three beam lines; the object casts its shadow on them.
    if 60.0 <= x <= 118.0 and not 80.0 <= x <= 96.0:
        for line_y in (7.0, 12.0, 17.0):
            if abs(y - line_y) <= 0.9:
                return WHITE
    return BANNER


def render():
    rows = []
    n = SUPERSAMPLE
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            acc = [0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = colour_at(px + (sx + 0.5) / n, py + (sy + 0.5) / n)
                    for k in range(3):
                        acc[k] += c[k]
            row.append(tuple(round(a / (n * n)) for a in acc))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    row_bytes = WIDTH * 3
    padding = (4 - row_bytes % 4) % 4
    image_size = (row_bytes + padding) * HEIGHT
    header_size = 14 + 40
    with open(path, "wb") as f:
        # File header: signature, file size, reserved, offset of the pixels.
        f.write(struct.pack("<2sIHHI", b"BM", header_size + image_size, 0, 0, header_size))
        # Info header: 24 bits per pixel, uncompressed, 2835 px/m (72 dpi).
        f.write(struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, image_size,
                            2835, 2835, 0, 0))
        for row in reversed(rows):  # rows are stored bottom-up
            for r, g, b in row:
                f.write(bytes((b, g, r)))  # pixels are stored blue, green, red
            f.write(b"\0" * padding)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "ov.bmp")
    write_bmp(out, render())


if __name__ == "__main__":
    main()
