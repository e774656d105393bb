#include "control/view/overlay_window.h"

#include <algorithm>
#include <cstdio>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"

namespace lumen::control {

CDocumentFile* NewOverlayWindow(CControlState* state) {
  if (!state) return nullptr;
  CDocumentFile* window = state->AddDocument();
  if (!window) return nullptr;
  window->SetOwner(state);
  char name[32];
  std::snprintf(name, sizeof name, "Compare %d", state->CompareCounter++);
  window->Path = name;
  window->TabName = name;
  window->InitOverlayWindow();
  return window;
}

int AddOverlayEntry(CDocumentFile* window, int slot, int background, int compare, COLORREF color) {
  if (!window) return -1;
  const int count = std::clamp<int>(window->OverlayCount, 0, CDocumentFile::kMaxOverlayEntries);
  if (count >= CDocumentFile::kMaxOverlayEntries) return -1;
  CDocumentFile::OverlayEntry& e = window->OverlayEntries[static_cast<size_t>(count)];
  e = CDocumentFile::OverlayEntry{};
  e.Slot = static_cast<int16_t>(slot);
  e.Base = background ? 1 : 0;
  e.Drawing = compare ? 1 : 0;
  e.Monochrome = 1;
  e.MonoColor = color;
  e.Scale = 1.0;
  window->OverlayCount = static_cast<int16_t>(count + 1);
  return count;
}

void RemoveOverlayEntry(CDocumentFile* window, int index) {
  if (!window) return;
  const int count = std::clamp<int>(window->OverlayCount, 0, CDocumentFile::kMaxOverlayEntries);
  if (index < 0 || index >= count) return;
  for (int i = index; i + 1 < count; ++i)
    window->OverlayEntries[static_cast<size_t>(i)] = window->OverlayEntries[static_cast<size_t>(i + 1)];
  window->OverlayEntries[static_cast<size_t>(count - 1)] = CDocumentFile::OverlayEntry{};
  window->OverlayCount = static_cast<int16_t>(count - 1);
}

void FillOverlayWindow(CDocumentFile* window, int background_slot, const std::vector<int>& overlay_slots,
                       int compare) {
  if (!window || !window->Owner) return;
  CControlState* state = window->Owner;
  window->OverlayCount = 0;
  window->OverlayEntries.fill(CDocumentFile::OverlayEntry{});
  window->OverlayBase = nullptr;
  auto usable = [&](int slot) {
    return slot >= 0 && slot < state->DocumentCount && state->DocumentSlots[slot] &&
           !state->DocumentSlots[slot]->OverlayWindow;
  };
  if (!usable(background_slot)) return;
  AddOverlayEntry(window, background_slot, 1, 0, kOverlayBackgroundColor);
  window->FormatSettings = state->DocumentSlots[background_slot]->FormatSettings;
  for (int slot : overlay_slots) {
    if (usable(slot)) AddOverlayEntry(window, slot, 0, compare, kOverlayForegroundColor);
  }
}

double SnapOverlayScale(const CDocumentFile& background, const CDocumentFile& document, int rotation) {
  const bool turned = rotation == 90 || rotation == 270;
  const double w = turned ? document.PageHeight : document.PageWidth;
  const double h = turned ? document.PageWidth : document.PageHeight;
  if (!(w > 0) || !(h > 0) || !(background.PageWidth > 0) || !(background.PageHeight > 0)) return 0;
  return std::min(background.PageWidth / w, background.PageHeight / h);
}

int FindOverlayEntry(const CDocumentFile& window, int slot) {
  const int count = std::clamp<int>(window.OverlayCount, 0, CDocumentFile::kMaxOverlayEntries);
  for (int i = 0; i < count; ++i)
    if (window.OverlayEntries[static_cast<size_t>(i)].Slot == slot) return i;
  return -1;
}

// --- The view's part: the layout after a change, and the rubber line of the scale placement ---

void CPanorelView::ComputeOverlayLayout() {
  if (!Document || !Document->OverlayWindow) return;
  Document->LayOutOverlayEntries();
  UpdateExtent();
  UpdateScrollSizes();
}

void CPanorelView::DrawPlacementLine(CDC* dc, int x1, int y1, int x2, int y2) {
  if (!dc) return;
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc->m_hDC, pen);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  SelectObject(dc->m_hDC, old);
  DeleteObject(pen);
}

}  // namespace lumen::control
