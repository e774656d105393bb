// The outline edges of a face primitive's strips, as line strips: what a cache's derived edge list
// is built from.
#pragma once

#include "graphic_primitive.h"

namespace prism {

// Resets `target` to a line primitive and appends, for each strip of more than two vertices, the
// strip's outline (0 -> 1, along the odd vertices, across the far end, back along the even ones to 0),
// keeping the edges whose starting vertex has edge-flag bit 0 or 1 set; consecutive kept edges form
// one polyline and a dropped edge breaks it. Marks `face` planar when it has normals, more than two
// vertices and every normal equals its first. Only for primitives with vertices and edge flags;
// answers the target when it holds vertices, else null.
GraphicPrimitive* ExtractEdges(GraphicPrimitive* face, GraphicPrimitive* target);

}  // namespace prism
