#!/usr/bin/env python3
"""Builds the toolkit's built-in stroke font "smooth.fnt" from a Hershey font of Debian's
hershey-fonts-data package (futural.jhf, a single-stroke sans serif) and writes it as the C++ source
dgn_smooth_font_data.cpp, or as raw bytes with --bytes.

FNT layout: bytes 0-255 the advance width of each character code, bytes 256-767 a 16-bit offset per
code to its glyph; code 0's glyph starts with the 14-byte header (cell height at +0, baseline offset
at +4, extra spacing at +8). A glyph is a run of items ended by 0xFF: a point is two bytes, x (bit 7
set: a line from the previous point) and y (bit 7 clear); an arc is five bytes, the centre x and y
(y with bit 7 set), the radius and the start and end angles in 256ths of a turn.

Hershey coordinates are kept at their own scale: x is taken from the glyph's left bound and y is
turned upwards as 16 - y, so the cap height (y -12 to 9) spans 21 units above a baseline offset of 7.
"""
import argparse
import struct
import sys
import unicodedata

CELL_HEIGHT = 21
BASELINE = 7
SOURCE = "/usr/share/hershey-fonts/futural.jhf"


def parse_jhf(path):
    """The 96 glyphs of an ASCII Hershey font (codes 32 to 127): (left, right, strokes)."""
    glyphs = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            count = int(line[5:8])
            data = line[8:8 + 2 * count]
            left, right = ord(data[0]) - 82, ord(data[1]) - 82
            strokes, stroke = [], []
            for i in range(2, len(data), 2):
                pair = data[i:i + 2]
                if pair == " R":
                    strokes.append(stroke)
                    stroke = []
                else:
                    stroke.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
            if stroke:
                strokes.append(stroke)
            glyphs.append((left, right, [s for s in strokes if s]))
    return glyphs


def to_font_units(left, strokes):
    """Hershey points into font units: x from the left bound, y upwards from 16 below the centre."""
    return [[(x - left, 16 - y) for x, y in stroke] for stroke in strokes]


def point_items(strokes):
    out = bytearray()
    for stroke in strokes:
        for i, (x, y) in enumerate(stroke):
            if not (0 <= x < 128 and 0 <= y < 128):
                raise ValueError("point out of the 7-bit range: %r" % ((x, y),))
            out += bytes([x | (0x80 if i else 0), y])
    return out


def arc_item(cx, cy, radius, start, end):
    return bytes([cx, cy | 0x80, radius, start, end])


def shifted(strokes, dx, dy, scale=1.0):
    return [[(round(x * scale) + dx, round(y * scale) + dy) for x, y in s] for s in strokes]


# Marks above letters, in font units relative to the mark's centre at the top of the letter.
MARKS = {
    "0300": [[(-2, 2), (1, -1)]],  # grave
    "0301": [[(2, 2), (-1, -1)]],  # acute
    "0302": [[(-3, -1), (0, 2), (3, -1)]],  # circumflex
    "0303": [[(-3, -1), (-1, 1), (1, -1), (3, 1)]],  # tilde
    "0308": [[(-3, 0), (-2, 0)], [(2, 0), (3, 0)]],  # diaeresis
    "0327": [[(0, 0), (1, -2), (-1, -3)]],  # cedilla, below the baseline
}


def accented(code, glyphs):
    """A Latin-1 letter as its base letter and a mark, or None."""
    decomposition = unicodedata.decomposition(bytes([code]).decode("cp1252")).split()
    if len(decomposition) != 2 or decomposition[1] not in MARKS:
        return None
    base = int(decomposition[0], 16)
    if not 32 <= base < 127:
        return None
    left, right, strokes = glyphs[base - 32]
    units = to_font_units(left, strokes)
    centre = (right - left) // 2
    if decomposition[1] == "0327":
        top = BASELINE
    else:
        top = (28 if chr(base).isupper() else 21) + 3
    mark = shifted(MARKS[decomposition[1]], centre, top)
    return right - left, point_items(units + mark)


