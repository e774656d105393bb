#!/usr/bin/env python3
"""Evaluates B-spline curves and surfaces with scipy.interpolate.BSpline, as another implementation
to compare with. Reads cases from the file named on the command line, one per line:
  curve AXES DEGREE RATIONAL | knots... | x y [z] w ... | t ...
  surface DEGREE_U DEGREE_V COUNT_U COUNT_V RATIONAL | knots u... | knots v... | x y z w ... | u v ...
and prints, per case, one line of the evaluated coordinates."""
import sys

import numpy as np
from scipy.interpolate import BSpline


def curve(head, knots, points, params):
    axes, degree, rational = int(head[1]), int(head[2]), int(head[3])
    p = np.array(points).reshape(-1, axes + 1)
    w = p[:, axes] if rational else np.ones(len(p))
    num = BSpline(np.array(knots), p[:, :axes] * w[:, None], degree, extrapolate=True)
    den = BSpline(np.array(knots), w, degree, extrapolate=True)
    out = []
    for t in params:
        out.extend(num(t) / den(t))
    return out


def surface(head, knots_u, knots_v, points, params):
    du, dv, nu, nv, rational = (int(v) for v in head[1:6])
    p = np.array(points).reshape(nv, nu, 4)
    w = p[:, :, 3] if rational else np.ones((nv, nu))
    out = []
    for u, v in zip(params[0::2], params[1::2]):
        # Along U in every row, then along V over the rows.
        rows = [BSpline(np.array(knots_u), np.column_stack([p[r, :, :3] * w[r][:, None], w[r]]), du)(u)
                for r in range(nv)]
        s = BSpline(np.array(knots_v), np.array(rows), dv)(v)
        out.extend(s[:3] / s[3])
    return out


for line in open(sys.argv[1]):
    parts = [[float(v) if i else v for i, v in enumerate(part.split())] for part in line.split("|")]
    head = line.split("|")[0].split()
    fields = [[float(v) for v in part.split()] for part in line.split("|")[1:]]
    result = curve(head, *fields) if head[0] == "curve" else surface(head, *fields)
    print(" ".join("%.17g" % v for v in result))
