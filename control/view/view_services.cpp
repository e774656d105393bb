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

void ShowStatusPane(CControlState* state, int pane, const std::string& text) {
  if (const auto& show = Services().set_status_pane) show(state, pane, text);
}

}  // namespace lumen::control
