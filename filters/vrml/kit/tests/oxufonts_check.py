"""Reads a stroke-font file with struct, by its documented layout, and compares the pen moves of every
glyph of every font with the .jhf glyph it came from. Prints "ok <glyphs>" or the first difference.
Usage: oxufonts_check.py FONTFILE HERSHEY_FOLDER"""
import struct
import sys

SOURCES = {1: "rowmans.jhf", 1001: "symbolic.jhf", 1002: "greek.jhf", 1003: "futural.jhf"}


def jhf_glyphs(path):
    text = open(path, "rb").read().decode("ascii").replace("\r", "")
    glyphs, at = [], 0
    while True:
        while at < len(text) and text[at] == "\n":
            at += 1
        if at >= len(text):
            return glyphs
        pairs = int(text[at + 5:at + 8])
        at += 8
        letters = ""
        while len(letters) < 2 * pairs:
            if text[at] != "\n":
                letters += text[at]
            at += 1
        left, right = ord(letters[0]) - 82, ord(letters[1]) - 82
        moves, up = [], True
        for i in range(1, pairs):
            pair = letters[2 * i:2 * i + 2]
            if pair == " R":
                up = True
                continue
            moves.append((1 if up else 0, ord(pair[0]) - 82 - left, 9 - (ord(pair[1]) - 82)))
            up = False
        glyphs.append((right - left, moves))


def main(font_file, folder):
    data = open(font_file, "rb").read()
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from(">" + fmt, data, at)
        at += struct.calcsize(">" + fmt)
        return values

    fonts = [take("iBh") for _ in range(take("i")[0])]
    ranges = [take("BBi") for _ in range(take("i")[0])]
    subtables = [take("Bh") for _ in range(take("i")[0])]
    glyph_map = [take("i")[0] for _ in range(take("i")[0])]
    headers = [take("ihHH") for _ in range(take("i")[0])]
    take("i")
    strokes = at
    checked = 0
    for code, count, first in fonts:
        source = jhf_glyphs(folder + "/" + SOURCES[code])
        low, high, base = ranges[first]
        for byte in range(low, high + 1):
            offset, moves, advance, height = headers[glyph_map[base + byte - low]]
            got = [struct.unpack_from(">Bhh", data, strokes + 5 * (offset + i)) for i in range(moves)]
            want_advance, want = source[byte - 32]
            if got != want or advance != want_advance or height != 21:
                print("font %d byte %d differs: %r against %r" % (code, byte, got, want))
                return 1
            checked += 1
    print("ok %d" % checked)
    return 0


sys.exit(main(sys.argv[1], sys.argv[2]))
