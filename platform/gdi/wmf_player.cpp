// Playback of Windows metafiles: 16-bit records in the DC's own coordinate space, as GDI plays them
// (window and viewport records of the metafile act on the DC). Objects go to the lowest free slot of
// the metafile's object table. Each record is bounded by its size and by the metafile.
#include <algorithm>
#include <array>

#include "gdi/dc_hooks.h"
#include "gdi/emf_format.h"
#include "gdi/text.h"

namespace lumen::gdi {
namespace {

enum : uint16_t {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_REALIZEPALETTE = 0x0035,
  META_SETPALENTRIES = 0x0037,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_SETTEXTCHAREXTRA = 0x0108,
  META_RESTOREDC = 0x0127,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETTEXTJUSTIFICATION = 0x020A,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_OFFSETCLIPRGN = 0x0220,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_SCALEVIEWPORTEXT = 0x0412,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_DIBSTRETCHBLT = 0x0B41,
  META_SETDIBTODEV = 0x0D33,
  META_STRETCHDIB = 0x0F43,
};

struct WmfPlayback {
  HDC h = nullptr;
  DC* dc = nullptr;
  std::vector<HGDIOBJ> objects;
  std::vector<bool> used;  // a slot is taken even by an object this layer cannot make
  std::vector<HGDIOBJ> deferred;
  int saves = 0;  // levels the metafile saved
};

// Parameters are 16-bit words after the size and function.
class Params {
 public:
  Params(const uint8_t* record, size_t size) : rd_(record, size) {}
  size_t bytes() const { return rd_.size(); }
  size_t words() const { return rd_.size() < 6 ? 0 : (rd_.size() - 6) / 2; }
  int16_t S(size_t i) { return rd_.I16(6 + 2 * i); }
  uint16_t U(size_t i) { return rd_.U16(6 + 2 * i); }
  uint32_t U32(size_t i) { return rd_.U32(6 + 2 * i); }
  bool Has(size_t word, size_t bytes) const { return rd_.Has(6 + 2 * word, bytes); }
  const uint8_t* At(size_t word) const { return rd_.data() + 6 + 2 * word; }
  bool ok() const { return rd_.ok(); }

 private:
  ByteReader rd_;
};

void Keep(WmfPlayback& pb, HGDIOBJ object) {
  auto it = std::find(pb.used.begin(), pb.used.end(), false);
  if (it == pb.used.end()) {
    if (object) DeleteObject(object);
    return;
  }
  size_t i = size_t(it - pb.used.begin());
  pb.used[i] = true;
  pb.objects[i] = object;
}

void Drop(WmfPlayback& pb, HGDIOBJ object) {
  if (object && HandleTable::Find(object) && !DeleteObject(object)) pb.deferred.push_back(object);
}

// A packed DIB inside a record, checked against it, with the header in aligned memory.
struct WmfDib {
  std::vector<uint32_t> packed;
  DibFormat format;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(packed.data()); }
  const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(packed.data()) + format.headerBytes; }
};

bool ReadWmfDib(const uint8_t* data, size_t size, UINT usage, const DC* dc, WmfDib* out) {
  if (size < 12) return false;
  out->packed.assign((size + 3) / 4, 0);
  std::memcpy(out->packed.data(), data, size);
  if (!ParseDibHeader(out->packed.data(), size, usage, dc, true, &out->format)) return false;
  size_t bits = out->format.compression == BI_RLE8 || out->format.compression == BI_RLE4
                    ? out->format.imageSize
                    : out->format.stride * size_t(out->format.height);
  return bits > 0 && out->format.headerBytes <= size && bits <= size - out->format.headerBytes;
}

std::vector<POINT> ReadPoints(Params& p, size_t word, size_t count) {
  std::vector<POINT> pts;
  if (!p.Has(word, count * 4)) return pts;
  pts.resize(count);
  for (size_t i = 0; i < count; ++i) pts[i] = {p.S(word + 2 * i), p.S(word + 2 * i + 1)};
  return pts;
}

