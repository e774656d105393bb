/*
 * Converts a face's strips into engine triangle strips. SendFaceStrips walks one pair of cursors
 * through the vertex and normal arrays, fills two reused buffers through Place and hands them to
 * the block. The cursors run on from strip to strip, so each path through the loop must advance
 * them by the whole strip.
 */
#include "strip_output.h"

#include <new>
#include <vector>

#include "display_list_header.h"

namespace lumen::solidworks {

namespace {

// Multiplies a row vector by the matrix: with rows (0,1,0), (-1,0,0), (0,0,1) and translation
// (2,0,0), the point (1,0,0) becomes (2,1,0) and leaves as (2000,1000,0).
void Place(const mgXform_c* placement, const float* in, bool point, float* out) {
  if (!placement) {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(in[k] * kModelScale);
    return;
  }
  const mgVector_c& a = placement->Row(0);
  const mgVector_c& b = placement->Row(1);
  const mgVector_c& c = placement->Row(2);
  const mgVector_c& t = placement->Translation();
  const double x = in[0], y = in[1], z = in[2];
  const double placed[3] = {a.x * x + b.x * y + c.x * z + (point ? t.x : 0.0),
                            a.y * x + b.y * y + c.y * z + (point ? t.y : 0.0),
                            a.z * x + b.z * y + c.z * z + (point ? t.z : 0.0)};
  // Rounds to float before and after scaling; merging the casts could change the last bits of the
  // output.
  for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(static_cast<float>(placed[k]) * kModelScale);
}

}  // namespace

void SetBlockColour(IKvBlock3D* block, const moVisualProperties_c* visual) {
  const Rgb rgb = ColourOf(visual->colour_);
  block->SetColor(rgb.red, rgb.green, rgb.blue);
}

bool SendFaceStrips(IKvBlock3D* block, const uoFaceTessellation_c& face, const mgXform_c* placement) {
  // The loop advances by the strip lengths without further bounds checks, so this test must come
  // first.
  if (!face.StripsFit()) return false;
  const float* vertices = face.Vertices();
  const float* normals = face.Normals();
  std::vector<float> points, directions;
  for (int32_t s = 0; s < face.StripCount(); ++s) {
    const int32_t n = face.StripLengths()[s];
    try {
      points.resize(static_cast<size_t>(n) * 3);
      directions.resize(static_cast<size_t>(n) * 3);
    } catch (const std::bad_alloc&) {
      // The strip is not sent; the next takes its own vertices.
      vertices += static_cast<size_t>(n) * 3;
      normals += static_cast<size_t>(n) * 3;
      continue;
    }
    for (int32_t i = 0; i < n; ++i, vertices += 3, normals += 3) {
      Place(placement, vertices, true, &points[static_cast<size_t>(i) * 3]);
      Place(placement, normals, false, &directions[static_cast<size_t>(i) * 3]);
    }
    block->AddPrimitiveF(kv::kModeTriangleStrip, n, points.data(), directions.data());
  }
  return true;
}

}  // namespace lumen::solidworks