def extra_glyphs(glyphs):
    """The signs the code substitutions ask for: 237 diameter, 241 plus-minus, 248 degree,
    253 superscript two, 254 superscript three."""
    def digit(ch):
        left, right, strokes = glyphs[ord(ch) - 32]
        return shifted(to_font_units(left, strokes), 0, 14, 0.5), (right - left + 1) // 2

    two, two_width = digit("2")
    three, three_width = digit("3")
    plus_minus = [[(13, 9), (13, 21)], [(4, 15), (22, 15)], [(4, 7), (22, 7)]]
    return {
        237: (24, arc_item(12, 17, 8, 0, 0) + point_items([[(4, 8), (20, 26)]])),
        241: (26, point_items(plus_minus)),
        248: (10, arc_item(5, 25, 3, 0, 0)),
        253: (two_width, point_items(two)),
        254: (three_width, point_items(three)),
    }


def build(path):
    glyphs = parse_jhf(path)
    widths = [0] * 256
    bodies = {}
    for i, (left, right, strokes) in enumerate(glyphs):
        code = 32 + i
        if code == 127:
            continue
        widths[code] = right - left
        bodies[code] = point_items(to_font_units(left, strokes))
    for code in range(192, 256):
        made = accented(code, glyphs)
        if made:
            widths[code], bodies[code] = made
    for code, (width, body) in extra_glyphs(glyphs).items():
        widths[code], bodies[code] = width, body

    header = struct.pack("<hhhhhhh", CELL_HEIGHT, 0, BASELINE, 0, 0, 0, 0)
    data = bytearray(bytes(widths)) + bytearray(512)
    offsets = [0] * 256
    offsets[0] = len(data)
    data += header + b"\xff"
    empty = offsets[0] + len(header)  # the 0xFF after the header: a glyph of no items
    for code in range(1, 256):
        if code in bodies:
            offsets[code] = len(data)
            data += bodies[code] + b"\xff"
        else:
            offsets[code] = empty
    if len(data) > 0xFFFF:
        raise ValueError("font data beyond 16-bit offsets")
    for code, offset in enumerate(offsets):
        struct.pack_into("<H", data, 256 + 2 * code, offset)
    return bytes(data)


NOTICE = """\
// The built-in stroke font "smooth.fnt", generated by make_smooth_font.py from futural.jhf of
// Debian's hershey-fonts-data (do not edit; run the script to regenerate).
//
// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S.
// National Bureau of Standards.
// The format of the Font data in this distribution was originally created by
//     James Hurt
//     Cognition, Inc.
//     900 Technology Park Drive
//     Billerica, MA 01821
//     (mit-eddie!ci-dandelion!hurt)
//
// The font data may be used by anyone for any purpose, commercial or otherwise, provided that the
// acknowledgements above are distributed with it, and may be converted into any other format except
// the format distributed by the U.S. NTIS.
"""


def as_source(data):
    lines = [NOTICE, '#include "fonts/dgn_smooth_font.h"', "", "namespace dgn {", "",
             "extern const uint8_t kDgnSmoothFontData[] = {"]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines += ["};", "extern const uint32_t kDgnSmoothFontSize = sizeof kDgnSmoothFontData;", "",
              "}  // namespace dgn", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", default=SOURCE)
    parser.add_argument("--bytes", help="write the raw font bytes to this file")
    parser.add_argument("--cpp", help="write the C++ source to this file")
    args = parser.parse_args()
    data = build(args.source)
    if args.bytes:
        with open(args.bytes, "wb") as f:
            f.write(data)
    if args.cpp:
        with open(args.cpp, "w") as f:
            f.write(as_source(data))
    if not args.bytes and not args.cpp:
        sys.stdout.write(as_source(data))


if __name__ == "__main__":
    main()
