// Placing an overlay by clicks: its first point, its scale and its rotation.
#include <algorithm>
#include <cmath>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

void CPanorelView::OverlayPlacementClick(CPoint point) {
  if (!Document || OverlayIndex < 0 || OverlayIndex >= CDocumentFile::kMaxOverlayEntries) return;
  CDocumentFile::OverlayEntry& entry = Document->OverlayEntries[OverlayIndex];
  int x = point.x, y = point.y, z = 0;
  Document->ScreenToWorld(&x, &y, &z);
  auto finish = [&] {
    ComputeOverlayLayout();
    RedrawAll();
    ModeCursor = LoadCursor(nullptr, IDC_ARROW);
    OverlayRubberLine = false;
    MouseMode = kModeNone;
    // The overlay dialog comes back for the next step.
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, 32830, 0);
  };
  if (!OverlayFirstPoint) {
    OverlayFirstPoint = true;
    OverlayPointX = x;
    OverlayPointY = y;
    OverlayRubberLine = MouseMode == kModeOverlayScale;
    OverlayLineStart = OverlayLineEnd = point;
    return;
  }
  if (MouseMode == kModeOverlayMove) {
    entry.OffsetX += x - OverlayPointX;
    entry.OffsetY += y - OverlayPointY;
    finish();
    return;
  }
  const double length = std::hypot(double(x) - OverlayPointX, double(y) - OverlayPointY);
  OverlayFirstPoint = false;
  OverlayRubberLine = false;
  if (!OverlayReferenceMeasured) {
    OverlayReferenceLength = length;
    OverlayReferenceMeasured = true;
    RedrawAll();
    return;
  }
  OverlayNewLength = length;
  // A new line of no length gives no scale.
  if (OverlayNewLength > 0) {
    entry.Scale *= std::fabs(OverlayReferenceLength / OverlayNewLength);
    entry.OffsetX = entry.OffsetY = 0;
  }
  finish();
}

}  // namespace lumen::control
