// Ellipses and arcs stroked into point arrays, and the placement of ellipses, arcs and texts moved
// through a matrix. The caller owns each array and destroys it with Destroy(1).
#pragma once

#include <cstdint>

#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_point_array.h"

namespace dgn {
// Segments of an ellipse for a requested count: 0 gives 64, 1 to 15 give 16.
uint32_t EllipseSegments(uint32_t requested);
// Segments of an arc: 64 per full turn of its sweep, at least 16; the sweep counts at most one full
// turn, and a sweep that is not a number gives 0.
uint32_t ArcSegments(double sweep);
}  // namespace dgn

// n + 1 points; the last closes the ellipse.
dgn::DgnPointArray2D* dgn_stroke_ellipse_2d(const dgn::DgnEllipseParams2D* ellipse, uint32_t count);
// n + 1 points from the start point to the end point; an arc whose sweep or start is not a number
// answers an empty array.
dgn::DgnPointArray2D* dgn_stroke_arc_2d(const dgn::DgnArcParams2D* arc, uint32_t unused);
dgn::DgnPointArray3D* dgn_stroke_ellipse_3d(const dgn::DgnEllipseParams3D* ellipse, uint32_t count);
dgn::DgnPointArray3D* dgn_stroke_arc_3d(const dgn::DgnArcParams3D* arc, uint32_t unused);

// The 2D forms map the ellipse's conjugate semi-axes through the matrix and take the principal axes
// of their image, so that non-uniform scales and shears keep the curve; the axis nearest the old
// primary stays primary. An arc's sweep keeps its sign and extent, and both start and sweep change
// direction when the matrix mirrors.
void dgn_transform_ellipse_2d(const dgn::DgnMatrix* m, dgn::DgnEllipseParams2D* ellipse);
void dgn_transform_arc_2d(const dgn::DgnMatrix* m, dgn::DgnArcParams2D* arc);
void dgn_transform_ellipse_3d(const dgn::DgnMatrix* m, dgn::DgnEllipseParams3D* ellipse);
void dgn_transform_arc_3d(const dgn::DgnMatrix* m, dgn::DgnArcParams3D* arc);
void dgn_transform_text_placement_2d(const dgn::DgnMatrix* m, dgn::DgnTextParams2D* text);
void dgn_transform_text_placement_3d(const dgn::DgnMatrix* m, dgn::DgnTextParams3D* text);