void PlayText(WmfPlayback& pb, Params& p, bool extended) {
  if (!extended) {
    size_t count = p.U(0);
    size_t padded = (count + 1) / 2;
    if (!p.Has(1, count) || p.words() < 1 + padded + 2) return;
    std::string text(reinterpret_cast<const char*>(p.At(1)), count);
    int y = p.S(1 + padded), x = p.S(2 + padded);
    ExtTextOutA(pb.h, x, y, 0, nullptr, text.data(), UINT(count), nullptr);
    return;
  }
  int y = p.S(0), x = p.S(1);
  size_t count = p.U(2);
  UINT options = p.U(3);
  size_t at = 4;
  RECT rect{};
  bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
  if (hasRect) {
    rect = {p.S(4), p.S(5), p.S(6), p.S(7)};
    at = 8;
  }
  if (!p.ok() || !p.Has(at, count)) return;
  std::string text(reinterpret_cast<const char*>(p.At(at)), count);
  size_t dxAt = at + (count + 1) / 2;
  std::vector<INT> dx;
  if (count > 0 && p.Has(dxAt, count * 2)) {
    for (size_t i = 0; i < count; ++i) dx.push_back(p.S(dxAt + i));
  }
  ExtTextOutA(pb.h, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? &rect : nullptr, text.data(), UINT(count),
              dx.empty() ? nullptr : dx.data());
}

// --- Records ---
// One handler a record kind, each given the record's parameters and its function; the table below
// maps functions to them.

using WmfHandler = void (*)(WmfPlayback& pb, Params& p, uint16_t function);

HGDIOBJ WmfObjectAt(const WmfPlayback& pb, Params& p, size_t word) {
  uint16_t index = p.U(word);
  return index < pb.objects.size() ? pb.objects[index] : nullptr;
}

UINT WmfUsage(UINT usage) { return usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS; }

void WmfRestoreDC(WmfPlayback& pb, Params& p, uint16_t) {
  // Only levels the metafile saved itself.
  int which = p.S(0);
  if (which < 0 && -which <= pb.saves && RestoreDC(pb.h, which)) pb.saves += which;
}

void WmfArcKind(WmfPlayback& pb, Params& p, uint16_t function) {
  if (p.words() < 8) return;
  auto fn = function == META_ARC ? &::Arc : function == META_PIE ? &::Pie : &::Chord;
  fn(pb.h, p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.S(2), p.S(1), p.S(0));
}

void WmfPoly(WmfPlayback& pb, Params& p, uint16_t function) {
  size_t count = p.U(0);
  std::vector<POINT> pts = ReadPoints(p, 1, count);
  if (pts.empty()) return;
  if (function == META_POLYGON) {
    Polygon(pb.h, pts.data(), int(count));
  } else {
    Polyline(pb.h, pts.data(), int(count));
  }
}

void WmfPolyPolygon(WmfPlayback& pb, Params& p, uint16_t) {
  size_t polys = p.U(0);
  if (polys == 0 || !p.Has(1, polys * 2)) return;
  std::vector<INT> counts(polys);
  size_t total = 0;
  for (size_t i = 0; i < polys; ++i) total += size_t(counts[i] = p.U(1 + i));
  std::vector<POINT> pts = ReadPoints(p, 1 + polys, total);
  if (pts.empty()) return;
  PolyPolygon(pb.h, pts.data(), counts.data(), int(polys));
}

void WmfSelectObject(WmfPlayback& pb, Params& p, uint16_t) {
  HGDIOBJ obj = WmfObjectAt(pb, p, 0);
  if (!obj) return;
  if (GetObjectType(obj) == OBJ_PAL) {
    SelectPalette(pb.h, static_cast<HPALETTE>(obj), FALSE);
  } else {
    SelectObject(pb.h, obj);
  }
}

void WmfDeleteObject(WmfPlayback& pb, Params& p, uint16_t) {
  uint16_t index = p.U(0);
  if (index >= pb.objects.size()) return;
  Drop(pb, pb.objects[index]);
  pb.objects[index] = nullptr;
  pb.used[index] = false;
}

