/*
 * Registers the window class once, at the first construction, and paints by filling the client
 * area white before calling Draw, if set.
 */
#include "ui/picture_box.h"

CPictureBox::CPictureBox() {
  static const bool registered = [] {
    WNDCLASSA wc{0, &::DefWindowProcA, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, kPictureBoxClassName};
    return ::RegisterClassA(&wc) != 0;
  }();
  (void)registered;
}

void CPictureBox::OnPaint() {
  CPaintDC paint(this);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HBRUSH background = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(paint.m_hDC, &client, background);
  DeleteObject(background);
  if (Draw) Draw(paint.m_hDC, client);
}

// Claims the erase as done, since OnPaint fills the whole client area; this avoids flicker.
BOOL CPictureBox::OnEraseBkgnd(CDC*) { return TRUE; }
