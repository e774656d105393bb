#!/usr/bin/python3
"""Draws the frame's own command pictures as 16 x 16 SVG files into this folder.

The pictures follow the look of the free icon theme's symbolic pictures (dark grey strokes on a
16-pixel grid) with a blue accent for fills. Hatches are cut to their shapes here with shapely, as the
SVG renderer the program uses knows no clip paths or patterns. Run it again after changing a picture
and commit the SVG files it writes.
"""
import math
import os

from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union

DARK = "#2e3436"
ACCENT = "#3584e4"
LIGHT = "#99c1f1"
GREEN = "#26a269"
RED = "#c01c28"
YELLOW = "#f6d32d"
ORANGE = "#e66100"

HERE = os.path.dirname(os.path.abspath(__file__))


def fmt(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def points_d(coords, closed):
    coords = list(coords)
    d = "M " + " L ".join(fmt(x) + " " + fmt(y) for x, y in coords)
    return d + (" Z" if closed else "")


def path(d, stroke=DARK, fill="none", width=1.0, dash=None, cap="round", join="round", opacity=None):
    attrs = 'd="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="%s"' % (
        d, fill, stroke, fmt(width), cap, join)
    if dash:
        attrs += ' stroke-dasharray="%s"' % dash
    if opacity is not None:
        attrs += ' opacity="%s"' % fmt(opacity)
    return "<path %s/>" % attrs


def shape_path(poly, **kw):
    return path(points_d(poly.exterior.coords, True), **kw)


def hatch(poly, spacing=2.5, width=0.8):
    """Diagonal hatch lines cut to the shape."""
    minx, miny, maxx, maxy = poly.bounds
    out = []
    span = (maxx - minx) + (maxy - miny)
    t = -span
    while t < span:
        line = LineString([(minx + t, maxy), (minx + t + (maxy - miny), miny)])
        piece = poly.intersection(line)
        for seg in getattr(piece, "geoms", [piece]):
            if seg.is_empty or seg.geom_type != "LineString":
                continue
            out.append(path(points_d(seg.coords, False), width=width, cap="butt"))
        t += spacing
    return out


def filled(poly, variant):
    """A closed shape in one of the fill styles: outline, solid, edged (filled with a border), hatched."""
    if variant == "outline":
        return [shape_path(poly)]
    if variant == "solid":
        return [shape_path(poly, stroke=ACCENT, fill=ACCENT)]
    if variant == "edged":
        return [shape_path(poly, fill=LIGHT)]
    if variant == "hatched":
        return hatch(poly) + [shape_path(poly)]
    raise ValueError(variant)


def arrow_head(tip, towards, size=4.0, open_head=False, width=1.0):
    """A head at `tip` for a line that comes from `towards`."""
    ang = math.atan2(tip[1] - towards[1], tip[0] - towards[0])
    left = (tip[0] - size * math.cos(ang - 0.45), tip[1] - size * math.sin(ang - 0.45))
    right = (tip[0] - size * math.cos(ang + 0.45), tip[1] - size * math.sin(ang + 0.45))
    if open_head:
        return path(points_d([left, tip, right], False), width=width)
    return path(points_d([left, tip, right], True), fill=DARK, width=0.8)


def ellipse(cx, cy, rx, ry, n=48):
    return Polygon([(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)])


def circle(cx, cy, r, **kw):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>' % (
        fmt(cx), fmt(cy), fmt(r), kw.get("fill", "none"), kw.get("stroke", DARK), fmt(kw.get("width", 1.0)))


def loupe(cx=6.5, cy=6.5, r=4.0):
    return [circle(cx, cy, r, width=1.5),
            path(points_d([(cx + r * 0.72, cy + r * 0.72), (14.5, 14.5)], False), width=2.2)]


