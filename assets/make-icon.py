#!/usr/bin/env python3
"""Draws MAINICON.ppm: 64 x 64 pixels, 24-bit RGB, no alpha.

Two record sheets, the front one taking lines from the back one: loading and
merging text tables. Standard library only; run it again after a change:
    python3 assets/make-icon.py assets/MAINICON.ppm

A binary Netpbm pixmap, not a PNG: the window reads it with a dozen lines of
its own at start-up, where reading a PNG through Qt first looks through
every image plugin installed.
"""
import sys

SIZE = 64
SUPER = 4  # supersamples per axis, for smooth edges


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """Colour of the point (x, y) in icon pixels, painter's order."""
    # Background: a teal tile with a soft vertical gradient.
    t = y / SIZE
    c = (int(24 + 20 * t), int(110 - 30 * t), int(140 - 30 * t))
    if not inside_round_rect(x, y, 1, 1, 63, 63, 10):
        c = (236, 236, 236)
    # Back sheet.
    if inside_round_rect(x, y, 8, 6, 38, 46, 3):
        c = (206, 222, 232)
        if 12 <= x <= 34 and any(abs(y - ly) < 1.2 for ly in (14, 21, 28, 35)):
            c = (120, 150, 170)
    # Front sheet, with a shadow.
    if inside_round_rect(x, y, 25, 19, 57, 59, 3) and not inside_round_rect(x, y, 23, 17, 55, 57, 3):
        c = (12, 60, 80)
    if inside_round_rect(x, y, 23, 17, 55, 57, 3):
        c = (255, 255, 255)
        for i, ly in enumerate((26, 33, 40, 47)):
            if abs(y - ly) < 1.3 and 28 <= x <= (50 if i % 2 == 0 else 44):
                # The record key in orange, the value in slate.
                c = (236, 124, 32) if x <= 34 else (70, 90, 110)
    # The merge arrow from the back sheet into the front one.
    if 14 <= y <= 18 and 10 <= x <= 18:
        c = (236, 124, 32)
    dx, dy = x - 22, y - 16
    if 0 <= dx <= 6 and abs(dy) <= 6 - dx:
        c = (236, 124, 32)
    return c


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0, 0, 0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    c = colour_at(px + (sx + 0.5) / SUPER, py + (sy + 0.5) / SUPER)
                    for k in range(3):
                        acc[k] += c[k]
            row += bytes(round(v / (SUPER * SUPER)) for v in acc)
        rows.append(bytes(row))
    return rows


def ppm(rows):
    return b"P6\n%d %d\n255\n" % (SIZE, SIZE) + b"".join(rows)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "MAINICON.ppm"
    with open(out, "wb") as f:
        f.write(ppm(render()))
