// The overlay window's entry list as the frame and its Overlay and Compare dialog build it: a new
// window named "Compare N", entries added and removed, and the scale that fits an overlay onto the
// background.
#pragma once

#include <vector>

#include "gdi/gdi.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

// Colours of new entries (COLORREF): the background blue, the overlays red.
inline constexpr COLORREF kOverlayBackgroundColor = RGB(0, 0, 255);
inline constexpr COLORREF kOverlayForegroundColor = RGB(255, 0, 0);

// A new overlay window in the next free document slot, named after the state's compare counter,
// which counts up; null when every slot is taken.
CDocumentFile* NewOverlayWindow(CControlState* state);
// Appends an entry for the document in `slot` (force colour on, scale 1, no offsets, no rotation):
// its index, or -1 when the window holds the most entries it can.
int AddOverlayEntry(CDocumentFile* window, int slot, int background, int compare, COLORREF color);
// Removes the entry and closes the gap.
void RemoveOverlayEntry(CDocumentFile* window, int index);
// The window's entries anew: the background's document, then one entry for each overlay slot
// while the window has room. Slots that hold an overlay window themselves are left out.
void FillOverlayWindow(CDocumentFile* window, int background_slot, const std::vector<int>& overlay_slots,
                       int compare);
// The scale at which the document (turned by `rotation`) fits into the background; 0 when either
// has no width or height.
double SnapOverlayScale(const CDocumentFile& background, const CDocumentFile& document, int rotation);
// The entry index of the document in that slot, or -1.
int FindOverlayEntry(const CDocumentFile& window, int slot);

}  // namespace lumen::control