def cube(x=3.0, y=5.0, s=7.0, d=3.0, hidden=False, wire=True):
    """A cube in oblique view: its front square at (x, y), depth d up and to the right."""
    fx0, fy0, fx1, fy1 = x, y, x + s, y + s
    bx0, by0, bx1, by1 = x + d, y - d, x + s + d, y + s - d
    out = [path(points_d([(fx0, fy0), (fx1, fy0), (fx1, fy1), (fx0, fy1)], True)),
           path(points_d([(fx0, fy0), (bx0, by0), (bx1, by0), (fx1, fy0)], False)),
           path(points_d([(fx1, fy1), (bx1, by1), (bx1, by0)], False))]
    back = [path(points_d([(bx0, by0), (bx0, by1), (bx1, by1)], False), dash="1,1" if hidden else None),
            path(points_d([(fx0, fy1), (bx0, by1)], False), dash="1,1" if hidden else None)]
    return out + (back if wire or hidden else [])


def arc(cx, cy, r, a0, a1, n=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)), cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
            for i in range(n + 1)]


def arc_arrow(cx, cy, r, a0, a1, width=1.2):
    pts = arc(cx, cy, r, a0, a1)
    return [path(points_d(pts, False), width=width), arrow_head(pts[-1], pts[-3], size=3.2)]


def double_arrow(a, b, width=1.2):
    return [path(points_d([a, b], False), width=width), arrow_head(a, b, 3.2), arrow_head(b, a, 3.2)]


def page(x0=3.5, y0=1.5, x1=12.5, y1=14.5, fold=3.0, fill="none"):
    return path(points_d([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], True), fill=fill)


def ruler(x0=1.5, y0=6.0, x1=14.5, y1=10.5, ticks=None):
    out = [path(points_d([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], True))]
    for x, length in ticks or []:
        out.append(path(points_d([(x, y0), (x, y0 + length)], False), width=0.8, cap="butt"))
    return out


def stamp(symbol):
    """A rubber stamp: handle, body and the print under it carrying a symbol."""
    out = [path("M 6.5 1.5 L 9.5 1.5 L 9.5 5 L 12.5 6.5 L 12.5 8 L 3.5 8 L 3.5 6.5 L 6.5 5 Z", fill=LIGHT),
           path(points_d([(1.5, 10), (14.5, 10), (14.5, 14.5), (1.5, 14.5)], True))]
    return out + symbol


# --- The shapes of the markup tools ---

RECT = box(2, 3.5, 14, 12.5)
ROUNDED = box(4, 5.5, 12, 10.5).buffer(2.2, resolution=8)
ELLIPSE = ellipse(8, 8, 6.2, 4.6)
CLOUD = unary_union([Point(x, y).buffer(2.4, resolution=8) for x, y in
                     [(4, 6.5), (7.2, 5), (10.6, 5.6), (12.6, 8.5), (10.2, 11), (6.6, 11.2), (3.8, 9.8)]]
                    + [box(4.5, 6, 11.5, 10.5)])
POLY = [(2, 12.5), (4.5, 3.5), (9, 7), (13.5, 2.5), (14, 13)]
CURVE = [(2 + 12 * t, 8 - 5 * math.sin(t * 2 * math.pi) * (1 - 0.3 * t)) for t in [i / 24 for i in range(25)]]
BLOB = Polygon([(8 + (5.5 + 1.2 * math.sin(3 * a)) * math.cos(a), 8 + (5.0 + 1.2 * math.sin(3 * a)) * math.sin(a) * 0.85)
                for a in [2 * math.pi * i / 48 for i in range(48)]])
AREA = Polygon([(2, 3), (9, 3), (9, 8), (14, 8), (14, 13), (2, 13)])


def area(variant):
    # The closed outline with the two end marks of a measured edge.
    marks = [path("M 2 14.8 L 2 15.8 M 14 14.8 L 14 15.8 M 2 15.3 L 14 15.3", width=0.7, cap="butt")]
    shrunk = Polygon([(2, 2), (9, 2), (9, 7), (14, 7), (14, 12.5), (2, 12.5)])
    return filled(shrunk, variant) + marks


