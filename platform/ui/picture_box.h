// CPictureBox: a child window of a dialog that its owner paints, in place of an owner-drawn button:
// the dialog template places it by kPictureBoxClassName, and the dialog attaches it with
// DDX_Control and sets Draw, which gets the window's DC and client rectangle on every paint.
#pragma once

#include <functional>

#include "ui/wnd.h"

inline constexpr const char* kPictureBoxClassName = "LumenPictureBox";

class CPictureBox : public CWnd {
 public:
  CPictureBox();
  std::function<void(HDC dc, const RECT& client)> Draw;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
};
