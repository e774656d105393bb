// CKvBar, the frame's own toolbar class: the Standard and Markup bars and every toolbar a host adds
// are CKvBars. The kit's toolbar already shows its tooltips, so the class adds nothing but its
// name, by which the frame's bars can be told from the kit's plain ones.
#pragma once

#include <memory>
#include <string>

#include "ui/command_bars.h"

namespace lumen::control {

class CKvBar : public CCommandBar {
  DECLARE_DYNAMIC(CKvBar)

 public:
  CKvBar(std::string name, int placement) : CCommandBar(std::move(name), placement) {}
};

inline std::unique_ptr<CCommandBar> MakeKvBar(const std::string& name, int placement) {
  return std::make_unique<CKvBar>(name, placement);
}

}  // namespace lumen::control