def line_arrow(start_head, end_head, open_head=False):
    """The line starts at the bottom left, where it is drawn from."""
    a, b = (2.5, 13.5), (13.5, 2.5)
    out = [path(points_d([a, b], False), width=1.3)]
    if end_head:
        out.append(arrow_head(b, a, open_head=open_head, width=1.3))
    if start_head:
        out.append(arrow_head(a, b, open_head=open_head, width=1.3))
    return out


def dimension(style):
    out = [path("M 2 3 L 2 13 M 14 3 L 14 13", width=0.8), path("M 2 8 L 14 8", width=1.0)]
    if style == "arrows":
        out += [arrow_head((2, 8), (14, 8), 3.5), arrow_head((14, 8), (2, 8), 3.5)]
    elif style == "open":
        out += [arrow_head((2, 8), (14, 8), 3.5, open_head=True), arrow_head((14, 8), (2, 8), 3.5, open_head=True)]
    elif style == "bars":
        out += [path("M 2 5 L 2 11 M 14 5 L 14 11", width=1.6)]
    elif style == "dots":
        out += [circle(2, 8, 1.4, fill=DARK, width=0.5), circle(14, 8, 1.4, fill=DARK, width=0.5)]
    return out


def point_mark(kind):
    cross = path("M 8 1 L 8 4 M 8 12 L 8 15 M 1 8 L 4 8 M 12 8 L 15 8", width=1.0)
    if kind == "circle":
        mark = circle(8, 8, 3.5, fill=ACCENT, stroke=DARK)
    elif kind == "square":
        mark = path(points_d([(4.5, 4.5), (11.5, 4.5), (11.5, 11.5), (4.5, 11.5)], True), fill=ACCENT)
    elif kind == "diamond":
        mark = path(points_d([(8, 3.5), (12.5, 8), (8, 12.5), (3.5, 8)], True), fill=ACCENT)
    else:
        mark = path(points_d([(3.5, 4.5), (12.5, 4.5), (8, 12.5)], True), fill=ACCENT)
    return [cross, mark]


def rotated_page(angle):
    # A sheet whose top is marked by a filled triangle, turned by the angle.
    portrait = angle in (0, 180)
    x0, y0, x1, y1 = (4, 1.5, 12, 14.5) if portrait else (1.5, 4, 14.5, 12)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    tri = {0: [(cx - 2.5, y0 + 4), (cx + 2.5, y0 + 4), (cx, y0 + 1.5)],
           90: [(x1 - 4, cy - 2.5), (x1 - 4, cy + 2.5), (x1 - 1.5, cy)],
           180: [(cx - 2.5, y1 - 4), (cx + 2.5, y1 - 4), (cx, y1 - 1.5)],
           270: [(x0 + 4, cy - 2.5), (x0 + 4, cy + 2.5), (x0 + 1.5, cy)]}[angle]
    return [path(points_d([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], True)), path(points_d(tri, True), fill=ACCENT, stroke=ACCENT)]


def bulb(lit, half=False):
    glass = "M 8 1.5 C 5 1.5 3.5 3.7 3.5 6 C 3.5 8 5 9 5.5 10.5 L 10.5 10.5 C 11 9 12.5 8 12.5 6 C 12.5 3.7 11 1.5 8 1.5 Z"
    out = [path(glass, fill=YELLOW if lit else "none"), path("M 5.5 12.5 L 10.5 12.5 M 6.5 14.5 L 9.5 14.5", width=1.2)]
    if half:
        out = [path("M 8 1.5 C 5 1.5 3.5 3.7 3.5 6 C 3.5 8 5 9 5.5 10.5 L 8 10.5 Z", fill=YELLOW, stroke="none")] + \
              [path(glass), path("M 5.5 12.5 L 10.5 12.5 M 6.5 14.5 L 9.5 14.5", width=1.2)]
    if lit and not half:
        out.append(path("M 1 2 L 2.2 3 M 15 2 L 13.8 3 M 0.5 6 L 2 6 M 15.5 6 L 14 6", width=0.8))
    return out