void WmfCreatePen(WmfPlayback& pb, Params& p, uint16_t) {
  int kind = p.U(0) & PS_STYLE_MASK;
  Keep(pb, CreatePen(kind > PS_INSIDEFRAME ? PS_SOLID : kind, std::abs(int(p.S(1))), p.U32(3)));
}

void WmfCreateBrush(WmfPlayback& pb, Params& p, uint16_t) {
  UINT style = p.U(0);
  COLORREF color = p.U32(1);
  uint32_t hatch = p.U(3);
  Keep(pb, BrushOfRecord(style, color, hatch));
}

void WmfCreateFont(WmfPlayback& pb, Params& p, uint16_t) {
  LOGFONTA lf{};
  if (!p.Has(0, 18)) {
    Keep(pb, nullptr);
    return;
  }
  lf.lfHeight = p.S(0);
  lf.lfWidth = p.S(1);
  lf.lfEscapement = p.S(2);
  lf.lfOrientation = p.S(3);
  lf.lfWeight = p.S(4);
  const uint8_t* b = p.At(5);
  lf.lfItalic = b[0];
  lf.lfUnderline = b[1];
  lf.lfStrikeOut = b[2];
  lf.lfCharSet = b[3];
  lf.lfOutPrecision = b[4];
  lf.lfClipPrecision = b[5];
  lf.lfQuality = b[6];
  lf.lfPitchAndFamily = b[7];
  const size_t size = p.bytes();
  size_t faceBytes = std::min<size_t>(LF_FACESIZE - 1, size > 6 + 18 ? size - 6 - 18 : 0);
  const char* face = reinterpret_cast<const char*>(p.At(9));
  size_t n = 0;
  while (n < faceBytes && face[n]) ++n;
  std::memcpy(lf.lfFaceName, face, n);
  Keep(pb, CreateFontIndirectA(&lf));
}

void WmfCreatePatternBrush(WmfPlayback& pb, Params& p, uint16_t) {
  WmfDib dib;
  UINT usage = WmfUsage(p.U(1));
  HBRUSH brush = nullptr;
  if (p.words() > 2 && ReadWmfDib(p.At(2), p.bytes() - 10, usage, pb.dc, &dib))
    brush = CreateDIBPatternBrushPt(dib.packed.data(), usage);
  Keep(pb, brush);
}

void WmfCreatePalette(WmfPlayback& pb, Params& p, uint16_t) {
  size_t count = p.U(1);
  if (count == 0 || !p.Has(2, count * 4)) {
    Keep(pb, nullptr);
    return;
  }
  std::vector<uint8_t> storage(sizeof(LOGPALETTE) + 4 * count);
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(count);
  std::memcpy(reinterpret_cast<uint8_t*>(lp->palPalEntry), p.At(2), 4 * count);
  Keep(pb, CreatePalette(lp));
}

void WmfSetPaletteEntries(WmfPlayback& pb, Params& p, uint16_t) {
  size_t start = p.U(0), count = p.U(1);
  // The entries of the palette selected into the DC.
  HGDIOBJ pal = GetCurrentObject(pb.h, OBJ_PAL);
  if (!pal || pal == GetStockObject(DEFAULT_PALETTE) || !p.Has(2, count * 4)) return;
  std::vector<PALETTEENTRY> entries(count);
  std::memcpy(entries.data(), p.At(2), 4 * count);
  SetPaletteEntries(static_cast<HPALETTE>(pal), UINT(start), UINT(count), entries.data());
}

