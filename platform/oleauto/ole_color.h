// OLE_COLOR, the colour type of automation properties, and its translation to a GDI COLORREF; an
// OLE_COLOR of the form 0x80000000 | index names one of the system colours of kernel/system_colors.h.
#pragma once

#include "com/hresult.h"
#include "kernel/system_colors.h"

// The same handle type as the GDI layer's, so that either header may come first.
struct HPALETTE__;
using HPALETTE = HPALETTE__*;

// High bytes of an OLE_COLOR: 0x00 RGB, 0x01 palette index, 0x02 palette-relative RGB, 0x80 system
// colour index. With a null palette the result is a plain RGB (a palette index then fails); with a
// palette an RGB result carries 0x02 (palette-relative) and a palette index stays an index.
// E_INVALIDARG for any other high byte or a system index past COLOR_MENUBAR. pcolorref may be null to
// only check the colour.
HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE hpal, COLORREF* pcolorref);
