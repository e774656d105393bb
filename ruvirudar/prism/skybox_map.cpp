#include "skybox_map.h"

#include <cmath>

namespace prism {

namespace {
bool NearTriple(const Triple& a, const Triple& b) {
  return std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.y - b.y) <= 1e-10 && std::fabs(a.z - b.z) <= 1e-10;
}
}  // namespace

SkyboxMap& SkyboxMap::operator=(const SkyboxMap& other) {
  if (this == &other) return *this;
  type = other.type;
  for (int i = 0; i < 6; ++i) faces[i] = other.faces[i];
  direction = other.direction, up = other.up, fieldOfView = other.fieldOfView;
  for (int i = 0; i < 2; ++i) derived[i] = other.derived[i] ? std::make_unique<ImageMap>(*other.derived[i]) : nullptr;
  return *this;
}

void SkyboxMap::SetOrientation(const Triple& new_direction, const Triple& new_up, float field_of_view) {
  if (!NearTriple(direction, new_direction) || !NearTriple(up, new_up) || field_of_view != fieldOfView) {
    derived[0].reset();
    derived[1].reset();
  }
  direction = new_direction, up = new_up, fieldOfView = field_of_view;
}

bool operator==(const SkyboxMap& a, const SkyboxMap& b) {
  if (a.type != b.type || !NearTriple(a.direction, b.direction) || !NearTriple(a.up, b.up) ||
      std::fabs(a.fieldOfView - b.fieldOfView) > 1.1920929e-7f)
    return false;
  for (int i = 0; i < 6; ++i)
    if (!(a.faces[i] == b.faces[i])) return false;
  return true;
}

}  // namespace prism
