#include "control/frame/tabbed_view.h"

namespace lumen::control {

IMPLEMENT_DYNCREATE(CTabbedView, CView)

CTabbedView::CTabbedView() = default;
CTabbedView::~CTabbedView() = default;

void CTabbedView::OnDraw(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
}

}  // namespace lumen::control
