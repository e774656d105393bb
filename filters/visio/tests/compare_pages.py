#!/usr/bin/python3
"""Compares our pictures of a drawing's pages with the same pages as libvisio's own converter draws
them (vsd2xhtml to SVG, rsvg-convert to PNG).

usage: compare_pages.py DRAWING OUT_DIR PAGE:BASE...

Each of our pages is BASE.png, the page as the filter draws it (fitted into 1500 x 2200 pixels, or
2200 x 1500 for a landscape page), BASE-shapes.png, the same without its texts, and BASE.txt, the texts drawn, one a line.
Their page is written beside as BASE-theirs.png, and without texts as BASE-theirs-shapes.png. For
each page one line of JSON is printed: {"page", "ink_ours", "ink_theirs", "ours_near_theirs",
"theirs_near_ours", "tiles_lacking", "tiles_extra", "where", "words", "words_found", "missing"}: the
share of the ink of our shapes within a few pixels of theirs and the other way round, the squares of
the page where their shapes have no match in ours or ours none in theirs (and where the first few
lie), and how many of the words of their page we drew.

Their SVG is first mended where it does not say what the drawing shows: lines thinner than a pixel
(hairlines are written with widths near 0, which SVG draws as nothing) are drawn a pixel wide, as
the drawing's own program draws them, and fills the writer could not express (hatches, left without
a fill, which SVG fills black) are left unfilled.
"""
import html
import json
import os
import re
import subprocess
import sys

import numpy as np
from PIL import Image

TOLERANCE = 4  # pixels an ink pixel may be off and still count as near
TILE = 48  # the side of the squares compared one by one
TILE_INK = 20  # the ink of a square that counts as something drawn there


def svg_pages(drawing):
    out = subprocess.run(["vsd2xhtml", drawing], capture_output=True, check=True).stdout.decode("utf-8")
    return re.findall(r"<svg:svg\b.*?</svg:svg>", out, re.S)


def inches(length):
    m = re.match(r"([0-9.]+)(in|pt)?", length)
    value = float(m.group(1))
    return value / 72 if m.group(2) == "pt" else value


def ink(image):
    pixels = np.asarray(image.convert("RGB"), dtype=np.int16)
    return (np.abs(pixels - 255) > 16).any(axis=2)


def grow(mask, radius):
    out = mask.copy()
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            shifted = np.zeros_like(mask)
            ys = slice(max(dy, 0), mask.shape[0] + min(dy, 0))
            yd = slice(max(-dy, 0), mask.shape[0] + min(-dy, 0))
            xs = slice(max(dx, 0), mask.shape[1] + min(dx, 0))
            xd = slice(max(-dx, 0), mask.shape[1] + min(-dx, 0))
            shifted[ys, xs] = mask[yd, xd]
            out |= shifted
    return out


def unmatched_tiles(mine, theirs, mine_near, theirs_near):
    """The squares where one side drew something (TILE_INK pixels or more) of which less than half
    lies near the other side's ink: a shape, marker or line end one side lacks or puts elsewhere,
    which a share of the whole page would hide. Returns ([x, y] of theirs, [x, y] of ours)."""
    lacking, extra = [], []
    for y in range(0, mine.shape[0], TILE):
        for x in range(0, mine.shape[1], TILE):
            square = (slice(y, y + TILE), slice(x, x + TILE))
            t, m = theirs[square], mine[square]
            if t.sum() >= TILE_INK and (t & mine_near[square]).sum() * 2 < t.sum():
                lacking.append([x, y])
            if m.sum() >= TILE_INK and (m & theirs_near[square]).sum() * 2 < m.sum():
                extra.append([x, y])
    return lacking, extra


def words(texts):
    return [w for t in texts for w in re.split(r"\s+", t) if w]


def main():
    drawing, out_dir = sys.argv[1], sys.argv[2]
    pages = svg_pages(drawing)
    stem = os.path.basename(drawing)
    for item in sys.argv[3:]:
        number, base = item.split(":", 1)
        number = int(number)
        svg = pages[number - 1]
        width = inches(re.search(r'width="([^"]+)"', svg).group(1))
        height = inches(re.search(r'height="([^"]+)"', svg).group(1))
        # The drawing area, portrait or landscape as the page is.
        area_w, area_h = (2200, 1500) if width > height else (1500, 2200)
        scale = min(area_w / width, area_h / height)
        w, h = int(round(width * scale)), int(round(height * scale))
        svg = mend(svg, 72.0 / scale)
        theirs = {}
        for kind, text in (("", svg), ("-shapes", re.sub(r"<svg:text\b.*?</svg:text>", "", svg, flags=re.S))):
            svg_path = f"{base}-theirs{kind}.svg"
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write('<?xml version="1.0" encoding="UTF-8"?>\n' + text)
            png = f"{base}-theirs{kind}.png"
            subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-b", "white", "-o", png, svg_path], check=True)
            theirs[kind] = png
        their_ink = ink(Image.open(theirs["-shapes"]))
        my_ink = ink(Image.open(base + "-shapes.png").crop((0, 0, w, h)))
        hh, ww = min(their_ink.shape[0], my_ink.shape[0]), min(their_ink.shape[1], my_ink.shape[1])
        their_ink, my_ink = their_ink[:hh, :ww], my_ink[:hh, :ww]
        their_near, my_near = grow(their_ink, TOLERANCE), grow(my_ink, TOLERANCE)
        near_theirs = (my_ink & their_near).sum() / max(1, my_ink.sum())
        near_mine = (their_ink & my_near).sum() / max(1, their_ink.sum())
        lacking, extra = unmatched_tiles(my_ink, their_ink, my_near, their_near)
        # Spans may cut a word in pieces, on either side: the words of each of their texts are
        # looked for in all that we drew, blanks left out.
        their_words = words("".join(re.sub(r"^\n", "", html.unescape(t)) for t in re.findall(
            r"<svg:tspan[^>]*>(.*?)</svg:tspan>", text, re.S)) for text in re.findall(
            r"<svg:text\b.*?</svg:text>", svg, re.S))
        with open(base + ".txt", encoding="utf-8") as f:
            drawn = re.sub(r"\s+", "", f.read())
        missing = [w for w in their_words if w not in drawn]
        print(json.dumps({"drawing": stem, "page": number, "ink_ours": int(my_ink.sum()), "ink_theirs": int(their_ink.sum()),
                          "ours_near_theirs": round(float(near_theirs), 4),
                          "theirs_near_ours": round(float(near_mine), 4), "words": len(their_words),
                          "tiles_lacking": len(lacking), "tiles_extra": len(extra), "where": (lacking + extra)[:8],
                          "words_found": len(their_words) - len(missing), "missing": missing[:20]}))


def mend(svg, pixel):
    def widen(m):
        return "stroke-width: %.4f" % max(float(m.group(1)), pixel)

    svg = re.sub(r"stroke-width: ([0-9.]+)", widen, svg)
    return re.sub(r'style="((?:(?!fill:)[^"])*)"', lambda m: 'style="%s fill: none; "' % m.group(1)
                  if "fill:" not in m.group(1) else m.group(0), svg)


if __name__ == "__main__":
    main()
