#!/usr/bin/python3
"""triangle_cover.py VRMLDUMP CORPUS_DIR: checks with shapely that the VRML reader's triangles cover
each polygon they split exactly: their areas sum to the polygon's, no two overlap, each lies inside
the polygon and is wound like it. The splits come from the "face" lines of `vrmldump --draw` (corners
in the node's coordinates, then the triangles as corner numbers). Hand-made faces (a convex pentagon,
an L-shaped hexagon, a comb) are checked beside the corpus files' concave faces, and the pentagon's
zig-zag order is compared with the one worked out by hand. Exit status 0 when every check holds."""
import os
import re
import subprocess
import sys
import tempfile

try:
    import numpy
    from shapely.geometry import Polygon
except ImportError:
    print("no python3-shapely or python3-numpy")
    sys.exit(77)  # skipped

FACE = re.compile(r"^face (\d+): (.*) triangles:(.*)$")
POINT = re.compile(r"\(([^,()]+),([^,()]+),([^,()]+)\)")

HAND_MADE = {
    "pentagon.wrl": "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n"
                    "0 0 0, 2 0 0, 3 1 0, 1 2 0, -1 1 0 ] } coordIndex [ 0, 1, 2, 3, 4 ] } }\n",
    "l_hexagon.wrl": "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n"
                     "0 0 0, 2 0 0, 2 1 0, 1 1 0, 1 2 0, 0 2 0 ] } coordIndex [ 0, 1, 2, 3, 4, 5 ] } }\n",
    # The same L wound the other way and standing in the y-z plane.
    "l_hexagon_cw_yz.wrl": "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n"
                           "0 0 0, 0 2 0, 0 2 1, 0 1 1, 0 1 2, 0 0 2 ] } coordIndex [ 5, 4, 3, 2, 1, 0 ] } }\n",
    "comb.wrl": "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 5 0 0, 5 3 0, 4 3 0, 4 1 0, 3 1 0, 3 3 0,\n"
                "2 3 0, 2 1 0, 1 1 0, 1 3 0, 0 3 0 ] }\nIndexedFaceSet { coordIndex [ 0,1,2,3,4,5,6,7,8,9,10,11 ] }\n",
}
CORPUS = ["vrml1/ce_concave.wrl", "vrml97/ce_extrusion_concave_cap.wrl"]


def faces_of(vrmldump, path):
    out = subprocess.run([vrmldump, "--draw", path], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        m = FACE.match(line)
        if m:
            corners = numpy.array([[float(v) for v in p] for p in POINT.findall(m.group(2))])
            triangles = [tuple(int(v) for v in t.split(",")) for t in m.group(3).split()]
            assert len(corners) == int(m.group(1)), line
            yield corners, triangles


def plane_2d(corners):
    """The corners in 2D on the face's plane, keeping the winding seen from the Newell normal's side."""
    normal = numpy.zeros(3)
    for a, b in zip(corners, numpy.roll(corners, -1, axis=0)):
        normal += numpy.cross(a, b)
    normal /= numpy.linalg.norm(normal)
    u = corners[1] - corners[0] if numpy.linalg.norm(corners[1] - corners[0]) > 0 else corners[2] - corners[0]
    u = u - normal * numpy.dot(u, normal)
    u /= numpy.linalg.norm(u)
    v = numpy.cross(normal, u)
    return [(float(numpy.dot(c, u)), float(numpy.dot(c, v))) for c in corners]


def signed_area(points):
    return 0.5 * sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))


def check_face(name, corners, triangles):
    flat = plane_2d(corners)
    polygon = Polygon(flat)
    if not polygon.is_valid:
        return [f"{name}: the face itself is not a simple polygon"]
    errors = []
    if len(triangles) != len(flat) - 2:
        errors.append(f"{name}: {len(triangles)} triangles for {len(flat)} corners")
    # The winding of the face in its own plane: positive by construction of plane_2d.
    shapes = []
    for t in triangles:
        pts = [flat[i] for i in t]
        area = signed_area(pts)
        if abs(area) < 1e-12 * max(polygon.area, 1e-300):
            continue  # a triangle of repeated corners covers nothing
        if area < 0:
            errors.append(f"{name}: triangle {t} is wound against the face")
        tri = Polygon(pts)
        if tri.difference(polygon).area > 1e-9 * polygon.area:
            errors.append(f"{name}: triangle {t} leaves the face")
        shapes.append((t, tri))
    total = sum(tri.area for _, tri in shapes)
    if abs(total - polygon.area) > 1e-9 * polygon.area:
        errors.append(f"{name}: triangles cover {total}, the face is {polygon.area}")
    for i in range(len(shapes)):
        for j in range(i + 1, len(shapes)):
            overlap = shapes[i][1].intersection(shapes[j][1]).area
            if overlap > 1e-9 * polygon.area:
                errors.append(f"{name}: triangles {shapes[i][0]} and {shapes[j][0]} overlap by {overlap}")
    return errors


def main():
    vrmldump, corpus = sys.argv[1], sys.argv[2]
    errors, checked = [], 0
    with tempfile.TemporaryDirectory() as work:
        files = []
        for name, text in HAND_MADE.items():
            path = os.path.join(work, name)
            with open(path, "w") as f:
                f.write(text)
            files.append((name, path))
        files += [(c, os.path.join(corpus, c)) for c in CORPUS if os.path.exists(os.path.join(corpus, c))]
        for name, path in files:
            faces = list(faces_of(vrmldump, path))
            concave = 0
            for k, (corners, triangles) in enumerate(faces):
                errors += check_face(f"{name} face {k}", corners, triangles)
                concave += not Polygon(plane_2d(corners)).equals(Polygon(plane_2d(corners)).convex_hull)
                checked += 1
            if not faces:
                errors.append(f"{name}: no face split")
            elif name != "pentagon.wrl" and concave == 0:
                errors.append(f"{name}: no concave face among its {len(faces)} faces")
            if name == "pentagon.wrl" and faces and faces[0][1] != [(0, 1, 4), (4, 1, 3), (1, 2, 3)]:
                errors.append(f"pentagon: zig-zag {faces[0][1]}, by hand (0,1,4) (4,1,3) (1,2,3)")
            if name.startswith("l_hexagon") and faces and len(faces[0][1]) != 4:
                errors.append(f"{name}: {len(faces[0][1])} triangles, not 4")
    for e in errors:
        print(e)
    print(f"{checked} faces checked, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
