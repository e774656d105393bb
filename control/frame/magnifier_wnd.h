// CMagnifierWnd, the magnifying tool window: the drawing around the document view's cursor at a
// multiple of the view's zoom, with a cross-hair at its centre, and two toolbar buttons that enlarge
// and reduce the multiple. The view hands it the cursor position on every mouse move while it shows.
#pragma once

#include "ui/control_bars.h"
#include "ui/wnd.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;

// The child that paints the magnified picture.
class CMagnifierPreview : public CWnd {
 public:
  CControlState* State = nullptr;
  int HalfCursor = 0;
  CDocumentFile* Document = nullptr;
  CPanorelView* View = nullptr;
  double Zoom = 0.0;  // the view's; 0 until the view reports the first mouse move
  double CenterX = 0.0, CenterY = 0.0;  // document units

  // The scale the preview draws at (the magnification times the view's zoom) and the drawing's
  // top-left corner it shows, for a client area of width x height.
  double DrawScale() const;
  void DrawOrigin(int width, int height, double* x, double* y) const;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
};

class CMagnifierWnd : public CWnd {
 public:
  static constexpr UINT kCmdMagnifyIn = 32934;
  static constexpr UINT kCmdMagnifyOut = 32935;
  static constexpr UINT kPreviewId = 2001;

  CMagnifierWnd();

  void SetControlState(CControlState* state);
  void SetDocument(CDocumentFile* document, CPanorelView* view);
  // The cursor's point in document units, the view's zoom and its document.
  void SetPosition(double x, double y, double zoom, CDocumentFile* document);
  // The multiple x 1.5, and / 1.5 but never below 1.
  void MagnifyIn();
  void MagnifyOut();
  // The toolbar's buttons brought up to date (the frame's idle update).
  void UpdateControls();

  CMagnifierPreview Preview;
  CToolBar ToolBar;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnClose() override;
  void OnPaint() override;

 private:
  void Layout();
  void StoreWindowRect();

  CControlState* state_ = nullptr;
  int half_cursor_ = 0;
};

}  // namespace lumen::control
