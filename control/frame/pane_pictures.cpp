#include "control/frame/pane_pictures.h"

#include "control/content/dib_canvas.h"

namespace lumen::control {

void FillFramedRect(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF frame) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, frame);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  Rectangle(dc, left, top, right, bottom);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void AddPictureStrip(CImageList* list, int count, int width, int height, COLORREF mask,
                     const std::function<void(HDC dc, int left, int index)>& draw) {
  CDibCanvas strip(width * count, height, 24);
  if (!strip.dc()) return;
  for (int i = 0; i < count; ++i) draw(strip.dc(), i * width, i);
  list->Add(strip.bitmap(), mask);
}

}  // namespace lumen::control
