#!/usr/bin/env python3
"""Pictures that are hard on a recogniser without holding any text, as 8-bit grey PNGs.

Usage: adversarial_pictures.py WIDTH HEIGHT OUTDIR [NAME ...]

Every picture is made row by row and compressed as it goes, so even the largest takes
little memory here. Names (all by default):
  checker1   a checkerboard of single pixels (one blob touching everything)
  checker6   a checkerboard of 6-pixel squares
  grid75     black and white cells 7 and 5 pixels wide in turn, both ways: many small
             flat areas, half of them too narrow to count alone
  noise      random grey levels
  speckle    white with one black pixel in twenty, at random
  dots       2 x 2 black dots every 4 pixels
  blocks     7 x 5 black blocks 12 pixels apart: glyph-sized marks, each one far from
             the next
  lines      rows of 5 x 7 blocks 2 pixels apart, 12 pixels between rows: every row
             looks like one long line of text
  scattered  7 x 5 black blocks every 72 pixels both ways: some seven and a half
             thousand glyph-sized marks on a 6320-pixel square, each read on its own,
             close to the most the recogniser agrees to read
"""
import random
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def write_png(path, width, height, row_at, level=6):
    squeeze = zlib.compressobj(level)
    parts = []
    for y in range(height):
        parts.append(squeeze.compress(b"\x00" + row_at(y)))
    parts.append(squeeze.flush())
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", b"".join(parts)))
        out.write(chunk(b"IEND", b""))


def periodic(width, pattern):
    """A row repeating `pattern` (bytes) to exactly `width` pixels."""
    return (pattern * (width // len(pattern) + 1))[:width]


def make(name, width, height):
    black, white = b"\x00", b"\xff"
    if name == "checker1":
        rows = [periodic(width, black + white), periodic(width, white + black)]
        return lambda y: rows[y % 2], 6
    if name == "checker6":
        rows = [periodic(width, black * 6 + white * 6), periodic(width, white * 6 + black * 6)]
        return lambda y: rows[(y // 6) % 2], 6
    if name == "grid75":
        rows = [periodic(width, black * 7 + white * 5), periodic(width, white * 7 + black * 5)]
        return lambda y: rows[0 if y % 12 < 7 else 1], 6
    if name == "noise":
        generator = random.Random(1)
        return lambda y: generator.randbytes(width), 1
    if name == "speckle":
        generator = random.Random(2)

        def speckled(_):
            row = bytearray(white * width)
            for _ in range(width // 20):
                row[generator.randrange(width)] = 0
            return bytes(row)

        return speckled, 6
    if name == "dots":
        rows = [periodic(width, black * 2 + white * 2), white * width]
        return lambda y: rows[0 if y % 4 < 2 else 1], 6
    # The marks start after a white margin: a mark touching the picture's edge could pass
    # for a background of its own.
    if name == "blocks":
        rows = [periodic(width, white * 12 + black * 7), white * width]
        return lambda y: rows[0 if y % 17 >= 12 else 1], 6
    if name == "lines":
        rows = [periodic(width, white * 2 + black * 5), white * width]
        return lambda y: rows[0 if y % 19 >= 12 else 1], 6
    if name == "scattered":
        rows = [periodic(width, white * 65 + black * 7), white * width]
        return lambda y: rows[0 if y % 72 >= 67 else 1], 6
    sys.exit(f"unknown picture {name}")


NAMES = ["checker1", "checker6", "grid75", "noise", "speckle", "dots", "blocks", "lines",
         "scattered"]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    width, height, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    for name in sys.argv[4:] or NAMES:
        row_at, level = make(name, width, height)
        write_png(f"{folder}/{name}.png", width, height, row_at, level)
        print(f"{folder}/{name}.png")


if __name__ == "__main__":
    main()
