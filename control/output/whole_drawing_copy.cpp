#include "control/output/whole_drawing_copy.h"

#include <algorithm>
#include <cstdio>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/format_settings.h"
#include "gdi/clipboard.h"
#include "gdi/metafile.h"

namespace lumen::control {

SIZE WholeDrawingSize(double width, double height, double* scale) {
  if (!(width > 0)) width = 1.0;
  if (!(height > 0)) height = 1.0;
  const double s = std::min(4999.0 / width, 4999.0 / height);
  if (scale) *scale = s;
  return SIZE{static_cast<LONG>(width * s + 0.9), static_cast<LONG>(height * s + 0.9)};
}

HENHMETAFILE RecordWholeDrawing(CDocumentFile& document, HDC reference, double width, double height,
                                COLORREF background) {
  HDC dc = CreateEnhMetaFile(reference, nullptr, nullptr, "Lumener\0");
  if (!dc) return nullptr;
  double scale = 1.0;
  const SIZE size = WholeDrawingSize(width, height, &scale);
  const CFormatSettings* format = document.FormatSettings;
  document.SaveViewState();
  // Content pages draw no paper of their own: the picture's rectangle is the page in its colour.
  CControlState::FillSolidRect(dc, background, 0, 0, size.cx, size.cy);
  document.Draw(dc, background, format ? format->MonoDrawing : 0, RGB(0, 0, 0), 0, 0, size.cx, size.cy, 0.0, 0.0,
                scale, scale);
  document.DrawMarkupsForClipboard(dc, 0.0, 0.0, background);
  document.RestoreViewState();
  return CloseEnhMetaFile(dc);
}

bool PutMetafileOnClipboard(HWND owner, HENHMETAFILE metafile) {
  if (!metafile) return false;
  if (!OpenClipboard(owner)) {
    DeleteEnhMetaFile(metafile);
    return false;
  }
  const bool placed = EmptyClipboard() && SetClipboardData(CF_ENHMETAFILE, metafile) != nullptr;
  CloseClipboard();
  if (!placed) DeleteEnhMetaFile(metafile);
  return placed;
}

std::string ScaleDisplayText(const CControlState& state, double factor) {
  for (int i = 0; i < state.GetScaleCount(); ++i) {
    double f = 0.0;
    std::string name;
    if (state.GetScaleFactor(i, &f) && f == factor && state.GetScaleName(i, &name)) return name;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%2.5f", factor);
  return text;
}

}  // namespace lumen::control
