/*
 * Builds the stock objects and answers the handle-level calls that select, query and delete GDI
 * objects and create fonts. Public calls that take a handle resolve it through HandleTable and
 * then branch on the type stored in the object, not on the type of the handle. Stock objects are
 * made together on first use, belong to the table and stay there, because DeleteObject reports
 * success on them without removing them. The A and W forms of GetObject share one body, and the
 * font creators all end in CreateFontIndirectW, so fonts are stored in wide form.
 */
#include "gdi/objects.h"

#include <algorithm>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/dc_hooks.h"
#include "kernel/unicode.h"

namespace lumen::gdi {

// An index outside 0 to 5 is clamped, not refused: 9 yields the diagonal cross and -1 the
// horizontal lines. The result points into a static table of eight bytes per pattern, so the
// caller must not free it.
const uint8_t* HatchRows(int hatch) {
  // Lines pass through the brush origin: row 0, column 0, the diagonals through pixel (0, 0).
  static const uint8_t kRows[6][8] = {
      {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_VERTICAL
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
      {0x80, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40},  // HS_BDIAGONAL
      {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_CROSS
      {0x80, 0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41},  // HS_DIAGCROSS
  };
  return kRows[std::clamp(hatch, 0, 5)];
}

namespace {

struct StockObjects {
  // Stock indices run from 0 to DC_PEN (19). Index 9 names no object, so its slot stays null.
  HGDIOBJ handles[20] = {};
  // Borrowed pointers into objects the handle table owns. They stay valid because stock objects
  // are not removed.
  PaletteObj* palette = nullptr;
  BitmapObj* monoBitmap = nullptr;
  HGDIOBJ monoBitmapHandle = nullptr;
};

// The mark has to be set before the move, since afterwards `object` is empty and the table is the
// owner.
HGDIOBJ AddStock(std::unique_ptr<GdiObject> object) {
  object->MarkStock();
  return HandleTable::Add(std::move(object));
}

HGDIOBJ StockBrush(COLORREF color, UINT style = BS_SOLID, bool dcBrush = false) {
  auto b = std::make_unique<BrushObj>();
  b->style = style;
  b->color = color;
  b->dcBrush = dcBrush;
  return AddStock(std::move(b));
}

HGDIOBJ StockPen(COLORREF color, int style = PS_SOLID, bool dcPen = false) {
  // `false` makes this an OBJ_PEN, so GetObject describes it with a LOGPEN and not an EXTLOGPEN.
  auto p = std::make_unique<PenObj>(false);
  p->style = DWORD(style);
  p->color = color;
  p->dcPen = dcPen;
  return AddStock(std::move(p));
}

HGDIOBJ StockFontObject(const char16_t* face, LONG height, BYTE pitch) {
  auto f = std::make_unique<FontObj>();
  f->font.lfHeight = height;
  f->font.lfWeight = FW_NORMAL;
  f->font.lfPitchAndFamily = pitch;
  // Stops one short of LF_FACESIZE. The LOGFONTW starts zeroed, so the name stays terminated.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->font.lfFaceName[i] = face[i];
  return AddStock(std::move(f));
}

StockObjects& Stock() {
  // The static's initialiser runs once, on the first call, and the struct is left on the heap so
  // that no exit-time destructor can pull it away. The builders called here must not reach Stock()
  // themselves, because re-entering the initialisation of a static is undefined.
  static StockObjects* stock = [] {
    auto* s = new StockObjects;
    s->handles[WHITE_BRUSH] = StockBrush(RGB(255, 255, 255));
    s->handles[LTGRAY_BRUSH] = StockBrush(RGB(192, 192, 192));
    s->handles[GRAY_BRUSH] = StockBrush(RGB(128, 128, 128));
    s->handles[DKGRAY_BRUSH] = StockBrush(RGB(64, 64, 64));
    s->handles[BLACK_BRUSH] = StockBrush(RGB(0, 0, 0));
    s->handles[NULL_BRUSH] = StockBrush(0, BS_NULL);
    s->handles[WHITE_PEN] = StockPen(RGB(255, 255, 255));
    s->handles[BLACK_PEN] = StockPen(RGB(0, 0, 0));
    s->handles[NULL_PEN] = StockPen(0, PS_NULL);
    s->handles[OEM_FIXED_FONT] = StockFontObject(u"Terminal", 12, 1);
    s->handles[ANSI_FIXED_FONT] = StockFontObject(u"Courier", 12, 1);
    s->handles[ANSI_VAR_FONT] = StockFontObject(u"MS Sans Serif", 12, 2);
    s->handles[SYSTEM_FONT] = StockFontObject(u"System", 16, 2);
    s->handles[DEVICE_DEFAULT_FONT] = StockFontObject(u"System", 16, 2);
    s->handles[SYSTEM_FIXED_FONT] = StockFontObject(u"Fixedsys", 15, 1);
    // A negative lfHeight asks for a character height of 11, where the positive heights above ask
    // for a cell height.
    s->handles[DEFAULT_GUI_FONT] = StockFontObject(u"MS Shell Dlg", -11, 0);
    s->handles[DC_BRUSH] = StockBrush(RGB(255, 255, 255), BS_SOLID, true);
    s->handles[DC_PEN] = StockPen(RGB(0, 0, 0), PS_SOLID, true);
    auto palette = std::make_unique<PaletteObj>();
    palette->entries = DefaultPaletteEntries();
    // Taken before the move on the next line, which empties `palette`.
    s->palette = palette.get();
    s->handles[DEFAULT_PALETTE] = AddStock(std::move(palette));
    auto mono = std::make_unique<BitmapObj>();
    mono->Allocate(1, 1, PixelFormat::Mono(), false, true);
    // GetStockObject has no index for this bitmap, so its pointer and handle get fields of their
    // own.
    s->monoBitmap = mono.get();
    s->monoBitmapHandle = AddStock(std::move(mono));
    return s;
  }();
  return *stock;
}

}  // namespace

PaletteObj* DefaultPalette() { return Stock().palette; }
BitmapObj* StockMonoBitmap() { return Stock().monoBitmap; }
FontObj* StockFont(int index) { return FindAs<FontObj>(GetStockObject(index), OBJ_FONT); }

}  // namespace lumen::gdi

using namespace lumen::gdi;

HGDIOBJ GetStockObject(int index) {
  // Refused before Stock() runs, so a bad index does not trigger the building of the objects.
  if (index < 0 || index >= 20) return nullptr;
  return Stock().handles[index];
}

HBRUSH GetSysColorBrush(int index) {
  // The system colours are read once, on the first call, and later calls hand back the same
  // handles. As the brushes are marked stock, a caller that passes one to DeleteObject does no
  // harm to the others who share it.
  static HGDIOBJ* brushes = [] {
    auto* table = new HGDIOBJ[COLOR_MENUBAR + 1];
    for (int i = 0; i <= COLOR_MENUBAR; ++i) table[i] = StockBrush(GetSysColor(i));
    return table;
  }();
  if (index < 0 || index > COLOR_MENUBAR) return nullptr;
  return static_cast<HBRUSH>(brushes[index]);
}

DWORD GetObjectType(HGDIOBJ handle) {
  GdiObject* object = HandleTable::Find(handle);
  if (!object) return 0;
  // DCs share one stored type, so the kind tells memory and metafile DCs apart from the plain
  // OBJ_DC.
  if (object->type() == OBJ_DC) {
    DcKind kind = static_cast<DC*>(object)->kind;
    return kind == DcKind::kMemory ? OBJ_MEMDC : kind == DcKind::kMetafile ? OBJ_ENHMETADC : OBJ_DC;
  }
  return object->type();
}

// Replaces the DC's object of the same type and returns the handle it displaced, which the caller
// keeps to restore it later. Null means that nothing was selected.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
  DC* dc = FindDC(handle);
  GdiObject* object = HandleTable::Find(objectHandle);
  if (!dc || !object) return nullptr;
  switch (object->type()) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
      HGDIOBJ old = dc->s.pen.handle();
      dc->s.pen.Reset(object);
      return old;
    }
    case OBJ_BRUSH: {
      HGDIOBJ old = dc->s.brush.handle();
      dc->s.brush.Reset(object);
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = dc->s.font.handle();
      dc->s.font.Reset(object);
      return old;
    }
    case OBJ_BITMAP: {
      auto* bitmap = static_cast<BitmapObj*>(object);
      if (dc->kind != DcKind::kMemory) return nullptr;
      // A bitmap belongs to one DC at a time. Selecting it again into the DC that already owns it
      // is allowed.
      if (bitmap->owner && bitmap->owner != dc) return nullptr;
      HGDIOBJ old = dc->s.bitmap.handle();
      dc->AttachBitmap(bitmap);
      return old;
    }
    case OBJ_REGION: {
      // A region becomes the clip instead of a held object, so the result is the region-kind code
      // widened to a handle, not a previous handle to restore.
      int kind = SelectClipRgn(handle, static_cast<HRGN>(objectHandle));
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(kind));
    }
    default: return nullptr;  // palettes go through SelectPalette
  }
}

