// Small drawing routines the control's pages, previews and print layouts share. Each restores the
// DC's previous pen and brush and deletes what it created. RecolorMetafileRecord plays an enhanced
// metafile in one colour, record by record.
#pragma once

#include "gdi/gdi.h"

namespace lumen::control {

class CMarkupContext;

// True for a DC whose technology is a raster printer or a plotter.
bool IsPrinterDC(HDC dc);
// The GDI rectangle from (left, top) to (left + width, top + height), outlined with a one-pixel solid
// pen and filled with a solid brush, both in `color`.
void DrawFilledRect(HDC dc, COLORREF color, int left, int top, int width, int height);
// The same rectangle outlined with a one-pixel dotted black pen, not filled.
void DrawDottedRect(HDC dc, int left, int top, int width, int height);
// A one-pixel solid line in `color`.
void DrawLine(HDC dc, COLORREF color, int x1, int y1, int x2, int y2);

// An EnumEnhMetaFile callback whose data is a `const CMarkupContext*`: plays the record with
// PlayEnhMetaFileRecord, pens (EMR_CREATEPEN) and brushes (EMR_CREATEBRUSHINDIRECT) made in the
// context's SingleColor; every other record, text colours included, plays as it is. Always 1, so the
// enumeration goes on.
int RecolorMetafileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data);
// The same with the data a `const COLORREF*`, for pictures drawn in one colour outside the markup.
int RecolorMetafileRecordToColor(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data);

}  // namespace lumen::control