PICTURES = {
    # Zooming and moving around the page.
    "lumen-zoom-width": [path(points_d([(1.5, 3.5), (14.5, 3.5), (14.5, 12.5), (1.5, 12.5)], True), dash="2,1")]
    + double_arrow((3, 8), (13, 8)),
    "lumen-zoom-height": [path(points_d([(3.5, 1.5), (12.5, 1.5), (12.5, 14.5), (3.5, 14.5)], True), dash="2,1")]
    + double_arrow((8, 3), (8, 13)),
    "lumen-zoom-window": [path(points_d([(1.5, 1.5), (11.5, 1.5), (11.5, 9.5), (1.5, 9.5)], True), dash="1.5,1")]
    + loupe(9, 9, 3.2),
    # Zoom 1 : 1: one pixel of the page as one pixel of the screen, a square seen through the lens at
    # its own size.
    "lumen-zoom-actual": loupe(6.5, 6.5, 4.6)[:1] + [path("M 10 10 L 14.5 14.5", width=2.2),
                                                      path(points_d([(4.5, 4.5), (8.5, 4.5), (8.5, 8.5), (4.5, 8.5)], True),
                                                           fill=ACCENT, stroke=ACCENT, width=0.5)],
    "lumen-pan": double_arrow((8, 1.5), (8, 14.5)) + double_arrow((1.5, 8), (14.5, 8)),
    "lumen-magnifier-window": [path(points_d([(1.5, 1.5), (14.5, 1.5), (14.5, 14.5), (1.5, 14.5)], True)),
                               path("M 1.5 4 L 14.5 4", width=1.0)] + loupe(7, 8.5, 2.8),
    "lumen-overview": [path(points_d([(1.5, 2.5), (14.5, 2.5), (14.5, 13.5), (1.5, 13.5)], True)),
                       path(points_d([(7, 5), (12, 5), (12, 9), (7, 9)], True), fill=LIGHT, stroke=ACCENT)],
    "lumen-rotate-3d": cube(4, 6, 6, 2.5) + arc_arrow(8, 8, 7, 200, 330),
    # The markup bar.
    "lumen-layers": [path("M 8 2 L 14.5 5 L 8 8 L 1.5 5 Z", fill=LIGHT), path("M 1.5 8 L 8 11 L 14.5 8"),
                     path("M 1.5 11 L 8 14 L 14.5 11")],
    "lumen-pointer": [path("M 4 1.5 L 4 13 L 7 10.2 L 9.2 14.5 L 11 13.6 L 8.8 9.4 L 12.5 9.2 Z", fill=LIGHT)],
    "lumen-freehand": [path("M 1.5 11 C 3 4 5 4 6 8 C 7 12 9 13 10 8 C 11 4 13 3 14.5 5", width=1.4)],
    "lumen-sketch": [path(points_d([(1.5, 12), (3, 9), (4.5, 10), (6, 6), (8, 7), (9, 4), (11, 6), (12.5, 3), (14.5, 5)], False),
                          width=1.2)],
    "lumen-text": [path("M 1.5 3.5 L 10 3.5 M 1.5 7 L 8 7 M 1.5 10.5 L 9 10.5 M 1.5 14 L 6 14", width=1.2),
                   path("M 12.5 2 L 12.5 14 M 11 2 L 14 2 M 11 14 L 14 14", width=1.0)],
    "lumen-note": [path("M 1.5 1.5 L 14.5 1.5 L 14.5 10 L 10 14.5 L 1.5 14.5 Z", fill=YELLOW),
                   path("M 14.5 10 L 10 10 L 10 14.5"), path("M 4 5 L 12 5 M 4 8 L 10 8", width=1.0)],
    "lumen-stamp": stamp([path("M 4 12.2 L 12 12.2", width=1.2)]),
    "lumen-symbols": [circle(4.5, 4.5, 3, fill=LIGHT), path("M 11.5 1.5 L 14.5 7 L 8.5 7 Z", fill=LIGHT),
                      path(points_d([(2, 9.5), (7, 9.5), (7, 14.5), (2, 14.5)], True), fill=LIGHT),
                      path("M 11.5 9 L 11.5 15 M 8.5 12 L 14.5 12", width=1.4)],
    "lumen-marker": [path("M 2 12 L 14 12", stroke=YELLOW, width=4, cap="butt", opacity=0.9),
                     path("M 6 10 L 12 2 L 14.5 4 L 8 11.5 Z", fill=LIGHT), path("M 6 10 L 5 12 L 8 11.5")],
    "lumen-line-width": [path("M 1.5 3 L 14.5 3", width=0.8), path("M 1.5 7 L 14.5 7", width=1.6),
                         path("M 1.5 12 L 14.5 12", width=3, cap="butt")],
    "lumen-line-style": [path("M 1.5 3 L 14.5 3", width=1.2), path("M 1.5 8 L 14.5 8", width=1.2, dash="3,1.5", cap="butt"),
                         path("M 1.5 13 L 14.5 13", width=1.2, dash="1,1.5", cap="butt")],
    "lumen-edit-points": [path(points_d([(2.5, 12.5), (6, 4), (10, 10), (13.5, 3.5)], False))]
    + [path(points_d([(x - 1.5, y - 1.5), (x + 1.5, y - 1.5), (x + 1.5, y + 1.5), (x - 1.5, y + 1.5)], True), fill="#ffffff",
            width=0.9) for x, y in [(2.5, 12.5), (6, 4), (10, 10), (13.5, 3.5)]],
    "lumen-bring-to-front": [path(points_d([(1.5, 1.5), (9, 1.5), (9, 9), (1.5, 9)], True), dash="1.5,1"),
                             path(points_d([(6, 6), (14.5, 6), (14.5, 14.5), (6, 14.5)], True), fill=LIGHT)],
    "lumen-push-back": [path(points_d([(6, 6), (14.5, 6), (14.5, 14.5), (6, 14.5)], True), dash="1.5,1"),
                        path(points_d([(1.5, 1.5), (9, 1.5), (9, 9), (1.5, 9)], True), fill=LIGHT)],
    "lumen-overlay": [path(points_d([(1.5, 1.5), (10, 1.5), (10, 10), (1.5, 10)], True), fill=LIGHT),
                      path(points_d([(6, 6), (14.5, 6), (14.5, 14.5), (6, 14.5)], True), fill=ACCENT, opacity=0.55)],
    "lumen-blocks": cube(1.5, 5.5, 5, 2) + cube(8.5, 11, 4.5, 2) + [path("M 4 11 L 4 13.5 L 8.5 13.5", width=0.8)],
    "lumen-layouts": [path(points_d([(1.5, 3.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)], True)),
                      path("M 1.5 3.5 L 1.5 1.5 L 6 1.5 L 6 3.5 M 6.5 3.5 L 6.5 1.5 L 11 1.5 L 11 3.5", width=1.0),
                      path(points_d([(4, 7), (12, 7), (12, 12), (4, 12)], True), fill=LIGHT, width=0.8)],
    "lumen-consolidate": [path("M 2 3 L 7 8 L 2 13", width=1.2), path("M 7 8 L 13 8", width=1.2), arrow_head((14.5, 8), (7, 8))],
    "lumen-find-next": loupe(6, 6, 3.5)[:1] + [path("M 8.5 8.5 L 11 11", width=2)] + [path("M 10 13.5 L 15 13.5", width=1.2),
                                                                                       arrow_head((15.5, 13.5), (10, 13.5), 3)],
    "lumen-pen-table": [path(points_d([(1.5, 1.5), (14.5, 1.5), (14.5, 14.5), (1.5, 14.5)], True)),
                        path("M 1.5 5.5 L 14.5 5.5 M 1.5 10 L 14.5 10 M 5.5 1.5 L 5.5 14.5", width=0.8),
                        path("M 7 3.5 L 13 3.5", width=0.8), path("M 7 7.8 L 13 7.8", width=1.6),
                        path("M 7 12.3 L 13 12.3", width=2.4, cap="butt")],
    "lumen-calibrate": ruler(1.5, 8, 14.5, 12.5, [(3, 2), (5, 1.5), (7, 2), (9, 1.5), (11, 2), (13, 1.5)])
    + [path("M 3 4 L 5.5 6.5 L 11 1", stroke=GREEN, width=1.6)],
    "lumen-measure": [path(points_d([(1, 11), (11, 1), (15, 5), (5, 15)], True), fill=LIGHT)]
    + [path(points_d([(1 + 2.5 * i, 11 - 2.5 * i), (1 + 2.5 * i + (1.5 if i % 2 else 2.5), 11 - 2.5 * i + (1.5 if i % 2 else 2.5))],
                     False), width=0.8, cap="butt") for i in range(1, 4)],
    "lumen-drawing-scale": [path(points_d([(1.5, 9.5), (6.5, 9.5), (6.5, 14.5), (1.5, 14.5)], True)),
                            path(points_d([(5.5, 1.5), (14.5, 1.5), (14.5, 10.5), (5.5, 10.5)], True), dash="1.5,1"),
                            path("M 6.5 9.5 L 12 4", width=1.0), arrow_head((12.5, 3.5), (6.5, 9.5), 3)],
    "lumen-units-metric": ruler(ticks=[(1.5 + 1.3 * i, 3 if i % 5 == 0 else 1.8) for i in range(1, 10)]),
    "lumen-units-imperial": ruler(ticks=[(1.5 + 13 / 8 * i, {0: 3.5, 4: 3.0, 2: 2.2, 6: 2.2}.get(i % 8, 1.4))
                                         for i in range(1, 8)]),
    "lumen-units-system": ruler(1.5, 1.5, 14.5, 6, [(1.5 + 1.3 * i, 2) for i in range(1, 10)])
    + [circle(8, 11.5, 2.5, width=1.2), path("M 8 7.5 L 8 8.7 M 8 14.3 L 8 15.5 M 4 11.5 L 5.2 11.5 M 10.8 11.5 L 12 11.5", width=1.4)],
    "lumen-units-custom": ruler(1.5, 1.5, 14.5, 6, [(1.5 + 2.6 * i, 2) for i in range(1, 5)])
    + [path("M 4 14.5 L 4.5 12 L 11 7.5 L 13 9.5 L 6.5 14 Z", fill=LIGHT)],
    # The 3D tools.
    "lumen-wireframe": cube(2, 5.5, 8, 3.5),
    "lumen-hidden-line": cube(2, 5.5, 8, 3.5, hidden=True),
    "lumen-reset-3d": cube(1.5, 7, 6, 2.5) + arc_arrow(10.5, 6, 4, 150, -120),
    "lumen-spin-3d": cube(4.5, 6.5, 5, 2) + arc_arrow(8, 8, 6.8, -60, 60) + arc_arrow(8, 8, 6.8, 120, 240),
    "lumen-clipping": cube(2, 5.5, 8, 3.5)
    + [path("M 9 0.5 L 15.5 0.5 L 10.5 15.5 L 4 15.5 Z", fill=ACCENT, stroke=ACCENT, width=0.6, opacity=0.45)],
    "lumen-section-faces": [path("M 2 5.5 L 6 5.5 L 9.5 2 L 9.5 10 L 6 13.5 L 2 13.5 Z"), path("M 2 5.5 L 5.5 2 L 9.5 2", width=1.0),
                            path("M 6 5.5 L 9.5 2 L 9.5 10 L 6 13.5 Z", fill=ACCENT, stroke=DARK)],
    "lumen-section-line": cube(2, 5.5, 8, 3.5) + [path("M 0.5 10 L 15.5 7", stroke=RED, width=1.4, dash="3,1.2", cap="butt")],
    "lumen-section-sheet": [path("M 1.5 5 L 8 2 L 14.5 5 L 8 8 Z", fill=LIGHT), path("M 8 8 L 8 15", width=1.0),
                            path("M 3 7.5 L 3 13 L 8 15.5", width=1.0), path("M 13 7.5 L 13 13 L 8 15.5", width=1.0)],
    "lumen-flip-section": [path("M 8 1 L 8 15", stroke=ACCENT, width=1.6)]
    + double_arrow((2, 8), (14, 8), width=1.0) + [path("M 2 3 L 5.5 3 M 10.5 13 L 14 13", width=1.0)],
    # The markup tools of the popup bars: polylines and curves, open or closed in four fill styles.
    "lumen-polyline": [path(points_d(POLY, False), width=1.2)],
    "lumen-curve": [path(points_d(CURVE, False), width=1.2)],
    "lumen-arrow-start": line_arrow(True, False),
    "lumen-arrow-both": line_arrow(True, True),
    "lumen-arrow-start-open": line_arrow(True, False, open_head=True),
    "lumen-arrow-both-open": line_arrow(True, True, open_head=True),
    "lumen-dimension-arrows": dimension("arrows"),
    "lumen-dimension-open-arrows": dimension("open"),
    "lumen-dimension-dots": dimension("dots"),
    "lumen-dimension-bars": dimension("bars"),
    "lumen-point-circle": point_mark("circle"),
    "lumen-point-square": point_mark("square"),
    "lumen-point-diamond": point_mark("diamond"),
    "lumen-point-triangle": point_mark("triangle"),
    # The status stamps and the page turns of the Rotate drop-down.
    "lumen-stamp-approved": stamp([path("M 4.5 12 L 7 13.8 L 11.5 10.8", stroke=GREEN, width=1.5)]),
    "lumen-stamp-rejected": stamp([path("M 5.5 11 L 10.5 13.8 M 10.5 11 L 5.5 13.8", stroke=RED, width=1.5)]),
    "lumen-stamp-reviewed": stamp([path("M 3.5 12.3 C 5.5 10 10.5 10 12.5 12.3 C 10.5 14.6 5.5 14.6 3.5 12.3 Z", width=0.9),
                                   circle(8, 12.3, 1.1, fill=DARK, width=0.5)]),
    "lumen-stamp-revised": stamp([path("M 4.5 13.8 L 5 12.3 L 10 10.8 L 11 12 L 6 13.6 Z", fill=ORANGE, stroke=ORANGE, width=0.6)]),
    "lumen-stamp-draft": stamp([path("M 4 12.2 L 12 12.2", width=1.2, dash="1.5,1.2", cap="butt")]),
    "lumen-stamp-received": stamp([path("M 8 10.8 L 8 13.5", stroke=ACCENT, width=1.2), arrow_head((8, 14), (8, 10.8), 2.5)]),
    "lumen-rotate-0": rotated_page(0),
    "lumen-rotate-90": rotated_page(90),
    "lumen-rotate-180": rotated_page(180),
    "lumen-rotate-270": rotated_page(270),
    # The layer pane.
    "lumen-layers-on": bulb(True),
    "lumen-layers-off": bulb(False),
    "lumen-layers-toggle": bulb(False, half=True),
}

for name, poly in [("polygon", Polygon(POLY)), ("curve-closed", BLOB), ("rectangle", RECT), ("rounded-rectangle", ROUNDED),
                   ("ellipse", ELLIPSE), ("cloud", CLOUD)]:
    for variant in ("outline", "solid", "edged", "hatched"):
        PICTURES["lumen-%s-%s" % (name, variant)] = filled(poly, variant)
for variant in ("outline", "solid", "edged", "hatched"):
    PICTURES["lumen-area-%s" % variant] = area(variant)


def main():
    for name, parts in sorted(PICTURES.items()):
        body = "\n  ".join(parts)
        svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">\n  %s\n</svg>\n' % body)
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(svg)
    print("%d pictures" % len(PICTURES))


if __name__ == "__main__":
    main()
