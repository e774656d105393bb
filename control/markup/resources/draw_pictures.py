#!/usr/bin/env python3
"""Draws the markup engine's five pictures as 24-bit BMP files beside this script: the three buttons
of the edit frame (C edit points, R rotate, Z resize; 9 x 11 on a grey ground), the link icon (a
chain link, 16 x 15) and the note icon (a yellow sticky note with a red pin, 32 x 32)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
GREY, BLACK, WHITE = (192, 192, 192), (0, 0, 0), (255, 255, 255)


def write_bmp(name, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):  # bottom-up
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + pixels)


def from_art(art, colours):
    return [[colours[c] for c in line] for line in art]


LETTERS = {
    "C": ["         ",
          "  #####  ",
          " ##   ## ",
          " ##      ",
          " ##      ",
          " ##      ",
          " ##      ",
          " ##   ## ",
          "  #####  ",
          "         ",
          "         "],
    "R": ["         ",
          " ######  ",
          " ##   ## ",
          " ##   ## ",
          " ######  ",
          " ## ##   ",
          " ##  ##  ",
          " ##   ## ",
          " ##   ## ",
          "         ",
          "         "],
    "Z": ["         ",
          " ####### ",
          "      ## ",
          "     ##  ",
          "    ##   ",
          "   ##    ",
          "  ##     ",
          " ##      ",
          " ####### ",
          "         ",
          "         "],
}

LINK = ["                ",
        "         ####   ",
        "        ##  ##  ",
        "       ##    ## ",
        "       #   # ## ",
        "      ##  ##  # ",
        "  #####  ##  ## ",
        " ##  #  ##  ##  ",
        "##  ##  #####   ",
        "#  ##  ##       ",
        "## #   #        ",
        " ##    ##       ",
        "  ##  ##        ",
        "   ####         ",
        "                "]


def note():
    size, yellow, shade, edge, red, dark_red = 32, (255, 236, 110), (222, 196, 60), (150, 120, 20), (220, 30, 30), (120, 0, 0)
    rows = [[WHITE] * size for _ in range(size)]
    fold, left, top, right, bottom = 9, 2, 3, 29, 30
    corner = right - fold + 1  # where the turned-up corner begins, across and down
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            dx, dy = x - corner, y - corner
            if dx >= 0 and dy >= 0:
                if dx + dy > fold - 1:
                    continue  # cut away: the page behind shows
                rows[y][x] = edge if dx + dy == fold - 1 or dx == 0 or dy == 0 else shade
            elif x in (left, right) or y in (top, bottom):
                rows[y][x] = edge
            else:
                rows[y][x] = yellow
    for y in (10, 14, 18, 22):  # lines of writing
        for x in range(7, 24 if y < 20 else 19):
            rows[y][x] = (170, 150, 60)
    for y in range(0, 7):  # the pin: a round red head with a dark rim
        for x in range(12, 20):
            d = (x - 15.5) ** 2 + (y - 3.0) ** 2
            if d <= 10.5:
                rows[y][x] = dark_red if d > 6.5 else red
    rows[2][14] = (255, 160, 160)
    for y in range(7, 9):
        rows[y][15] = (90, 90, 90)
    return rows


def main():
    for letter, name in (("C", "edit_points.bmp"), ("R", "rotate.bmp"), ("Z", "resize.bmp")):
        write_bmp(name, from_art(LETTERS[letter], {" ": GREY, "#": BLACK}))
    write_bmp("link.bmp", from_art(LINK, {" ": WHITE, "#": (0, 70, 200)}))
    write_bmp("note.bmp", note())


if __name__ == "__main__":
    main()
