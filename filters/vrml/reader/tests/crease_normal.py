#!/usr/bin/env python3
"""The crease-angle normal of a face corner, worked out with numpy from the faces around its vertex.

crease_normal.py "X Y Z ..." "I J K -1 ..." [V PREVIOUS NEXT ANGLE]...: points, then faces (runs of
point numbers ended by -1, counter-clockwise), then for each corner (PREVIOUS, V, NEXT) asked for its
crease angle in radians. Each face around V has the normal of its two edges at V, made unit. From the corner's face
the faces are followed across their shared edges at V, one way round and then the other, each step
taken only while the two neighbours' normals meet at no more than the angle; the faces reached are
averaged (sum over count, not made unit again). Prints the three components, a line for each corner.
"""
import sys

import numpy as np


def corner_normal(points, index, v, previous, following, angle):
    faces, run = [], []
    for i in index + [-1]:
        if i < 0:
            if len(run) >= 3:
                faces.append(run)
            run = []
        else:
            run.append(i)
    corners = []  # (previous, next) of V in each face holding it
    for f in faces:
        for k, p in enumerate(f):
            if p == v:
                corners.append((f[k - 1], f[(k + 1) % len(f)]))

    def normal(c):
        n = np.cross(points[c[1]] - points[v], points[c[0]] - points[v])
        length = np.linalg.norm(n)
        return n / length if length > 0 else n

    start = corners.index((previous, following))
    taken = [start]
    limit = np.cos(angle)
    for forward in (True, False):
        current = start
        while True:
            edge = corners[current][1] if forward else corners[current][0]
            nxt = [i for i, c in enumerate(corners) if (c[0] if forward else c[1]) == edge and i not in taken]
            if not nxt or normal(corners[current]) @ normal(corners[nxt[0]]) < limit:
                break
            taken.append(nxt[0])
            current = nxt[0]
    return sum(normal(corners[i]) for i in taken) / len(taken)


def main():
    points = np.array([float(v) for v in sys.argv[1].split()]).reshape(-1, 3)
    index = [int(v) for v in sys.argv[2].split()]
    asked = sys.argv[3:]
    for k in range(0, len(asked) - 3, 4):
        v, previous, following, angle = int(asked[k]), int(asked[k + 1]), int(asked[k + 2]), float(asked[k + 3])
        mean = corner_normal(points, index, v, previous, following, angle)
        print(" ".join(repr(float(x)) for x in mean))


if __name__ == "__main__":
    main()