BOOL DeleteObject(HGDIOBJ handle) {
  GdiObject* object = HandleTable::Find(handle);
  if (!object || object->type() == OBJ_DC) return FALSE;
  // Success without removal: callers commonly delete whatever they selected, stock objects
  // included.
  if (object->stock()) return TRUE;
  if (object->uses > 0) return FALSE;  // still selected into a DC (or a saved state of one)
  // A bitmap's tie to its DC is the owner pointer, which is tested apart from the use count.
  if (object->type() == OBJ_BITMAP && static_cast<BitmapObj*>(object)->owner) return FALSE;
  // The recorder is told while the handle still resolves, so this has to come before Remove.
  MetaRecorder::ObjectDeleted(handle);
  HandleTable::Remove(handle);
  return TRUE;
}

// Changes nothing; the result only says whether the handle is known.
BOOL UnrealizeObject(HGDIOBJ handle) { return HandleTable::Find(handle) ? TRUE : FALSE; }

namespace {

// The size protocol of GetObject: a null buffer asks for the size, a buffer that is too small gets
// 0 and stays untouched, and a larger one receives just sizeof(T) bytes.
template <class T>
int CopyOut(const T& value, int size, LPVOID buffer) {
  if (!buffer) return int(sizeof(T));
  if (size < int(sizeof(T))) return 0;
  std::memcpy(buffer, &value, sizeof(T));
  return int(sizeof(T));
}

int GetBitmapObject(const BitmapObj* b, int size, LPVOID buffer) {
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = WORD(b->format.bpp);
  if (b->dib) {
    bm.bmWidthBytes = b->stride;
    bm.bmBits = b->bits;
  } else {
    // Device bitmaps report rows padded to 16 bits: 17 mono pixels give (17 + 15) / 16 * 2 = 4
    // bytes, and 5 pixels at 24 bpp give 135 / 16 * 2 = 16.
    bm.bmWidthBytes = (b->width * b->format.bpp + 15) / 16 * 2;
    bm.bmBits = nullptr;
  }
  // The long form goes out only when the caller has room for it. A size query with a null buffer,
  // or a buffer that holds just a BITMAP, is answered with the short form even for a DIB.
  if (b->dib && buffer && size >= int(sizeof(DIBSECTION))) {
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = b->header;
    if (b->format.bpp == 16 || b->format.bpp == 32)
      for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = b->format.masks[i];
    return CopyOut(ds, size, buffer);
  }
  return CopyOut(bm, size, buffer);
}

int GetPenObject(const PenObj* pen, int size, LPVOID buffer) {
  if (pen->type() == OBJ_PEN) {
    LOGPEN lp{pen->style, {LONG(pen->width), 0}, pen->color};
    return CopyOut(lp, size, buffer);
  }
  // EXTLOGPEN is declared with one style entry, so a pen without a user style still counts one. A
  // pen with three entries takes the header plus 12 bytes.
  size_t bytes = offsetof(EXTLOGPEN, elpStyleEntry) + sizeof(DWORD) * std::max<size_t>(1, pen->userStyle.size());
  if (!buffer) return int(bytes);
  if (size < int(bytes)) return 0;
  // Zero-filled so that the single entry of a pen without a user style reads as 0.
  std::vector<uint8_t> raw(bytes, 0);
  EXTLOGPEN head{};
  head.elpPenStyle = pen->style;
  head.elpWidth = pen->width;
  head.elpBrushStyle = pen->brushStyle;
  head.elpColor = pen->color;
  head.elpHatch = pen->hatch;
  head.elpNumEntries = DWORD(pen->userStyle.size());
  std::memcpy(raw.data(), &head, offsetof(EXTLOGPEN, elpStyleEntry));
  if (!pen->userStyle.empty())
    std::memcpy(raw.data() + offsetof(EXTLOGPEN, elpStyleEntry), pen->userStyle.data(), 4 * pen->userStyle.size());
  std::memcpy(buffer, raw.data(), bytes);
  return int(bytes);
}

LOGFONTA NarrowFont(const LOGFONTW& w) {
  LOGFONTA a{};
  // The two LOGFONT forms have the same layout up to the face name, so the numeric fields go over
  // in one block.
  std::memcpy(&a, &w, offsetof(LOGFONTA, lfFaceName));
  size_t n = 0;
  while (n < LF_FACESIZE && w.lfFaceName[n]) ++n;
  std::string face = lumen::Utf16ToUtf8(std::u16string_view(w.lfFaceName, n));
  // Cut at a character boundary so that the name stays valid UTF-8.
  size_t keep = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  while (keep > 0 && keep < face.size() && (uint8_t(face[keep]) & 0xC0) == 0x80) --keep;
  // At most 31 bytes reach the zeroed array, which leaves the terminator. If a three-byte
  // character occupies bytes 30 to 32, the cut moves from 31 back to 30 and drops it whole.
  std::memcpy(a.lfFaceName, face.data(), keep);
  return a;
}

int GetObjectImpl(HGDIOBJ handle, int size, LPVOID buffer, bool wide) {
  GdiObject* object = HandleTable::Find(handle);
  if (!object || size < 0) return 0;
  switch (object->type()) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return GetPenObject(static_cast<PenObj*>(object), size, buffer);
    case OBJ_BRUSH: {
      auto* b = static_cast<BrushObj*>(object);
      // One field serves two meanings: the hatch index for a hatched brush, otherwise the stored
      // source handle.
      LOGBRUSH lb{b->style, b->color, b->style == BS_HATCHED ? ULONG_PTR(b->hatch) : b->sourceHandle};
      return CopyOut(lb, size, buffer);
    }
    case OBJ_FONT: {
      auto* f = static_cast<FontObj*>(object);
      return wide ? CopyOut(f->font, size, buffer) : CopyOut(NarrowFont(f->font), size, buffer);
    }
    case OBJ_PAL: {
      // A palette reports its entry count as a WORD, not the entries, and the cap keeps a large
      // count from wrapping.
      WORD count = WORD(std::min<size_t>(0xFFFF, static_cast<PaletteObj*>(object)->entries.size()));
      return CopyOut(count, size, buffer);
    }
    case OBJ_BITMAP: return GetBitmapObject(static_cast<BitmapObj*>(object), size, buffer);
    default: return 0;
  }
}

}  // namespace

int GetObjectA(HGDIOBJ handle, int size, LPVOID buffer) { return GetObjectImpl(handle, size, buffer, false); }
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) { return GetObjectImpl(handle, size, buffer, true); }

// --- Fonts: stored for the text layer ---

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  auto f = std::make_unique<FontObj>();
  f->font = *font;
  // The caller's array may be full with no terminator, so the last unit is forced to zero.
  f->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddAs<HFONT>(std::move(f));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  LOGFONTW w{};
  std::memcpy(&w, font, offsetof(LOGFONTA, lfFaceName));
  // Bounded, as the caller's name may lack a terminator. It is read as UTF-8, the same encoding
  // NarrowFont writes.
  size_t n = strnlen(font->lfFaceName, LF_FACESIZE - 1);
  std::u16string face = lumen::Utf8ToUtf16(std::string_view(font->lfFaceName, n));
  std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), w.lfFaceName);
  return CreateFontIndirectW(&w);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf = LogFontOf<LOGFONTA>(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                 outPrecision, clipPrecision, quality, pitchAndFamily);
  // strncpy may leave the name unterminated, but `lf` starts zeroed and its last byte is not
  // written.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}