void WmfDibBlt(WmfPlayback& pb, Params& p, uint16_t function) {
  const size_t size = p.bytes();
  bool stretch = function == META_DIBSTRETCHBLT;
  DWORD rop = p.U32(0);
  size_t words = size / 2;
  // Without a bitmap the record is shorter, with a reserved word in the source's place.
  if (words == size_t((function >> 8) + 3)) {
    size_t at = stretch ? 7 : 5;
    PatBlt(pb.h, p.S(at + 3), p.S(at + 2), p.S(at + 1), p.S(at), rop);
    return;
  }
  size_t dibAt = stretch ? 10 : 8;
  int xd = p.S(dibAt - 1), yd = p.S(dibAt - 2), wd = p.S(dibAt - 3), hd = p.S(dibAt - 4);
  int xs, ys, ws, hs;
  if (stretch) {
    xs = p.S(5), ys = p.S(4), ws = p.S(3), hs = p.S(2);
  } else {
    xs = p.S(3), ys = p.S(2), ws = wd, hs = hd;
  }
  WmfDib dib;
  if (size < 6 + 2 * dibAt || !ReadWmfDib(p.At(dibAt), size - 6 - 2 * dibAt, DIB_RGB_COLORS, pb.dc, &dib)) return;
  int ysDib = dib.format.topDown ? ys : dib.format.height - ys - hs;
  StretchDIBits(pb.h, xd, yd, wd, hd, xs, ysDib, ws, hs, dib.Bits(), dib.Info(), DIB_RGB_COLORS, rop);
}

void WmfStretchDib(WmfPlayback& pb, Params& p, uint16_t) {
  const size_t size = p.bytes();
  DWORD rop = p.U32(0);
  UINT usage = p.U(2);
  int hs = p.S(3), ws = p.S(4), ys = p.S(5), xs = p.S(6), hd = p.S(7), wd = p.S(8), yd = p.S(9), xd = p.S(10);
  WmfDib dib;
  if (size < 6 + 22 || !ReadWmfDib(p.At(11), size - 28, WmfUsage(usage), pb.dc, &dib)) return;
  StretchDIBits(pb.h, xd, yd, wd, hd, xs, ys, ws, hs, dib.Bits(), dib.Info(), DIB_RGB_COLORS, rop);
}

