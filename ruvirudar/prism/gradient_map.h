// GradientMap: a procedural two-colour gradient that stands where an image file name would, named by
// a "$$grad_...$$" file name or described by a ".gdf" text file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace prism {

struct MapColour {
  float r = 1, g = 1, b = 1, a = 1;
};

struct GradientMap {
  // 1 to 4 the four sides, 5 to 8 the four corners, 9 square, 10 spot; any other colours with
  // colour 2 alone.
  uint32_t type = 1;
  double centreX = 0, centreY = 0;  // offsets from the middle of the unit square
  MapColour colour1{1, 1, 1, 1};
  MapColour colour2{0, 0, 0, 1};
  double nearDistance = 0, farDistance = 0;
  double startAngle = 0, endAngle = 0;
  uint32_t useAspect = 0;
  uint32_t extentsComputed = 0;
  float aspect = 0;  // width over height of the mapped area

  // The gradient a path names or describes; one that does neither keeps the starting values (type 0,
  // both colours red).
  static GradientMap FromPath(std::u16string_view path);

  MapColour ColourAt(double u, double v);
  void ComputeSquareExtents();
  void ComputeRadialExtents();
  // The angles from the centre toward the corners that bound the rectangle as seen from it (start 0
  // and end 10 from inside), each in 0 to 2 pi, the end raised past the start.
  void ComputeAngles();
};

// The file name (after the last backslash) begins with "$$grad_" and ends with "$$", in any case.
bool IsGradientName(std::u16string_view path);
// The path ends with ".gdf", in any case.
bool IsGradientFile(std::u16string_view path);

}  // namespace prism
