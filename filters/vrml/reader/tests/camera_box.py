#!/usr/bin/env python3
"""The box of a VRML97 model's first point list as its first Viewpoint sees it, by the VRML standard.

camera_box.py FILE: the Viewpoint may stand inside one Transform (translation and rotation); its view
is the inverse of Transform * Viewpoint placement. The mesh's own transform must be the identity.
Prints x min, x max, y min, y max, z min, z max.
"""
import re
import sys

import numpy as np


def rotation(axis, angle):
    x, y, z = np.asarray(axis, float) / np.linalg.norm(axis)
    c, s = np.cos(angle), np.sin(angle)
    k = 1 - c
    return np.array([[c + x * x * k, x * y * k - z * s, x * z * k + y * s],
                     [y * x * k + z * s, c + y * y * k, y * z * k - x * s],
                     [z * x * k - y * s, z * y * k + x * s, c + z * z * k]])


def numbers(text):
    return [float(v) for v in re.findall(r"[-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?", text)]


def placement(translation, axis_angle):
    m = np.eye(4)
    m[:3, :3] = rotation(axis_angle[:3], axis_angle[3])
    m[:3, 3] = translation
    return m


def main(path):
    text = open(path, encoding="latin-1").read()
    points = np.array(numbers(re.search(r"point\s*\[(.*?)\]", text, re.S).group(1))).reshape(-1, 3)
    start = text.index("Viewpoint")
    holder = text.rfind("Transform", 0, start)
    outer = np.eye(4)
    if holder >= 0:
        body = text[holder:start]
        outer = placement(numbers(re.search(r"translation([^\n]*)", body).group(1)),
                          numbers(re.search(r"rotation([^\n]*)", body).group(1)))
    viewpoint = text[start:text.index("}", start)]
    position = re.search(r"position([^\n]*)", viewpoint)
    orientation = re.search(r"orientation([^\n]*)", viewpoint)
    own = placement(numbers(position.group(1)) if position else [0, 0, 10],
                    numbers(orientation.group(1)) if orientation else [0, 0, 1, 0])
    seen = np.c_[points, np.ones(len(points))] @ np.linalg.inv(outer @ own).T
    low, high = seen[:, :3].min(0), seen[:, :3].max(0)
    print(" ".join(f"{v:.12g}" for pair in zip(low, high) for v in pair))


if __name__ == "__main__":
    main(sys.argv[1])
