// The triangle strips of one face handed to an engine 3D block: each strip in one AddPrimitiveF call
// of mode 5, its vertices and normals as floats multiplied by 1000, placed by a component's transform
// when one is given.
#pragma once

#include "face_tessellation.h"
#include "geometry_values.h"
#include "view_bucket.h"
#include "interfaces/kv_blocks.h"

namespace lumen::solidworks {

// The model units the engine gets for one unit of the file (metres to millimetres).
inline constexpr double kModelScale = 1000.0;

// Sets the block colour to the first colour of `visual`.
void SetBlockColour(IKvBlock3D* block, const moVisualProperties_c* visual);

// Sends every strip of `face`; with `placement`, a point becomes the point times its 3 by 3 matrix
// plus its translation, a normal the normal times the matrix (its scale is not applied). A face whose
// strips claim more vertices than it holds sends nothing and answers false.
bool SendFaceStrips(IKvBlock3D* block, const uoFaceTessellation_c& face, const mgXform_c* placement);

}  // namespace lumen::solidworks
