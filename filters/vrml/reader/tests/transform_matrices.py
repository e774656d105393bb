#!/usr/bin/env python3
"""Expected placement matrices of the VRML transformation nodes, worked out with numpy from the formulas.

Takes one case an argument and prints, a line each, the 12 numbers (rows of the 3x4
matrix) of:
  transform TX TY TZ  RX RY RZ RA  CX CY CZ  SX SY SZ  OX OY OZ OA
      a VRML97 Transform (translation, rotation, center, scale, scaleOrientation):
      T * C * R * SR * S * SR^-1 * C^-1;
  billboard AX AY AZ  M00 ... M23
      the rotation a Billboard with axisOfRotation A takes under the view M (3x4, rows): with no axis
      the rows of M's inverse 3x3 part made orthonormal (y from its row 1 and z from its row 2),
      otherwise the turn about A that brings the billboard's z axis, in the plane normal to A, onto
      the viewer's direction. A singular 3x3 part is inverted as its adjugate.
"""
import sys

import numpy as np


def rotation(axis, angle):
    axis = np.asarray(axis, float)
    n = np.linalg.norm(axis)
    if n == 0:
        return np.eye(4)
    x, y, z = axis / n
    c, s = np.cos(angle), np.sin(angle)
    k = 1 - c
    m = np.eye(4)
    m[:3, :3] = [[c + x * x * k, x * y * k - z * s, x * z * k + y * s],
                 [y * x * k + z * s, c + y * y * k, y * z * k - x * s],
                 [z * x * k - y * s, z * y * k + x * s, c + z * z * k]]
    return m


def moved(v):
    m = np.eye(4)
    m[:3, 3] = v
    return m


def transform(v):
    t, r, c, s, o = v[0:3], v[3:7], v[7:10], v[10:13], v[13:17]
    scale = np.diag([s[0], s[1], s[2], 1.0])
    sr = rotation(o[:3], o[3])
    return moved(t) @ moved(c) @ rotation(r[:3], r[3]) @ sr @ scale @ np.linalg.inv(sr) @ moved(-np.asarray(c))


def unit(v):
    n = np.linalg.norm(v)
    return v / n if n > 0 else v


def billboard(v):
    a = np.asarray(v[0:3], float)
    m = np.asarray(v[3:15], float).reshape(3, 4)[:, :3]
    if abs(np.linalg.det(m)) < 1e-10:
        n = np.array([[np.linalg.det(np.delete(np.delete(m, j, 0), i, 1)) * (-1) ** (i + j) for j in range(3)]
                      for i in range(3)])
    else:
        n = np.linalg.inv(m)
    b = np.eye(4)
    if a @ a < 1e-6:
        y, z = n[1], n[2]
        x = np.cross(y, z)
        y = np.cross(z, x)
        b[:3, :3] = [unit(x), unit(y), unit(z)]
        return b
    eye = n[:, 2]
    z0 = unit(np.cross(np.cross(a, [0, 0, 1]), a))
    p = np.cross(a, eye)
    seen = unit(np.cross(p, a))
    theta = np.arccos(np.clip(z0 @ seen, -1, 1))
    if z0 @ p > 0:
        theta = -theta
    return rotation(a, theta)


def main():
    for case in sys.argv[1:]:
        words = case.split()
        if not words:
            continue
        values = [float(w) for w in words[1:]]
        m = transform(values) if words[0] == "transform" else billboard(values)
        print(" ".join(repr(float(x)) for x in m[:3].ravel()))


if __name__ == "__main__":
    main()
