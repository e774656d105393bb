// The system's font dialog (ChooseFont with the CHOOSEFONT layout) over the modal hook or Qt's font
// dialog: it starts from the caller's LOGFONT when asked to and writes the chosen font back into it.
#pragma once

#include "ui/modal.h"
#include "ui/wnd.h"

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTA* lpLogFont;
  INT iPointSize;  // tenths of a point, set on return
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  INT nSizeMin;
  INT nSizeMax;
};
using CHOOSEFONT = CHOOSEFONTA;

inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_PRINTERFONTS = 0x00000002;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_SCRIPTSONLY = 0x00000400;
inline constexpr DWORD CF_TTONLY = 0x00040000;

// FALSE for Cancel, or for a structure without its size or its LOGFONT.
BOOL ChooseFontA(CHOOSEFONTA* cf);
inline BOOL ChooseFont(CHOOSEFONTA* cf) { return ChooseFontA(cf); }
