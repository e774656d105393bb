// CBirdseye, the overview tool window: the whole current page scaled to the window's width with a red
// frame around what the document view shows. A click or a left drag moves the view, a right drag
// zooms it to the dragged rectangle. The page is rendered once per document or size change; painting
// only copies that picture and draws the frame, so the frame follows the view's scrolling cheaply.
#pragma once

#include <memory>

#include "ui/wnd.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CDibCanvas;
class CPanorelView;

// The background the tool windows draw a document on: its format's, white without format settings.
COLORREF FormatBackground(const CDocumentFile* document);

class CBirdseye : public CWnd {
 public:
  CBirdseye();
  ~CBirdseye() override;

  // Keeps the state and makes the page picture of the screen's size. Called once the window exists.
  void Init(CControlState* state);
  // The document and view shown (neither owned; both null when the document closes).
  void SetDocument(CDocumentFile* document, CPanorelView* view);
  // Renders the page picture again, fitting the window to the drawing's aspect first.
  void UpdateOverview();

  double Scale() const { return scale_; }
  bool IsSelecting() const { return selecting_; }
  bool IsDragging() const { return dragging_; }
  CDocumentFile* Document() const { return document_; }
  CPanorelView* View() const { return view_; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnMove(int x, int y) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnClose() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

 private:
  void StoreWindowRect();
  void FitToDrawing(double width, double height);

  std::unique_ptr<CDibCanvas> canvas_;
  double scale_ = 1.0;
  bool selecting_ = false;
  bool dragging_ = false;
  CPoint anchor_;
  CPoint current_;
  CControlState* state_ = nullptr;
  CDocumentFile* document_ = nullptr;
  CPanorelView* view_ = nullptr;
  bool fitting_ = false;  // a resize of our own is under way
};

}  // namespace lumen::control
