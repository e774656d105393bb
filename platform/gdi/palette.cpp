/*
 * Creates palettes, selects them into a DC, and reads, changes and searches their entries. A
 * palette lives in a PaletteObj behind its handle; the DC keeps the selected one in dc->s.palette,
 * which SelectPalette sets and RealizePalette reads. No device palette is involved: the system
 * entries come from the same DefaultColors(8) table that fills the halftone palette.
 */
#include <algorithm>
#include <limits>

#include "gdi/dc.h"
#include "gdi/objects.h"

using namespace lumen::gdi;

namespace {

UINT NearestEntry(const std::vector<PALETTEENTRY>& entries, COLORREF color) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < entries.size(); ++i) {
    int dr = r - entries[i].peRed, dg = g - entries[i].peGreen, db = b - entries[i].peBlue;
    int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
    // Strict less-than keeps the lowest index on a tie. For grey 128 against black and white, the
    // squared distances are 49152 and 48387, so white wins. An empty list gives 0.
    if (d < bestDistance) {
      bestDistance = d;
      best = UINT(i);
    }
  }
  return best;
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto p = std::make_unique<PaletteObj>();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return AddAs<HPALETTE>(std::move(p));
}

HPALETTE CreateHalftonePalette(HDC) {
  auto p = std::make_unique<PaletteObj>();
  for (const RGBQUAD& q : DefaultColors(8)) p->entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  return AddAs<HPALETTE>(std::move(p));
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL) {
  DC* dc = FindDC(handle);
  PaletteObj* p = FindAs<PaletteObj>(palette, OBJ_PAL);
  if (!dc || !p) return nullptr;
  // The old handle must be read before Reset replaces the object it comes from.
  HGDIOBJ old = dc->s.palette.handle();
  dc->s.palette.Reset(p);
  return static_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC handle) {
  DC* dc = FindDC(handle);
  if (!dc) return 0xFFFFFFFFu;  // GDI_ERROR
  // No system palette to share here: every entry is available as it is.
  const PaletteObj* p = dc->s.palette.as<PaletteObj>();
  return p && !p->stock() ? UINT(p->entries.size()) : 0;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  PaletteObj* p = FindAs<PaletteObj>(palette, OBJ_PAL);
  if (!p) return 0xFFFFFFFFu;  // CLR_INVALID
  // A high byte of 1 marks a palette index, not an RGB value: 0x01000005 gives 5, or 0 if the
  // palette has five entries or fewer.
  if ((color >> 24) == 0x01) {
    UINT index = color & 0xFFFF;
    return index < p->entries.size() ? index : 0;
  }
  return NearestEntry(p->entries, color & 0xFFFFFF);
}

COLORREF GetNearestColor(HDC handle, COLORREF color) {
  DC* dc = FindDC(handle);
  if (!dc) return CLR_INVALID;
  COLORREF rgb = dc->ResolveColor(color);
  if (const Surface* s = dc->renderer() ? dc->renderer()->PixelSurface() : nullptr) {
    // Converting to the surface's format and back gives the colour that its pixels can really
    // hold.
    ColorMapper map(s->format);
    return map.ToRgb(map.FromRgb(rgb));
  }
  return rgb;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteObj* p = FindAs<PaletteObj>(palette, OBJ_PAL);
  if (!p) return 0;
  if (!entries) return UINT(p->entries.size());
  // This check must come before the subtraction, which would wrap for a start past the end. With
  // 256 entries, start 250 and count 20 copy 6.
  if (start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  PaletteObj* p = FindAs<PaletteObj>(palette, OBJ_PAL);
  // Stock palettes are read-only here, and a write never makes the palette longer.
  if (!p || !entries || p->stock() || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(entries, n, p->entries.begin() + start);
  return n;
}

UINT GetSystemPaletteEntries(HDC handle, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!FindDC(handle)) return 0;
  const auto& table = DefaultColors(8);
  if (!entries) return UINT(table.size());
  if (start >= table.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(table.size()) - start);
  for (UINT i = 0; i < n; ++i) entries[i] = {table[start + i].rgbRed, table[start + i].rgbGreen, table[start + i].rgbBlue, 0};
  return n;
}
