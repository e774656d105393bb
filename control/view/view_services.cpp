#include "control/view/view_services.h"

#include <utility>

namespace lumen::control {

namespace {
ViewServices& Services() {
  static ViewServices services;
  return services;
}
}  // namespace

void SetViewServices(ViewServices services) { Services() = std::move(services); }
const ViewServices& GetViewServices() { return Services(); }

}  // namespace lumen::control
