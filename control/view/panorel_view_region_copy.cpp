// Copies of a region of the view to the clipboard, as a metafile or as a bitmap.
#include <algorithm>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "gdi/clipboard.h"
#include "gdi/metafile.h"

namespace lumen::control {

namespace {

// The description of the copies' metafiles: the application's name, no picture name, and the double
// null that ends a metafile description (the literal's own null is the second).
constexpr char kMetafileDescription[] = "Lumener\0";

// Puts `data` on the clipboard as all it holds; the clipboard owns it from then on. `release` lets
// it go when the clipboard cannot be had or does not take it.
template <class Data, class Release>
void HandToClipboard(HWND owner, UINT format, Data data, Release release) {
  if (!OpenClipboard(owner)) {
    release(data);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(format, data)) release(data);
  CloseClipboard();
}

}  // namespace

void CPanorelView::CopyRegionAsMetafile(CDC* window) {
  CRect rect = DraggedRect();
  int offset_x = 0, offset_y = 0;
  GetCenteringOffsets(&offset_x, &offset_y);
  rect.OffsetRect(-offset_x, -offset_y);
  HDC recorder = CreateEnhMetaFileA(window->m_hDC, nullptr, nullptr, kMetafileDescription);
  if (!recorder) return;
  CDC* target = CDC::FromHandle(recorder);
  RenderRegion(target, rect);
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  if (!picture) return;
  HandToClipboard(m_hWnd, CF_ENHMETAFILE, picture, DeleteEnhMetaFile);
}

void CPanorelView::CopyRegionAsBitmap(CDC* window) {
  const CRect rect = DraggedRect();
  if (rect.IsRectEmpty()) return;
  HDC memory = CreateCompatibleDC(window->m_hDC);
  HBITMAP bitmap = CreateCompatibleBitmap(window->m_hDC, rect.Width(), rect.Height());
  if (!memory || !bitmap) {
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, rect.Width(), rect.Height(), window->m_hDC, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  HandToClipboard(m_hWnd, CF_BITMAP, bitmap, [](HBITMAP b) { DeleteObject(b); });
}

}  // namespace lumen::control
