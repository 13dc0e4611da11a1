#!/usr/bin/env python3
"""Gives a JPEG file an EXIF orientation tag: exif_orientation.py FILE.jpg VALUE (1 to 8).

Inserts an APP1 segment holding one TIFF directory with the Orientation entry right after
the start-of-image marker; the pixels are left as they are.
"""
import struct
import sys

path, value = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
if data[:2] != b"\xff\xd8":
    sys.exit(f"{path} is not a JPEG file")
tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
tiff += struct.pack(">HHIHH", 0x0112, 3, 1, value, 0) + struct.pack(">I", 0)
payload = b"Exif\x00\x00" + tiff
segment = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
open(path, "wb").write(data[:2] + segment + data[2:])
