// CPanorelView, the view of one open document inside the file tabs view of the frame.
#pragma once

#include "ui/frame.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

class CPanorelView : public CScrollView {
  DECLARE_DYNCREATE(CPanorelView)

 public:
  CPanorelView();
  ~CPanorelView() override;

  void SetControlState(CControlState* state) { State = state; }
  // The page-loading timer: every 10 ms while the shown page is arriving.
  static constexpr UINT_PTR kPageLoadTimer = 100;
  static constexpr UINT kPageLoadInterval = 10;
  // The background a model is drawn on.
  static constexpr COLORREF kModelBackground = RGB(255, 255, 255);

  // The document the view shows; the frame binds it when it makes the tab. The view then loads the
  // current page to its end on its page-loading timer and runs the page-loaded step.
  void SetDocument(CDocumentFile* document);

  void OnDraw(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;

  CControlState* State = nullptr;
  CDocumentFile* Document = nullptr;
};

}  // namespace lumen::control
