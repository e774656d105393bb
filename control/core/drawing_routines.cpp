#include "control/core/drawing_routines.h"

#include <cstring>
#include <vector>

#include "control/markup/markup_context.h"

namespace lumen::control {

bool IsPrinterDC(HDC dc) {
  const int technology = GetDeviceCaps(dc, TECHNOLOGY);
  return technology == DT_RASPRINTER || technology == DT_PLOTTER;
}

void DrawFilledRect(HDC dc, COLORREF color, int left, int top, int width, int height) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  Rectangle(dc, left, top, left + width, top + height);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void DrawDottedRect(HDC dc, int left, int top, int width, int height) {
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, left, top, left + width, top + height);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

void DrawLine(HDC dc, COLORREF color, int x1, int y1, int x2, int y2) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

namespace {
// Plays the record, its pen or brush made in `*color` when a colour is given.
int PlayRecolored(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, const COLORREF* single) {
  if (record == nullptr) return 1;
  // Where the colour lies in the record: after the pen's handle, style and width, or after the
  // brush's handle and style.
  size_t color_at = 0;
  if (record->iType == EMR_CREATEPEN && record->nSize >= sizeof(EMRCREATEPEN)) color_at = 24;
  if (record->iType == EMR_CREATEBRUSHINDIRECT && record->nSize >= sizeof(EMRCREATEBRUSHINDIRECT)) color_at = 16;
  if (single == nullptr || color_at == 0) {
    PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
    return 1;
  }
  std::vector<uint32_t> copy((record->nSize + 3) / 4);
  std::memcpy(copy.data(), record, record->nSize);
  auto* bytes = reinterpret_cast<uint8_t*>(copy.data());
  for (int i = 0; i < 4; ++i) bytes[color_at + i] = static_cast<uint8_t>(*single >> (8 * i));
  PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(copy.data()), static_cast<UINT>(handles));
  return 1;
}
}  // namespace

int RecolorMetafileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  const auto* context = reinterpret_cast<const CMarkupContext*>(data);
  return PlayRecolored(dc, table, record, handles, context ? &context->SingleColor : nullptr);
}

int RecolorMetafileRecordToColor(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  return PlayRecolored(dc, table, record, handles, reinterpret_cast<const COLORREF*>(data));
}

}  // namespace lumen::control
