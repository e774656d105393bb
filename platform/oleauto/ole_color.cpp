#include "oleauto/ole_color.h"

namespace {

constexpr COLORREF kPaletteRelative = 0x02000000;

}  // namespace

HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE hpal, COLORREF* pcolorref) {
  COLORREF result;
  switch (clr >> 24) {
    case 0x00:
    case 0x02:
      result = clr & 0x00FFFFFF;
      break;
    case 0x01:
      if (!hpal || (clr & 0x00FF0000)) return E_INVALIDARG;
      if (pcolorref) *pcolorref = clr;
      return S_OK;
    case 0x80: {
      const DWORD index = clr & 0x00FFFFFF;
      if (index > static_cast<DWORD>(COLOR_MENUBAR)) return E_INVALIDARG;
      result = GetSysColor(static_cast<int>(index));
      break;
    }
    default:
      return E_INVALIDARG;
  }
  if (hpal) result |= kPaletteRelative;
  if (pcolorref) *pcolorref = result;
  return S_OK;
}
