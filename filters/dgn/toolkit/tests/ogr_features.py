#!/usr/bin/env python3
"""Prints what GDAL's ogrinfo reads from a V7 design file, one tab-separated line per feature:
fid, type, level, graphic group, colour, weight, style, text, the geometry as WKT and the colour its
style draws in (the pen's or the label's, "#rrggbb"; empty when it has none). The first line is "extent" with the layer's extent (min x, min y, max x, max y)."""
import re
import subprocess
import sys


def main(path):
    out = subprocess.run(["ogrinfo", "-al", "-ro", path], capture_output=True, text=True, check=True).stdout
    extent = re.search(r"Extent: \(([-0-9.e]+), ([-0-9.e]+)\) - \(([-0-9.e]+), ([-0-9.e]+)\)", out)
    print("extent\t" + ("\t".join(extent.groups()) if extent else ""))
    feature = None
    fields = ("Type", "Level", "GraphicGroup", "ColorIndex", "Weight", "Style", "Text")

    def flush():
        if feature is not None:
            print("\t".join([feature["fid"]] + [feature.get(f, "") for f in fields] +
                            [feature.get("wkt", ""), feature.get("pen", "")]))

    for line in out.splitlines():
        start = re.match(r"OGRFeature\(\w+\):(\d+)", line)
        if start:
            flush()
            feature = {"fid": start.group(1)}
            continue
        if feature is None:
            continue
        pen = re.match(r"  Style = .*?(?:PEN|LABEL)\([^)]*?\bc:(#[0-9a-fA-F]{6})", line)
        if pen:
            feature["pen"] = pen.group(1).lower()
            continue
        value = re.match(r"  (\w+) \((?:Integer|String)\) = (.*)", line)
        if value:
            feature[value.group(1)] = value.group(2).replace("\t", " ")
        elif re.match(r"  [A-Z]+ ?[ZM]* ?\(", line) or re.match(r"  (POINT|LINESTRING|POLYGON)", line):
            feature["wkt"] = line.strip()
    flush()


if __name__ == "__main__":
    main(sys.argv[1])
