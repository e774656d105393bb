// CPreviewWnd, the small preview on the Print page: the sheet as it will be printed (the area inside
// the margins, the page image placed and scaled by the print layout, its markups and, for a poster,
// the division into sheets). In the pan/scale mode a drag moves the image on the paper and a drag of
// the handle at its lower right corner scales it; both write the control state's print layout, so
// the job prints what the preview shows.
#pragma once

#include <functional>
#include <memory>

#include "ui/wnd.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CDibCanvas;

class CPreviewWnd : public CWnd {
 public:
  CPreviewWnd();
  ~CPreviewWnd() override;

  // A child window titled "Print Preview" over `rect` of the parent.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);

  CControlState* State = nullptr;
  CDocumentFile* Document = nullptr;
  // Told when the user moves the image (the Print page switches centring off).
  std::function<void()> OnPan;
  void SetPanScaleMode(bool on) { pan_scale_ = on; }
  bool PanScaleMode() const { return pan_scale_; }

  // The preview of the last paint: pixels per printer dot and the image's lower right corner.
  double Factor() const { return k_; }
  POINT HandleCorner() const { return corner_; }

  // Draws the preview of a w x h client area into `dc`.
  void Render(HDC dc, int w, int h);
  // The scale handle: an 8 x 8 light grey square framed in black whose lower right corner lies one
  // pixel inside (x, y).
  static void DrawHandle(HDC dc, int x, int y);

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hit_test, UINT message) override;
  void OnDestroy() override;

 private:
  bool OverHandle(CPoint point) const;
  void Drag(CPoint point);
  void Resize(CPoint point);
  // Paper dots from the paper's left (top) edge to the printable area's.
  double PaperOffsetX() const;
  double PaperOffsetY() const;

  std::unique_ptr<CDibCanvas> canvas_;
  bool pan_scale_ = false, dragging_ = false, resizing_ = false;
  CPoint last_{};
  double k_ = 0.0;
  int client_w_ = 0, client_h_ = 0;
  POINT corner_{};
  HCURSOR cursor_ = nullptr;
};

}  // namespace lumen::control
