#include "control/view/panorel_view.h"

namespace lumen::control {

IMPLEMENT_DYNCREATE(CPanorelView, CScrollView)

CPanorelView::CPanorelView() = default;
CPanorelView::~CPanorelView() = default;

void CPanorelView::OnDraw(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
}

}  // namespace lumen::control
