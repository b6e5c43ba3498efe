#!/usr/bin/env python3
"""Draws the launcher's icon, an open book with a bookmark ribbon, and writes the resources
booklaunch.rc includes: the five icon images (icon1.bin .. icon5.bin, RT_ICON data) and the
group entry myicon.grp (RT_GROUP_ICON data) whose count lists only the two 32x32 colour images.

Usage: make-icons.py OUTPUT_DIR
"""
import os
import struct
import sys

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
       (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]

# Icon id, size, bits per pixel, in the order of the ids.
IMAGES = [(1, 16, 4), (2, 32, 1), (3, 32, 4), (4, 32, 8), (5, 48, 8)]
# Ids in group order: the count (2) makes only the first two valid.
GROUP_ORDER = [4, 3, 1, 2, 5]
GROUP_COUNT = 2


def ramp(start, end, steps):
    return [tuple(round(a + (b - a) * i / (steps - 1)) for a, b in zip(start, end))
            for i in range(steps)]


# 256 colours: the VGA colours, then ramps for cover, page, ribbon and shadow.
RAMP = 60
COVER, PAGE, RIBBON, INK = 16, 16 + RAMP, 16 + 2 * RAMP, 16 + 3 * RAMP
PALETTE_256 = (VGA + ramp((10, 30, 90), (70, 120, 220), RAMP) +
               ramp((200, 190, 160), (255, 252, 240), RAMP) +
               ramp((120, 0, 20), (230, 40, 50), RAMP) + ramp((40, 40, 60), (150, 150, 170), RAMP))
PALETTE_256 += [(0, 0, 0)] * (256 - len(PALETTE_256))


def shape(u, v):
    """What lies at (u, v) of the unit square, v downwards: (part, shade 0..1) or None."""
    sag = 0.06 * (1 - abs(u - 0.5) * 2)  # pages dip towards the spine
    top = 0.22 + sag
    if 0.46 <= u <= 0.54 and 0.2 + sag <= v <= 0.97 - abs(u - 0.5) * 2:
        return ("ribbon", 1 - abs(u - 0.5) * 10)
    if 0.08 <= u <= 0.92 and top <= v <= 0.80 + sag:
        if abs(u - 0.5) < 0.02:
            return ("ink", 0.2)
        margin = 0.16 <= u <= 0.42 or 0.58 <= u <= 0.84
        line = (v - top) * 12 % 1 < 0.3 and v < 0.74 + sag
        if margin and line and v > top + 0.06:
            return ("ink", 0.7)
        return ("page", 1 - abs(u - 0.5) * 0.9)
    if 0.03 <= u <= 0.97 and top + 0.04 <= v <= 0.88 + sag:
        return ("cover", 1 - v * 0.8)
    return None


def colour_index(part, shade, bits):
    if bits == 8:
        base = {"cover": COVER, "page": PAGE, "ribbon": RIBBON, "ink": INK}[part]
        return base + min(RAMP - 1, max(0, int(shade * (RAMP - 1))))
    if bits == 4:
        return {"cover": 4 if shade < 0.5 else 12, "page": 15 if shade > 0.6 else 7,
                "ribbon": 9, "ink": 8}[part]
    return 1 if part == "page" else 0


def row_bytes(bits, width):
    return (bits * width + 31) // 32 * 4


def pack_row(values, bits):
    out = bytearray(row_bytes(bits, len(values)))
    per_byte = 8 // bits
    for x, value in enumerate(values):
        shift = 8 - bits * (x % per_byte + 1)
        out[x // per_byte] |= value << shift
    return bytes(out)


def image(size, bits):
    colours = 1 << bits
    palette = PALETTE_256 if bits == 8 else VGA if bits == 4 else [(0, 0, 0), (255, 255, 255)]
    xor_rows, and_rows = [], []
    for y in range(size):
        colour, mask = [], []
        for x in range(size):
            hit = shape((x + 0.5) / size, (y + 0.5) / size)
            colour.append(colour_index(*hit, bits) if hit else 0)
            mask.append(0 if hit else 1)
        xor_rows.append(pack_row(colour, bits))
        and_rows.append(pack_row(mask, 1))
    pixels = b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(pixels), 0, 0,
                         colours, 0)
    quads = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette[:colours])
    return header + quads + pixels


def group(images):
    entries = b""
    for icon_id in GROUP_ORDER:
        size, bits, data = images[icon_id]
        colour_count = 0 if bits == 8 else 1 << bits
        entries += struct.pack("<BBBBHHIH", size, size, colour_count, 0, 1, bits, len(data),
                               icon_id)
    return struct.pack("<HHH", 0, 1, GROUP_COUNT) + entries


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    images = {}
    for icon_id, size, bits in IMAGES:
        data = image(size, bits)
        images[icon_id] = (size, bits, data)
        with open(os.path.join(out_dir, f"icon{icon_id}.bin"), "wb") as f:
            f.write(data)
    with open(os.path.join(out_dir, "myicon.grp"), "wb") as f:
        f.write(group(images))


if __name__ == "__main__":
    main()
