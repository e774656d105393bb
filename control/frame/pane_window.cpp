#include "control/frame/pane_window.h"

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

void CPaneWindow::Clear() {
  View = nullptr;
  Document = nullptr;
}

}  // namespace lumen::control
