#include "image_map.h"

#include <algorithm>
#include <cmath>

#include "image_locator.h"

namespace prism {

namespace {
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-10; }
bool NearFloat(float a, float b) { return std::fabs(a - b) <= 1.1920929e-7f; }
bool NearColour(const MapColour& a, const MapColour& b) {
  const float step = 1.0f / 256;
  return std::fabs(a.r - b.r) <= step && std::fabs(a.g - b.g) <= step && std::fabs(a.b - b.b) <= step &&
         std::fabs(a.a - b.a) <= step;
}
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Lower(x) == Lower(y);
         });
}
}  // namespace

bool ImageMap::SetName(std::u16string_view name) {
  if (name.size() >= kNameUnits) return false;
  name_ = std::u16string(name);
  return true;
}

ImageMap ImageMap::CopyChecked() const {
  ImageMap copy = *this;
  if (copy.flags & image_map_flags::kImageMissing) return copy;
  std::u16string lower;
  for (char16_t c : name_) lower.push_back(Lower(c));
  bool gradient = lower.rfind(u"$$grad_", 0) == 0;
  if (name_.size() > 6 && !gradient && FindImageFileW(name_).empty()) copy.flags |= image_map_flags::kImageMissing;
  return copy;
}

bool operator==(const ImageMap& a, const ImageMap& b) {
  return SameNameIgnoringCase(a.name(), b.name()) && a.flags == b.flags && NearFloat(a.scaleX, b.scaleX) &&
         NearFloat(a.scaleY, b.scaleY) && NearFloat(a.offsetX, b.offsetX) && NearFloat(a.offsetY, b.offsetY) &&
         NearFloat(a.rotation, b.rotation) && NearFloat(a.weight, b.weight) && NearColour(a.colour, b.colour) &&
         a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.limits[0] == b.limits[0] &&
         a.limits[1] == b.limits[1];
}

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
