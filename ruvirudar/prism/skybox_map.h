// SkyboxMap: an environment of six image faces (type 0) or one, seen along a direction.
#pragma once

#include <memory>

#include "geometry.h"
#include "image_map.h"

namespace prism {

struct SkyboxMap {
  uint32_t type = 0;  // 0 six faces; any other value one face (the first)
  ImageMap faces[6];
  Triple direction{0, 1, 0};
  Triple up{0, 0, 1};
  float fieldOfView = 90;  // degrees
  // Maps derived for drawing; not streamed, dropped when the orientation changes.
  std::unique_ptr<ImageMap> derived[2];

  SkyboxMap() = default;
  SkyboxMap(const SkyboxMap& other) { *this = other; }
  SkyboxMap& operator=(const SkyboxMap& other);

  void SetOrientation(const Triple& direction, const Triple& up, float field_of_view);
};

// Same type, directions and up vectors within 1e-10, fields of view within 1.1920929e-7, equal faces.
bool operator==(const SkyboxMap& a, const SkyboxMap& b);

}  // namespace prism
