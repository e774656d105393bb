// The clipboard with the Win32 calls and formats, over the desktop clipboard of Qt: text goes there
// as text, bitmaps and DIBs as images, enhanced metafiles as "image/x-emf" with an image beside it,
// registered formats as Qt's Windows-format MIME types. Data set on the clipboard is owned by it and
// freed when the clipboard is emptied. Without a QGuiApplication the clipboard stays in the process.
#pragma once

#include "gdi/gdi.h"
#include "kernel/global_memory.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_SYLK = 4;
inline constexpr UINT CF_DIF = 5;
inline constexpr UINT CF_TIFF = 6;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;
inline constexpr UINT CF_PENDATA = 10;
inline constexpr UINT CF_RIFF = 11;
inline constexpr UINT CF_WAVE = 12;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;
inline constexpr UINT CF_HDROP = 15;
inline constexpr UINT CF_LOCALE = 16;
inline constexpr UINT CF_DIBV5 = 17;

// Fails while another window has the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what the clipboard holds and makes the opener its owner.
BOOL EmptyClipboard();
// The clipboard takes `data`: an HGLOBAL for CF_TEXT, CF_UNICODETEXT, CF_DIB and registered formats,
// an HBITMAP for CF_BITMAP, an HPALETTE for CF_PALETTE, an HENHMETAFILE for CF_ENHMETAFILE. The
// caller must not free it afterwards. Null on failure (clipboard not open, a handle of the wrong kind).
HANDLE SetClipboardData(UINT format, HANDLE data);
// A handle the clipboard keeps owning (CF_TEXT and CF_UNICODETEXT, CF_DIB and CF_BITMAP are made
// from each other when only one is there).
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The formats in order; 0 after the last one (or when the clipboard is not open).
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// The same number for the same name, ignoring case, from 0xC000 on.
UINT RegisterClipboardFormatA(LPCSTR name);
UINT RegisterClipboardFormatW(LPCWSTR name);
inline UINT RegisterClipboardFormat(LPCSTR name) { return RegisterClipboardFormatA(name); }
int GetClipboardFormatNameA(UINT format, LPSTR name, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();
