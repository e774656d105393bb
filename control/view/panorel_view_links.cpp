// Links of a page: finding the one under the pointer, following it, and the hover text.
#include <algorithm>
#include <cstdio>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

constexpr int kLinkAddress = 0, kLinkPlace = 1, kLinkPlaceAlso = 2;

}  // namespace

bool CPanorelView::HitTestLink(CPoint point, int* index) {
  if (!Document) return false;
  int count = 0;
  Document->GetLinkCount(&count);
  if (count <= 0) return false;
  int x = point.x, y = point.y, z = 0;
  Document->ScreenToWorld(&x, &y, &z);
  for (int i = 0; i < count; ++i) {
    int page = 0;
    RECT rect{};
    if (!Document->GetLinkRect(i, &page, &rect)) continue;
    if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) {
      *index = i;
      return true;
    }
  }
  return false;
}

void CPanorelView::FollowLink(int index) {
  int kind = -1;
  Document->GetLinkType(index, &kind);
  if (kind == kLinkPlace || kind == kLinkPlaceAlso) {
    int page = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!Document->GetLinkDestination(index, &page, &x1, &y1, &x2, &y2)) return;
    GoToPage(page - 1);
    Left = x1;
    Top = y1;
    RedrawAll();
    UpdateScrollSizes();
    SyncScrollBars();
    return;
  }
  if (kind != kLinkAddress) return;
  std::string target;
  if (!Document->GetLinkTarget(index, &target) || !State) return;
  OpenLinkTarget(target, AddressNamesDocument(target));
}

void CPanorelView::UpdateLinkHover(CPoint point) {
  int index = -1;
  if (!HitTestLink(point, &index)) {
    if (OverLink) {
      ShowStatusPane(State, kStatusPaneMain, std::string());
      OverLink = false;
      ModeCursor = nullptr;
    }
    return;
  }
  int kind = -1;
  Document->GetLinkType(index, &kind);
  std::string text;
  if (kind == kLinkAddress) {
    Document->GetLinkTarget(index, &text);
  } else {
    int page = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (Document->GetLinkDestination(index, &page, &x1, &y1, &x2, &y2)) {
      char line[32];
      std::snprintf(line, sizeof(line), "Page %d", page);
      text = line;
    }
  }
  ShowStatusPane(State, kStatusPaneMain, text);
  ModeCursor = ViewCursor(kCursorLink);
  OverLink = true;
}

}  // namespace lumen::control