void WmfSetDibToDevice(WmfPlayback& pb, Params& p, uint16_t) {
  const size_t size = p.bytes();
  UINT usage = p.U(0);
  UINT scans = p.U(1), start = p.U(2);
  int ys = p.S(3), xs = p.S(4), hgt = p.S(5), wid = p.S(6), yd = p.S(7), xd = p.S(8);
  WmfDib dib;
  if (size < 6 + 18 || hgt <= 0 || wid <= 0 || !ReadWmfDib(p.At(9), size - 24, WmfUsage(usage), pb.dc, &dib)) return;
  SetDIBitsToDevice(pb.h, xd, yd, DWORD(wid), DWORD(hgt), xs, ys, start, scans, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
}

// The functions that draw or change state; escapes and what this layer does not draw play as nothing.
struct WmfRecordKind {
  uint16_t type;  // the record's function
  WmfHandler play;
};
constexpr WmfRecordKind kWmfRecordKinds[] = {
    {META_SAVEDC,
     [](WmfPlayback& pb, Params&, uint16_t) {
       if (SaveDC(pb.h)) ++pb.saves;
     }},
    {META_RESTOREDC, WmfRestoreDC},
    // Attributes and the coordinate space.
    {META_SETBKMODE, [](WmfPlayback& pb, Params& p, uint16_t) { SetBkMode(pb.h, p.U(0)); }},
    {META_SETMAPMODE, [](WmfPlayback& pb, Params& p, uint16_t) { SetMapMode(pb.h, p.U(0)); }},
    {META_SETROP2, [](WmfPlayback& pb, Params& p, uint16_t) { SetROP2(pb.h, p.U(0)); }},
    {META_SETPOLYFILLMODE, [](WmfPlayback& pb, Params& p, uint16_t) { SetPolyFillMode(pb.h, p.U(0)); }},
    {META_SETSTRETCHBLTMODE, [](WmfPlayback& pb, Params& p, uint16_t) { SetStretchBltMode(pb.h, p.U(0)); }},
    {META_SETTEXTCHAREXTRA, [](WmfPlayback& pb, Params& p, uint16_t) { SetTextCharacterExtra(pb.h, p.S(0)); }},
    {META_SETTEXTALIGN, [](WmfPlayback& pb, Params& p, uint16_t) { SetTextAlign(pb.h, p.U(0)); }},
    {META_SETBKCOLOR, [](WmfPlayback& pb, Params& p, uint16_t) { SetBkColor(pb.h, p.U32(0)); }},
    {META_SETTEXTCOLOR, [](WmfPlayback& pb, Params& p, uint16_t) { SetTextColor(pb.h, p.U32(0)); }},
    {META_SETTEXTJUSTIFICATION, [](WmfPlayback& pb, Params& p, uint16_t) { SetTextJustification(pb.h, p.S(1), p.S(0)); }},
    {META_SETWINDOWORG, [](WmfPlayback& pb, Params& p, uint16_t) { SetWindowOrgEx(pb.h, p.S(1), p.S(0), nullptr); }},
    {META_SETWINDOWEXT, [](WmfPlayback& pb, Params& p, uint16_t) { SetWindowExtEx(pb.h, p.S(1), p.S(0), nullptr); }},
    {META_SETVIEWPORTORG, [](WmfPlayback& pb, Params& p, uint16_t) { SetViewportOrgEx(pb.h, p.S(1), p.S(0), nullptr); }},
    {META_SETVIEWPORTEXT, [](WmfPlayback& pb, Params& p, uint16_t) { SetViewportExtEx(pb.h, p.S(1), p.S(0), nullptr); }},
    {META_OFFSETWINDOWORG, [](WmfPlayback& pb, Params& p, uint16_t) { OffsetWindowOrgEx(pb.h, p.S(1), p.S(0), nullptr); }},
    {META_OFFSETVIEWPORTORG,
     [](WmfPlayback& pb, Params& p, uint16_t) { OffsetViewportOrgEx(pb.h, p.S(1), p.S(0), nullptr); }},
    {META_SCALEWINDOWEXT,
     [](WmfPlayback& pb, Params& p, uint16_t) { ScaleWindowExtEx(pb.h, p.S(3), p.S(2), p.S(1), p.S(0), nullptr); }},
    {META_SCALEVIEWPORTEXT,
     [](WmfPlayback& pb, Params& p, uint16_t) { ScaleViewportExtEx(pb.h, p.S(3), p.S(2), p.S(1), p.S(0), nullptr); }},
    // Lines and shapes.
    {META_LINETO, [](WmfPlayback& pb, Params& p, uint16_t) { LineTo(pb.h, p.S(1), p.S(0)); }},
    {META_MOVETO, [](WmfPlayback& pb, Params& p, uint16_t) { MoveToEx(pb.h, p.S(1), p.S(0), nullptr); }},
    {META_ELLIPSE, [](WmfPlayback& pb, Params& p, uint16_t) { Ellipse(pb.h, p.S(3), p.S(2), p.S(1), p.S(0)); }},
    {META_RECTANGLE, [](WmfPlayback& pb, Params& p, uint16_t) { Rectangle(pb.h, p.S(3), p.S(2), p.S(1), p.S(0)); }},
    {META_ROUNDRECT,
     [](WmfPlayback& pb, Params& p, uint16_t) { RoundRect(pb.h, p.S(5), p.S(4), p.S(3), p.S(2), p.S(1), p.S(0)); }},
    {META_SETPIXEL, [](WmfPlayback& pb, Params& p, uint16_t) { SetPixelV(pb.h, p.S(3), p.S(2), p.U32(0)); }},
    {META_ARC, WmfArcKind},
    {META_PIE, WmfArcKind},
    {META_CHORD, WmfArcKind},
    {META_POLYGON, WmfPoly},
    {META_POLYLINE, WmfPoly},
    {META_POLYPOLYGON, WmfPolyPolygon},
    {META_TEXTOUT, [](WmfPlayback& pb, Params& p, uint16_t) { PlayText(pb, p, false); }},
    {META_EXTTEXTOUT, [](WmfPlayback& pb, Params& p, uint16_t) { PlayText(pb, p, true); }},
    {META_PATBLT, [](WmfPlayback& pb, Params& p, uint16_t) { PatBlt(pb.h, p.S(5), p.S(4), p.S(3), p.S(2), p.U32(0)); }},
    // Clipping.
    {META_EXCLUDECLIPRECT, [](WmfPlayback& pb, Params& p, uint16_t) { ExcludeClipRect(pb.h, p.S(3), p.S(2), p.S(1), p.S(0)); }},
    {META_INTERSECTCLIPRECT,
     [](WmfPlayback& pb, Params& p, uint16_t) { IntersectClipRect(pb.h, p.S(3), p.S(2), p.S(1), p.S(0)); }},
    {META_OFFSETCLIPRGN, [](WmfPlayback& pb, Params& p, uint16_t) { OffsetClipRgn(pb.h, p.S(1), p.S(0)); }},
    // Objects.
    {META_SELECTOBJECT, WmfSelectObject},
    {META_SELECTPALETTE, WmfSelectObject},
    {META_SELECTCLIPREGION, WmfSelectObject},
    {META_DELETEOBJECT, WmfDeleteObject},
    {META_CREATEPENINDIRECT, WmfCreatePen},
    {META_CREATEBRUSHINDIRECT, WmfCreateBrush},
    {META_CREATEFONTINDIRECT, WmfCreateFont},
    {META_DIBCREATEPATTERNBRUSH, WmfCreatePatternBrush},
    {META_CREATEPALETTE, WmfCreatePalette},
    {META_SETPALENTRIES, WmfSetPaletteEntries},
    {META_REALIZEPALETTE, [](WmfPlayback& pb, Params&, uint16_t) { RealizePalette(pb.h); }},
    // Objects this layer cannot make: the slot is taken all the same.
    {META_CREATEREGION, [](WmfPlayback& pb, Params&, uint16_t) { Keep(pb, nullptr); }},
    {META_CREATEPATTERNBRUSH, [](WmfPlayback& pb, Params&, uint16_t) { Keep(pb, nullptr); }},
    // Bitmaps.
    {META_DIBBITBLT, WmfDibBlt},
    {META_DIBSTRETCHBLT, WmfDibBlt},
    {META_STRETCHDIB, WmfStretchDib},
    {META_SETDIBTODEV, WmfSetDibToDevice},
};

WmfHandler WmfHandlerOf(uint16_t function) {
  static const std::array<WmfHandler, 0x1000> handlers = HandlerTable<WmfHandler, 0x1000>(kWmfRecordKinds);
  return function < handlers.size() ? handlers[function] : nullptr;
}

void Play(WmfPlayback& pb, const uint8_t* record, size_t size) {
  Params p(record, size);
  const uint16_t function = ByteReader(record, size).U16(4);
  if (WmfHandler play = WmfHandlerOf(function)) play(pb, p, function);
}

}  // namespace
}  // namespace lumen::gdi

