#!/usr/bin/env python3
"""Writes the storages and streams of a symbol library as a folder tree, for libgsf's
"gsf createole" to pack into a compound file:

    make_kvsl_tree.py FOLDER DRAWING.emf

FOLDER gets "Symbol Library" (the 340-byte "Symlib Header" and one stream per symbol) and
"Symbol Data" (each symbol's drawing: the EMF packed with zlib). Previews are 48 by 48 BMP files
written by PIL, without their 14-byte file header, packed with zlib. Prints one line per symbol:
key and colour.
"""

import io
import os
import struct
import sys
import zlib

from PIL import Image

SYMBOLS = [
    # key, flags, stored name, text 1, text 2, text 3, colour
    ("valve", 8 | 1, "Gate valve", "V-1", None, None, (200, 30, 40)),
    ("pump", 0, None, None, None, None, (20, 160, 60)),
    ("ElbowJoint", 8 | 2 | 4, "El", None, "ninety degrees", "x" * 100, (10, 40, 220)),
]


def preview(colour):
    out = io.BytesIO()
    Image.new("RGB", (48, 48), colour).save(out, "BMP")
    return out.getvalue()[14:]


def text(value):
    data = value.encode("latin-1")
    return struct.pack("<I", len(data)) + data


def main():
    folder, drawing_path = sys.argv[1], sys.argv[2]
    with open(drawing_path, "rb") as f:
        drawing = f.read()
    packed_drawing = zlib.compress(drawing, 9)
    library = os.path.join(folder, "Symbol Library")
    data = os.path.join(folder, "Symbol Data")
    os.makedirs(library)
    os.makedirs(data)
    name = b"Pipes and pumps"
    description = b"Fittings for process diagrams, drawn to the plant standard of the year" + b" (long)"
    header = struct.pack("<II", 1, 0) + name.ljust(200, b"\0") + description.ljust(128, b"\0") + struct.pack("<I", 1)
    assert len(header) == 340
    with open(os.path.join(library, "Symlib Header"), "wb") as f:
        f.write(header)
    for key, flags, stored, text1, text2, text3, colour in SYMBOLS:
        dib = preview(colour)
        packed = zlib.compress(dib)
        record = struct.pack("<5I", flags, len(packed), len(dib), len(packed_drawing), len(drawing)) + packed
        for flag, value in ((8, stored), (1, text1), (2, text2), (4, text3)):
            if flags & flag:
                record += text(value)
        with open(os.path.join(library, key), "wb") as f:
            f.write(record)
        with open(os.path.join(data, key), "wb") as f:
            f.write(packed_drawing)
        print(key, "%d,%d,%d" % colour)


if __name__ == "__main__":
    main()
