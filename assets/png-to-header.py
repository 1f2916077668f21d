#!/usr/bin/env python3
"""Writes the pixels of an opaque 8-bit PNG as a C++ header of RGB bytes.

    python3 assets/png-to-header.py ICON.png OUT.h NAME

The window's icon reaches Qt as these bytes compiled into the program, so
start-up reads no file and runs no image reader. Standard library only; the
PNG is one that rsvg-convert wrote over a background colour, so every pixel
is opaque and the alpha channel, if any, is dropped after checking that.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: not an 8-bit RGB or RGBA PNG without interlacing")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown filter {kind}")
        rows.append(line)
        previous = line
    pixels = bytearray()
    for line in rows:
        for x in range(width):
            px = line[x * channels : (x + 1) * channels]
            if channels == 4 and px[3] != 255:
                sys.exit(f"{path}: pixel ({x}, {len(pixels) // (3 * width)}) is not opaque")
            pixels += px[:3]
    return width, height, bytes(pixels)


def header(width, height, pixels, name):
    lines = [
        "// Made by assets/make-icons from assets/resource-merger.svg: run it again",
        "// rather than editing this file.",
        f"// {width} x {height} pixels, 3 bytes each (red, green, blue), rows from the top.",
        "#pragma once",
        "",
        "namespace assets {",
        "",
        f"inline constexpr int {name}Width = {width};",
        f"inline constexpr int {name}Height = {height};",
        "// clang-format off",
        f"inline constexpr unsigned char {name}Pixels[{width} * {height} * 3] = {{",
    ]
    for i in range(0, len(pixels), 16):
        lines.append("    " + " ".join(f"0x{b:02x}," for b in pixels[i : i + 16]))
    lines += ["};", "// clang-format on", "", "} // namespace assets", ""]
    return "\n".join(lines)


if __name__ == "__main__":
    png, out, name = sys.argv[1:4]
    width, height, pixels = read_png(png)
    with open(out, "w") as f:
        f.write(header(width, height, pixels, name))