using namespace lumen::gdi;

BOOL PlayMetaFile(HDC h, HMETAFILE handle) {
  MetaFileObj* mf = FindMetaFile(handle);
  DC* dc = FindDC(h);
  if (!mf || !dc) return FALSE;
  WmfPlayback pb;
  pb.h = h;
  pb.dc = dc;
  pb.objects.assign(mf->objects, nullptr);
  pb.used.assign(mf->objects, false);
  DcState saved = dc->s;
  size_t depth = dc->saved.size();
  const std::vector<uint8_t>& b = mf->bits;
  ByteReader rd(b.data(), b.size());
  size_t off = size_t(rd.U16(2)) * 2;
  bool ok = true;
  while (off + 6 <= b.size()) {
    uint64_t size = uint64_t(rd.U32(off)) * 2;
    uint16_t function = rd.U16(off + 4);
    if (size < 6 || size > b.size() - off) {
      ok = false;
      break;
    }
    if (function == META_EOF) break;
    Play(pb, b.data() + off, size_t(size));
    off += size_t(size);
  }
  // The DC as it was, and the metafile's objects gone with it.
  if (dc->saved.size() > depth) dc->saved.resize(depth);
  dc->s = saved;
  dc->TransformChanged();
  dc->ClipChanged();
  for (HGDIOBJ o : pb.objects) Drop(pb, o);
  for (HGDIOBJ o : pb.deferred) DeleteObject(o);
  return ok;
}
