"""Icon files (.ico) for the binder tests: drawn here in every bitmap depth, or
written by ImageMagick, and broken in the ways the binder must refuse."""

import struct
import subprocess

CONVERT = "/usr/bin/convert"


def bitmap(size, bits, seed):
    """An icon image: BITMAPINFOHEADER (height doubled for the mask), palette,
    colour rows and AND mask, in a pattern that differs with size, depth and seed."""
    colours = 1 << bits if bits <= 8 else 0
    palette = b"".join(struct.pack("BBBB", (i * 37 + seed) % 256, (i * 91) % 256,
                                   (i * 53 + 2 * seed) % 256, 0) for i in range(colours))
    row = (bits * size + 31) // 32 * 4
    mask_row = (size + 31) // 32 * 4
    pixels = bytearray()
    for y in range(size):
        line = bytearray(row)
        for x in range(size):
            value = (x * 3 + y * 5 + seed) % (colours or 256)
            if bits >= 24:
                start = x * bits // 8
                line[start:start + bits // 8] = bytes([value, 255 - value, seed % 256, 255][:bits // 8])
            else:
                per_byte = 8 // bits
                line[x // per_byte] |= value << (8 - bits * (x % per_byte + 1))
        pixels += line
    mask = bytearray()
    for y in range(size):
        line = bytearray(mask_row)
        for x in range(size):
            if (x - size / 2) ** 2 + (y - size / 2) ** 2 > (size / 2) ** 2:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(pixels) + len(mask),
                         0, 0, colours, 0)
    return header + palette + bytes(pixels) + bytes(mask)


def ico(images):
    """An icon file of (width, height, colour count, planes, bits, data) images."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, colour_count, planes, bits, data in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, colour_count, 0, planes,
                                 bits, len(data), offset)
        offset += len(data)
    return directory + b"".join(image[5] for image in images)


# Size, bits per pixel: every depth old Windows draws, and two images of one size.
DRAWN = [(16, 4), (32, 1), (32, 4), (32, 8), (48, 8), (48, 24), (32, 32)]


def drawn_icon():
    images = []
    for seed, (size, bits) in enumerate(DRAWN, 1):
        colour_count = 1 << bits if bits < 8 else 0
        images.append((size, size, colour_count, 1, bits, bitmap(size, bits, seed)))
    return ico(images)


def magick_icon(path, sizes="48,32,16"):
    """An icon written by ImageMagick: 32-bit bitmaps (of 256 pixels too: whether ImageMagick
    stores that size as PNG depends on its version)."""
    subprocess.run([CONVERT, "-size", "64x64", "xc:none", "-fill", "#2040c0", "-draw",
                    "circle 32,32 32,4", "-fill", "#ffd020", "-draw", "rectangle 20,20 44,44",
                    "-define", f"icon:auto-resize={sizes}", path], check=True, timeout=60)


def png_icon(path):
    """An icon whose 256-pixel image is PNG-compressed, as icon writers since Windows Vista store
    that size, beside a 16-pixel bitmap."""
    png = subprocess.run([CONVERT, "-size", "256x256", "xc:none", "-fill", "#2040c0", "-draw",
                          "circle 128,128 128,16", "png:-"],
                         check=True, timeout=60, capture_output=True).stdout
    with open(path, "wb") as f:
        f.write(ico([(256, 256, 0, 1, 32, png), (16, 16, 0, 1, 32, bitmap(16, 32, 1))]))


def entries(data):
    """(width, height, colour count, planes, bits, bytes, image data) of each image."""
    _, _, count = struct.unpack_from("<HHH", data)
    found = []
    for i in range(count):
        width, height, colour_count, _, planes, bits, size, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * i)
        found.append((width, height, colour_count, planes, bits, size,
                      data[offset:offset + size]))
    return found
