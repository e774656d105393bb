// What the view draws and writes while the mouse works: the rubber band, the snap marker and the
// coordinate display.
#include <algorithm>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

// A pen, a brush and a raster operation for the life of the object.
class DrawingTools {
 public:
  DrawingTools(HDC dc, HPEN pen, HBRUSH brush, int rop)
      : dc_(dc), pen_(pen), brush_(brush), old_pen_(SelectObject(dc, pen)),
        old_brush_(SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH))),
        old_rop_(SetROP2(dc, rop)) {}
  ~DrawingTools() {
    SetROP2(dc_, old_rop_);
    SelectObject(dc_, old_brush_);
    SelectObject(dc_, old_pen_);
    if (brush_) DeleteObject(brush_);
    DeleteObject(pen_);
  }
  DrawingTools(const DrawingTools&) = delete;
  DrawingTools& operator=(const DrawingTools&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ old_pen_, old_brush_;
  int old_rop_;
};

}  // namespace

void CPanorelView::DrawRubberBand(CDC* dc, CPoint start, CPoint end) {
  const CRect rect(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                   std::max(start.y, end.y));
  DrawingTools tools(dc->m_hDC, CreatePen(PS_SOLID, 1, kRubberBandPen), CreateSolidBrush(kRubberBandBrush),
                     R2_NOTXORPEN);
  dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

void CPanorelView::DrawSnapMarker(CDC* dc, bool show, int kind, COLORREF color, int x, int y) {
  constexpr int kSize = 16, kBack = 6, kReach = 5;
  if (!snap_store_dc_) {
    snap_store_dc_ = CreateCompatibleDC(dc->m_hDC);
    snap_store_ = CreateCompatibleBitmap(dc->m_hDC, kSize, kSize);
    if (snap_store_dc_ && snap_store_) SelectObject(snap_store_dc_, snap_store_);
  }
  if (!snap_store_dc_ || !snap_store_) return;
  if (!show) {
    if (SnapMarkerDrawn) {
      BitBlt(dc->m_hDC, SnapMarkerX - kBack, SnapMarkerY - kBack, kSize, kSize, snap_store_dc_, 0, 0, SRCCOPY);
    }
    SnapMarkerDrawn = false;
    return;
  }
  SnapMarkerX = x;
  SnapMarkerY = y;
  BitBlt(snap_store_dc_, 0, 0, kSize, kSize, dc->m_hDC, x - kBack, y - kBack, SRCCOPY);
  DrawingTools tools(dc->m_hDC, CreatePen(PS_SOLID, 2, color), nullptr, R2_COPYPEN);
  const int l = x - kReach, r = x + kReach, t = y - kReach, b = y + kReach;
  switch (kind) {
    case 8: dc->Ellipse(l, t, r, b); break;
    case 2: dc->Rectangle(l, t, r, b); break;
    case 4: {
      const POINT triangle[] = {{x, t}, {r, b}, {l, b}, {x, t}};
      dc->Polyline(triangle, 4);
      break;
    }
    case 16: {
      dc->MoveTo(l, t);
      dc->LineTo(r, b);
      dc->MoveTo(l, b);
      dc->LineTo(r, t);
      break;
    }
    case 1:
    case 256: {
      const POINT hourglass[] = {{l, t}, {r, b}, {l, b}, {r, t}, {l, t}};
      dc->Polyline(hourglass, 5);
      break;
    }
    default: return;
  }
  SnapMarkerDrawn = true;
}

void CPanorelView::UpdateCoordinateDisplay(CPoint point) {
  if (!Document || !State) return;
  double x = point.x, y = point.y, z = 0;
  Document->ScreenToWorldExact(&x, &y, &z);
  int16_t precision = 2;
  std::string unit;
  Document->WorldToUnits(&x, &y, &z, &precision, &unit);
  ShowStatusPane(State, kStatusPaneX, State->FormatNumber(x, precision));
  ShowStatusPane(State, kStatusPaneY, State->FormatNumber(y, precision));
  ShowStatusPane(State, kStatusPaneUnit, unit);
}

bool CPanorelView::ShowCoordinatesUnderCursor() {
  if (!m_hWnd || !Document || !State || !IsWindowVisible()) return false;
  POINT screen{};
  if (!::GetCursorPos(&screen)) return false;
  CPoint point(screen);
  ScreenToClient(&point);
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) return false;
  UpdateCoordinateDisplay(point);
  return true;
}

}  // namespace lumen::control
