// The small pictures the document panes draw for their lists and trees: framed rectangles and strips
// of icons drawn into an image list.
#pragma once

#include <functional>

#include "gdi/gdi.h"
#include "ui/common_controls.h"

namespace lumen::control {

// The background the pane pictures are drawn on, transparent in their lists.
inline constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// The rectangle filled with one colour and framed one pixel wide in another.
void FillFramedRect(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF frame);

// Draws `count` pictures of width x height side by side (`draw` gets the DC, the left edge of
// picture i and i) and adds them to the list, `mask` transparent where the list has a mask.
void AddPictureStrip(CImageList* list, int count, int width, int height, COLORREF mask,
                     const std::function<void(HDC dc, int left, int index)>& draw);

}  // namespace lumen::control
