// CTabbedView, the file tabs view: the view of the control's document template, filling the frame's
// client area; it will hold one CPanorelView per open document.
#pragma once

#include "ui/frame.h"

namespace lumen::control {

class CTabbedView : public CView {
  DECLARE_DYNCREATE(CTabbedView)

 public:
  CTabbedView();
  ~CTabbedView() override;

  void OnDraw(CDC* dc) override;
};

}  // namespace lumen::control
