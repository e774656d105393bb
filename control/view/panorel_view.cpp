#include "control/view/panorel_view.h"

#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/core/control_state.h"
#include "interfaces/engine_types.h"

namespace lumen::control {

IMPLEMENT_DYNCREATE(CPanorelView, CScrollView)

CPanorelView::CPanorelView() = default;
CPanorelView::~CPanorelView() = default;

void CPanorelView::OnDraw(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  // A model that the engine holds is drawn by the engine's 3D display straight into the window, fitted
  // to it; every other page waits for the view's own page picture.
  if (Document && State && State->LocalMode && Document->DocType == lumen::kv::Vector_3D && !client.IsRectEmpty()) {
    constexpr int kFitPercent = 100;
    Document->Draw3D(dc->m_hDC, kModelBackground, 0, 0, client.Width(), client.Height(), 0, 0, kFitPercent, 0,
                     client.Height());
    return;
  }
  dc->FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
}

void CPanorelView::SetDocument(CDocumentFile* document) {
  if (m_hWnd) KillTimer(kPageLoadTimer);
  Document = document;
  // Even a page that is complete at once waits for the first tick, so that the page-loaded step (and
  // LoadComplete) follows the activation of the document's tab.
  if (Document && m_hWnd) SetTimer(kPageLoadTimer, kPageLoadInterval, nullptr);
}

void CPanorelView::OnTimer(UINT_PTR id) {
  if (id != kPageLoadTimer) {
    CScrollView::OnTimer(id);
    return;
  }
  if (!Document) {
    KillTimer(id);
    return;
  }
  const int loaded = Document->ContinueLoading();
  if (loaded == 0) return;
  KillTimer(id);
  // A page that failed to arrive ends the loading without the page-loaded step.
  if (loaded > 0) {
    if (const auto& page_loaded = GetDocumentServices().page_loaded) page_loaded(State, Document, this, Document->CurrentPage);
  }
  Invalidate();
}

}  // namespace lumen::control
