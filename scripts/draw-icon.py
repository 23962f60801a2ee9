#!/usr/bin/env python3
"""Draws the program's icon, a database with an upward arrow, as the
multi-size Windows icon src/win32/resources/dbinstall.ico (16, 24, 32 and 48
pixels as bitmaps, which every Windows reads, and 256 as PNG for large views).

Only the Python standard library: the shapes are signed distance functions in
a 256-unit square, each pixel sampled on a grid and blended, so the edges are
smooth at every size. Run again after changing a shape; the icon is committed.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 256)

# Cylinder of three stacked discs; arrow at the lower right, over its edge.
CX, RX, RY = 104.0, 72.0, 24.0
TOP, BOTTOM = 58.0, 196.0
BANDS = (104.0, 150.0)
ARROW = [(144, 148), (202, 78), (254, 148), (226, 148), (226, 246), (178, 246), (178, 148)]

OUTLINE = (22, 52, 94)
BODY_DARK, BODY_LIGHT = (30, 84, 150), (88, 150, 216)
TOP_FILL = (150, 200, 242)
ARROW_FILL, ARROW_OUTLINE = (52, 168, 70), (20, 96, 36)


def ellipse(px, py, cx, cy, rx, ry):
    """Approximate signed distance to an ellipse (negative inside)."""
    dx, dy = px - cx, py - cy
    k0 = math.hypot(dx / rx, dy / ry)
    k1 = math.hypot(dx / (rx * rx), dy / (ry * ry))
    return k0 * (k0 - 1.0) / k1 if k1 > 0 else -min(rx, ry)


def box(px, py, x0, y0, x1, y1):
    qx = max(x0 - px, px - x1)
    qy = max(y0 - py, py - y1)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)


def polygon(px, py, points):
    distance, inside = float("inf"), False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey)))
        distance = min(distance, math.hypot(px - ax - t * ex, py - ay - t * ey))
        if (ay > py) != (by > py) and px < ax + (py - ay) * ex / ey:
            inside = not inside
    return -distance if inside else distance


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def body_colour(px):
    # Lit from the upper left: lightest a third of the way across.
    t = (px - (CX - RX)) / (2 * RX)
    return mix(BODY_DARK, BODY_LIGHT, max(0.0, math.cos((t - 0.33) * math.pi * 0.9)))


def sample(px, py, line):
    """Colour and coverage of one point, shapes painted back to front."""
    colour, alpha = (0, 0, 0), 0.0
    body = min(box(px, py, CX - RX, TOP, CX + RX, BOTTOM), ellipse(px, py, CX, BOTTOM, RX, RY))
    if body <= 0:
        colour, alpha = (OUTLINE if body > -line else body_colour(px)), 1.0
        for y in BANDS:
            if py > y and abs(ellipse(px, py, CX, y, RX, RY)) < line / 2:
                colour = OUTLINE
    top = ellipse(px, py, CX, TOP, RX, RY)
    if top <= 0:
        colour, alpha = (OUTLINE if top > -line else TOP_FILL), 1.0
    arrow = polygon(px, py, ARROW)
    if arrow <= 0:
        colour, alpha = (ARROW_OUTLINE if arrow > -line else ARROW_FILL), 1.0
    return colour, alpha


def render(size):
    """Rows of straight (not premultiplied) RGBA pixels, top row first."""
    scale = 256.0 / size
    line = max(8.0, scale * 0.9)  # about a pixel of outline at the small sizes
    grid = 4 if size >= 48 else 6
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0.0
            for sy in range(grid):
                for sx in range(grid):
                    (cr, cg, cb), ca = sample((x + (sx + 0.5) / grid) * scale, (y + (sy + 0.5) / grid) * scale, line)
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            n = grid * grid
            row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def bitmap_image(rows):
    """A 32-bit DIB as icons hold it: bottom-up BGRA, then a 1-bit AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def png_image(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(sizes):
    images = [png_image(render(s)) if s >= 256 else bitmap_image(render(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "src/win32/resources/dbinstall.ico"
    target.write_bytes(icon(SIZES))
    print(f"{target}: {', '.join(map(str, SIZES))} pixels")
