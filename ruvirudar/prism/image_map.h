// ImageMap: a texture or bump map made from an image file, with its placement on the surface.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gradient_map.h"

namespace prism {

namespace image_map_flags {
inline constexpr uint32_t kMirrorY = 1;
inline constexpr uint32_t kMirrorX = 2;
inline constexpr uint32_t kTransparentBackground = 4;
inline constexpr uint32_t kUnits = 0x80;
inline constexpr uint32_t kImageMissing = 0x80000000;
}  // namespace image_map_flags

struct ImageMap {
  uint32_t flags = 0;
  uint32_t transient = 0;
  float scaleX = 1, scaleY = 1;
  float offsetX = 0, offsetY = 0;
  float rotation = 0;  // degrees
  float weight = 1;    // the weight of a texture, the height of a bump map
  MapColour colour{1, 1, 1, 1};
  int32_t words[2] = {0, 0};
  int32_t limits[2] = {2147483647, 2147483647};

  static constexpr size_t kNameUnits = 260;  // with the terminator

  // False, leaving the name as it was, for a name of kNameUnits units or more.
  bool SetName(std::u16string_view name);
  std::u16string_view name() const { return name_; }
  // A copy of the placement and the name (not of an embedded image); a name that is no gradient name,
  // is longer than 6 characters and that the image locator does not find marks the copy missing.
  ImageMap CopyChecked() const;

 private:
  std::u16string name_;
};

// Names equal ignoring case, equal flags, the six placement floats within 1.1920929e-7, the map
// colours within 1/256 and the same words and limits.
bool operator==(const ImageMap& a, const ImageMap& b);

// The 2 x 3 texture-coordinate transform: rotation, mirroring, scale and offset.
std::array<double, 6> TextureTransform(const ImageMap& map);

}  // namespace prism
