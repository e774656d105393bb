#!/usr/bin/python3
# The glyph polygons of one line of text as a sheet block should receive them, worked out from the
# font file alone: fc-match names the file of a family, fontTools reads its quadratic contours and
# advances. Each contour starts at its first on-curve point; a run of off-curve points is a spline
# with implied on-curve midpoints, the closing stretch back to the start being implied; every curve
# piece is cut at t = k/8 (both ends of each of the eight parts kept), and the contour ends with its
# start point's integer part and its first point again. Points are scaled by the height over
# usWinAscent + usWinDescent (a positive height) or over unitsPerEm (a negative one), rounded, moved
# by the rounded advances before them and by the origin.
#
# usage: glyph_oracle.py FAMILY HEIGHT X Y TEXT
# prints one line a glyph with contours: "glyph", then per contour "contour x,y x,y ...".
import math
import subprocess
import sys

from fontTools.ttLib import TTFont


def rounded(v):
    return math.floor(v + 0.5)


def face_file(family):
    return subprocess.run(['fc-match', '-f', '%{file}', family], capture_output=True, text=True).stdout


def cut(a, b, c, out):
    def at(t):
        return ((1 - t) ** 2 * a[0] + 2 * t * (1 - t) * b[0] + t * t * c[0],
                (1 - t) ** 2 * a[1] + 2 * t * (1 - t) * b[1] + t * t * c[1])
    for k in range(8):
        out.append(at(k / 8))
        out.append(at((k + 1) / 8))


def spline(start, controls, end, out):
    a = start
    for i, b in enumerate(controls):
        c = end if i == len(controls) - 1 else ((b[0] + controls[i + 1][0]) / 2, (b[1] + controls[i + 1][1]) / 2)
        cut(a, b, c, out)
        a = c


def contour(points):
    n = len(points)
    first = next((i for i, p in enumerate(points) if p[2]), None)
    if first is None:
        start, walk = ((points[-1][0] + points[0][0]) / 2, (points[-1][1] + points[0][1]) / 2), points
    else:
        start, walk = points[first][:2], [points[(first + 1 + k) % n] for k in range(n - 1)]
    out, last, pending = [], start, []
    for p in walk:
        if not p[2]:
            pending.append(p[:2])
            continue
        if pending:
            spline(last, pending, p[:2], out)
        else:
            out.append(p[:2])
        last, pending = p[:2], []
    if pending:
        spline(last, pending, start, out)
    line = [(rounded(x), rounded(y)) for x, y in out]
    line.append((math.floor(start[0]), math.floor(start[1])))
    line.append(line[0])
    return line


def main():
    family, height, x0, y0, text = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
    font = TTFont(face_file(family))
    os2, head = font['OS/2'], font['head']
    h = math.trunc(height)
    scale = h / (os2.usWinAscent + os2.usWinDescent) if h > 0 else -h / head.unitsPerEm
    cmap, glyf, hmtx = font.getBestCmap(), font['glyf'], font['hmtx']
    pen = 0
    for ch in text:
        name = cmap.get(ord(ch), '.notdef')
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        contours, begin = [], 0
        for end in ends:
            contours.append(contour([(coords[i][0] * scale, coords[i][1] * scale, bool(flags[i] & 1))
                                     for i in range(begin, end + 1)]))
            begin = end + 1
        if contours:
            print('glyph ' + ' '.join('contour ' + ' '.join('%d,%d' % (math.trunc(x + pen + x0), math.trunc(y + y0))
                                                           for x, y in c) for c in contours))
        pen += rounded(hmtx[name][0] * scale)


main()
