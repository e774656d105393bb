#include "image_map.h"

#include <cmath>

namespace prism {

namespace {
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-10; }
}  // namespace

std::array<double, 6> TextureTransform(const ImageMap& map) {
  bool mirrorX = map.flags & image_map_flags::kMirrorX, mirrorY = map.flags & image_map_flags::kMirrorY;
  bool plain = Near(map.rotation, 0) && (Near(map.scaleX, 0) || Near(map.scaleX, 1)) &&
               (Near(map.scaleY, 0) || Near(map.scaleY, 1)) && Near(map.offsetX, 0) && Near(map.offsetY, 0) &&
               !mirrorX;
  if (plain && !mirrorY) return {1, 0, 0, 0, 1, 0};
  double rotation = map.rotation;
  if (mirrorX != mirrorY) rotation = -rotation;
  double a = rotation * M_PI / 180;
  double sx = mirrorX ? -map.scaleX : map.scaleX, sy = mirrorY ? -map.scaleY : map.scaleY;
  return {std::cos(a) / sx, -std::sin(a) / sy, map.offsetX / map.scaleX,
          std::sin(a) / sx, std::cos(a) / sy,  map.offsetY / map.scaleY};
}

}  // namespace prism
