// The overlay window's entries: where each one is drawn so that the whole overlay lies right of and
// above the origin, how large the window's page is, and what becomes of the entries when a document
// they show closes.
#include <algorithm>
#include <cmath>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "interfaces/engine_types.h"

using lumen::control::CControlState;

namespace {

// The document an entry shows, or null for a slot without one.
CDocumentFile* EntryDocument(const CDocumentFile& window, const CDocumentFile::OverlayEntry& entry) {
  if (!window.Owner || entry.Slot < 0 || entry.Slot >= window.Owner->DocumentCount) return nullptr;
  CDocumentFile* document = window.Owner->DocumentSlots[entry.Slot];
  return document == &window ? nullptr : document;
}

bool YUpwards(const CDocumentFile* document) { return document && document->DocType == lumen::kv::Vector_2D; }

}  // namespace

void CDocumentFile::LayOutOverlayEntries() {
  const int count = std::clamp<int>(OverlayCount, 0, kMaxOverlayEntries);
  // A 2D drawing's Y runs upwards: its offset counts negated against the others'.
  int min_x = 0, min_y = 0;
  for (int i = 0; i < count; ++i) {
    const OverlayEntry& e = OverlayEntries[static_cast<size_t>(i)];
    min_x = std::min(min_x, e.OffsetX);
    min_y = std::min(min_y, YUpwards(EntryDocument(*this, e)) ? -e.OffsetY : e.OffsetY);
  }
  double width = 0, height = 0;
  for (int i = 0; i < count; ++i) {
    OverlayEntry& e = OverlayEntries[static_cast<size_t>(i)];
    CDocumentFile* document = EntryDocument(*this, e);
    const bool up = YUpwards(document);
    e.PlacedX = e.OffsetX - min_x;
    e.PlacedY = up ? e.OffsetY + min_y : e.OffsetY - min_y;
    if (!document) continue;
    int rotation = e.Rotation;
    while (rotation > 360) rotation -= 360;
    const bool turned = rotation == 90 || rotation == 270;
    const double w = turned ? document->PageHeight : document->PageWidth;
    const double h = turned ? document->PageWidth : document->PageHeight;
    const double right = e.PlacedX + e.Scale * w;
    const double top = e.Scale * h + (up ? -e.PlacedY : e.PlacedY);
    if (std::isfinite(right)) width = std::max(width, right);
    if (std::isfinite(top)) height = std::max(height, top);
  }
  PageWidth = width;
  PageHeight = height;
}

void CDocumentFile::ForgetOverlaySlot(CControlState* state, int slot, const CDocumentFile* closed) {
  if (!state) return;
  for (int w = 0; w < state->DocumentCount; ++w) {
    CDocumentFile* window = state->DocumentSlots[w];
    if (!window || !window->OverlayWindow) continue;
    if (window->OverlayBase == closed) window->OverlayBase = nullptr;
    const int count = std::clamp<int>(window->OverlayCount, 0, kMaxOverlayEntries);
    int kept = 0;
    bool had_background = false, has_background = false;
    for (int i = 0; i < count; ++i) {
      OverlayEntry e = window->OverlayEntries[static_cast<size_t>(i)];
      had_background = had_background || e.Base;
      if (e.Slot == slot) continue;
      if (e.Slot > slot) --e.Slot;
      has_background = has_background || e.Base;
      window->OverlayEntries[static_cast<size_t>(kept++)] = e;
    }
    for (int i = kept; i < kMaxOverlayEntries; ++i) window->OverlayEntries[static_cast<size_t>(i)] = OverlayEntry{};
    window->OverlayCount = static_cast<int16_t>(kept);
    // The first overlay left takes the place of a background that closed, so that the window still
    // shows what remains.
    if (had_background && !has_background && kept > 0) {
      OverlayEntry& first = window->OverlayEntries[0];
      first.Base = 1;
      first.Drawing = 0;
      first.MonoColor = RGB(0, 0, 255);
    }
    window->LayOutOverlayEntries();
  }
}
