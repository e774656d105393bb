// CPanorelView, the view of one open document inside the file tabs view of the frame.
#pragma once

#include "ui/frame.h"

namespace lumen::control {

class CControlState;

class CPanorelView : public CScrollView {
  DECLARE_DYNCREATE(CPanorelView)

 public:
  CPanorelView();
  ~CPanorelView() override;

  void SetControlState(CControlState* state) { State = state; }

  void OnDraw(CDC* dc) override;

  CControlState* State = nullptr;
};

}  // namespace lumen::control
