#include "control/content/model_up_axis.h"

namespace lumen::control {

ModelUpAxis UpAxisOfFormat(std::string_view filter_name) {
  constexpr std::string_view kStandingOnY[] = {"KvFilterVRML", "KvFilterSolidWorks"};
  for (std::string_view name : kStandingOnY)
    if (filter_name == name) return ModelUpAxis::Y;
  return ModelUpAxis::Z;
}

GLMatrix StandingViewMatrix(ModelUpAxis up) {
  GLMatrix m{};
  SetIdentityMatrix(m);
  if (up == ModelUpAxis::Y) {
    // y' = z and z' = -y on the model as drawn (its y already turned down the window).
    m[5] = 0, m[6] = 1;
    m[9] = -1, m[10] = 0;
  }
  return m;
}

}  // namespace lumen::control
