// Section planes of a 3D model drawn with OpenGL: the six plane records the loaded document keeps,
// their use as OpenGL user clip planes, and the filled face where a plane cuts the model's box, in a
// gray that stands out from the section colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "control/content/gl_matrix.h"
#include "gl/opengl.h"
#include "kernel/wintypes.h"

namespace lumen::control {

// One section plane as the document keeps it: where the user put it (fractions 0 to 1 of the model's
// extent along each axis, each measured from the far end when its reverse flag is set), whether it
// cuts and whether its face is drawn, and its equation: a point (x, y, z) of the model is on the
// plane when A x + B y + C z + D = 0, and the part where the sum is negative is cut away.
struct SectionPlane {
  double PositionX = 0.0;
  double PositionY = 0.0;
  double PositionZ = 0.0;
  int32_t ReverseX = 0;
  int32_t ReverseY = 0;
  int32_t ReverseZ = 0;
  int32_t Enabled = 0;
  int32_t Shown = 0;
  double A = 0.0;
  double B = 0.0;
  double C = 0.0;
  double D = 0.0;
};

inline constexpr int kSectionPlaneCount = 6;
using SectionPlanes = std::array<SectionPlane, kSectionPlaneCount>;

// Plane i becomes user clip plane i of the current context, enabled when its record says so,
// disabled otherwise. OpenGL takes the equation in the coordinates of the model-view matrix current
// at this call, so the model's matrix must be loaded first.
void ApplyClipPlanes(const SectionPlanes& planes);
void DisableClipPlanes();

// The emission gray of a section face and its alpha (one minus the mix factor), from the section
// colour's brightness: a gray a little darker than the colour, or a lighter one when darker is not
// possible and lighter stands out more.
struct SectionFaceShade {
  double Emission = 0.0;
  double Alpha = 0.0;
};
SectionFaceShade SectionFaceShadeFor(COLORREF section_colour);

using SectionVertex = std::array<int32_t, 3>;
// The convex polygon (at most six vertices, coordinates truncated toward zero) in which the plane
// A x + B y + C z + D = 0 cuts the box, found by walking from box face to box face across the edges
// the plane crosses. Empty when the plane misses the box.
std::vector<SectionVertex> SectionPolygon(const GLBox& box, double a, double b, double c, double d);

// Draws the face of clip plane `clip_plane` (GL_CLIP_PLANE0 to GL_CLIP_PLANE5) inside the box in the
// shade of SectionFaceShadeFor, as emission of a black front and back material; the plane itself is
// off while its face draws and on again afterwards. Fewer than three vertices draw nothing.
void DrawSectionFace(GLenum clip_plane, const GLBox& box, COLORREF section_colour, double a, double b, double c,
                     double d);

// The faces of every shown plane over a drawing: each with lighting and two-sided lighting on,
// colour material off, filled smooth polygons, alpha blending and no depth writes, the enable,
// lighting and polygon state being restored after it and depth writes turned back on.
void DrawSectionFaces(const SectionPlanes& planes, const GLBox& box, COLORREF section_colour);

}  // namespace lumen::control
