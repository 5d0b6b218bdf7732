#!/usr/bin/env python3
"""Writes meldor.exe's icon: the page's blue square with three white lines
of a listing (an address and its mnemonic each), at 16, 32 and 48 pixels,
as 32-bit images in one ICO file. The same bytes every time.

    make_icon.py OUTPUT.ico
"""
import struct
import sys

BLUE = (0x0B, 0x5C, 0xAD)
WHITE = (0xFF, 0xFF, 0xFF)


def pixel(x, y, size):
    """The colour and opacity of pixel (x, y), counted from the top left."""
    u, v = (x + 0.5) / size, (y + 0.5) / size  # the pixel's centre, 0 to 1
    r = 0.19  # the corners' radius
    cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return BLUE, 0
    # Three lines: an address (short bar), a gap, a mnemonic (longer bar).
    for top, length in ((0.22, 0.50), (0.44, 0.62), (0.66, 0.42)):
        if top <= v < top + 0.12:
            if 0.16 <= u < 0.36 or 0.44 <= u < 0.44 + length * 0.75:
                return WHITE, 255
    return BLUE, 255


def image(size):
    """One image of the ICO: a BITMAPINFOHEADER, the pixels bottom-up as
    BGRA, and the AND mask (all zero: the alpha counts)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        row = b""
        for x in range(size):
            (red, green, blue), alpha = pixel(x, y, size)
            row += bytes((blue, green, red, alpha))
        rows.append(row)
    mask_row = ((size + 31) // 32) * 4
    return header + b"".join(rows) + bytes(mask_row * size)


sizes = (16, 32, 48)
images = [image(size) for size in sizes]
icon = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for size, data in zip(sizes, images):
    icon += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(sys.argv[1], "wb") as file:
    file.write(icon + b"".join(images))
