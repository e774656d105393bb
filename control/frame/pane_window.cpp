#include "control/frame/pane_window.h"

#include <algorithm>

namespace lumen::control {

void CPaneWindow::Fill(CPanorelView* view, CDocumentFile* document, int) {
  View = view;
  Document = document;
  ++Fills;
}

BOOL CPaneWindow::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = "AfxWnd";
  return CWnd::PreCreateWindow(cs);
}

void CPaneWindow::PlaceInset(CWnd* child, int top) {
  if (!child->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  child->MoveWindow(1, top + 1, std::max(0, client.Width() - 2), std::max(0, client.Height() - top - 2));
}

void CPaneWindow::FrameInset(CDC* dc, CWnd* child) {
  if (!child->m_hWnd) return;
  CRect frame;
  child->GetWindowRect(&frame);
  ScreenToClient(&frame);
  frame.InflateRect(1, 1);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  dc->Draw3dRect(&frame, shadow, shadow);
}

void CPaneWindow::Clear() {
  View = nullptr;
  Document = nullptr;
}

}  // namespace lumen::control
