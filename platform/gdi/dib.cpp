// Bitmap creation and the exchange of pixels between bitmaps and DIBs.
#include <algorithm>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/dib.h"
#include "gdi/ink_tiles.h"

namespace lumen::gdi {

void ConvertPixels(const Surface& src, int sx, int sy, const Surface& dst, int dx, int dy, int w, int h) {
  ColorMapper from(src.format), to(dst.format);
  bool same = src.format->SameAs(*dst.format) && src.bpp() == dst.bpp();
  std::vector<uint32_t> lut;
  if (!same && src.bpp() <= 8)
    for (uint32_t v = 0; v < (1u << src.bpp()); ++v) lut.push_back(to.FromRgb(from.ToRgb(v)));
  for (int y = 0; y < h; ++y) {
    if (same && src.bpp() >= 8) {
      int bytes = src.bpp() / 8;
      std::memcpy(dst.Row(dy + y) + size_t(dx) * bytes, src.Row(sy + y) + size_t(sx) * bytes, size_t(w) * bytes);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      uint32_t v = src.Get(sx + x, sy + y);
      if (!same) v = lut.empty() ? to.FromRgb(from.ToRgb(v)) : lut[v];
      dst.Put(dx + x, dy + y, v);
    }
  }
}

BitmapObj* MakeDeviceBitmap(int width, int height, int bpp) {
  auto b = std::make_unique<BitmapObj>();
  PixelFormat f;
  if (bpp == 1) {
    f = PixelFormat::Mono();
  } else if (bpp <= 8) {
    f.bpp = bpp;
    f.colors = DefaultColors(bpp);
  } else {
    f = PixelFormat::Rgb(bpp);
  }
  if (!b->Allocate(width, height, std::move(f), false, true)) return nullptr;
  BitmapObj* raw = b.get();
  return HandleTable::Add(std::move(b)) ? raw : nullptr;
}

BITMAPINFOHEADER HeaderOf(const DibFormat& f) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = f.width;
  h.biHeight = f.topDown ? -f.height : f.height;
  h.biPlanes = 1;
  h.biBitCount = WORD(f.format.bpp);
  h.biCompression = f.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
  h.biSizeImage = DWORD(f.stride * size_t(f.height));
  h.biClrUsed = f.format.bpp <= 8 ? DWORD(f.format.colors.size()) : 0;
  return h;
}

HBITMAP NewDibSection(const DibFormat& f, const BITMAPINFOHEADER* original) {
  auto b = std::make_unique<BitmapObj>();
  PixelFormat format = f.format;
  if (format.bpp <= 8 && format.colors.size() < (1u << format.bpp)) format.colors.resize(1u << format.bpp, RGBQUAD{0, 0, 0, 0});
  if (!b->Allocate(f.width, f.height, std::move(format), true, f.topDown)) return nullptr;
  b->header = HeaderOf(f);
  if (original) {
    b->header.biXPelsPerMeter = original->biXPelsPerMeter;
    b->header.biYPelsPerMeter = original->biYPelsPerMeter;
    b->header.biClrUsed = original->biClrUsed;
    b->header.biClrImportant = original->biClrImportant;
  }
  return AddAs<HBITMAP>(std::move(b));
}

}  // namespace lumen::gdi

using namespace lumen::gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1) return nullptr;
  if (width == 0 || height == 0) width = height = 1, bitsPerPixel = 1, bits = nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return nullptr;
  BitmapObj* b = MakeDeviceBitmap(width, height, int(bitsPerPixel));
  if (!b) return nullptr;
  if (bits) SetBitmapBits(static_cast<HBITMAP>(b->handle()), DWORD(((size_t(width) * bitsPerPixel + 15) / 16 * 2) * height), bits);
  return static_cast<HBITMAP>(b->handle());
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  DC* dc = FindDC(handle);
  if (!dc || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  BitmapObj* selected = dc->Bitmap();
  if (dc->kind == DcKind::kMemory && selected) {
    if (selected->dib) {
      // A DC holding a DIB section makes DIB sections of the same format.
      DibFormat f;
      f.width = width;
      f.height = height;
      f.topDown = selected->topDown;
      f.format = selected->format;
      f.compression = selected->header.biCompression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
      f.stride = (size_t(width) * f.format.bpp + 31) / 32 * 4;
      return NewDibSection(f, nullptr);
    }
    if (selected->format.bpp == 1) return CreateBitmap(width, height, 1, 1, nullptr);
    BitmapObj* b = MakeDeviceBitmap(width, height, selected->format.bpp);
    return b ? static_cast<HBITMAP>(b->handle()) : nullptr;
  }
  BitmapObj* b = MakeDeviceBitmap(width, height, 32);
  return b ? static_cast<HBITMAP>(b->handle()) : nullptr;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  if (section) {
    SetLastError(ERROR_NOT_SUPPORTED);  // no file mappings in this layer
    return nullptr;
  }
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return nullptr;
  DibFormat f;
  if (!ParseDibHeader(info, SIZE_MAX, usage, FindDC(dc), false, &f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER* original = info->bmiHeader.biSize >= 40 ? &info->bmiHeader : nullptr;
  HBITMAP h = NewDibSection(f, original);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bits) *bits = FindAs<BitmapObj>(h, OBJ_BITMAP)->bits;
  return h;
}

namespace {

// The format a DIB read from a bitmap gets when the caller asks for `bpp` bits.
void FillOutputFormat(const BitmapObj& b, int bpp, DibFormat* f) {
  f->format.bpp = bpp;
  if (bpp <= 8) {
    f->format.colors = b.format.bpp == bpp && !b.format.colors.empty() ? b.format.colors : DefaultColors(bpp);
  } else if (bpp == 16 || bpp == 32) {
    PixelFormat def = PixelFormat::Rgb(bpp);
    std::copy(std::begin(def.masks), std::end(def.masks), f->format.masks);
  }
}

}  // namespace

int GetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  DC* dc = FindDC(handle);
  BitmapObj* b = FindAs<BitmapObj>(bitmap, OBJ_BITMAP);
  if (!dc || !b || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize != 40 && h.biSize != 108 && h.biSize != 124) return 0;
  if (h.biBitCount == 0) {
    // Describe the bitmap.
    h.biWidth = b->width;
    h.biHeight = b->topDown && b->dib ? -b->height : b->height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->format.bpp);
    h.biCompression = BI_RGB;
    if ((b->format.bpp == 16 || b->format.bpp == 32) && !b->format.SameAs(PixelFormat::Rgb(b->format.bpp)))
      h.biCompression = BI_BITFIELDS;
    h.biSizeImage = DWORD(b->ImageBytes());
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    if (!bits) return 1;
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (h.biWidth <= 0 || h.biHeight == 0) return 0;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return 0;
  DibFormat f;
  f.width = h.biWidth;
  f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f.topDown = h.biHeight < 0;
  if (f.width > kMaxBitmapSide || f.height > kMaxBitmapSide) return 0;
  f.stride = (size_t(f.width) * bpp + 31) / 32 * 4;
  FillOutputFormat(*b, bpp, &f);
  if (h.biCompression == BI_BITFIELDS) {
    // Windows hands back its masks after the header.
    DWORD* masks = reinterpret_cast<DWORD*>(reinterpret_cast<uint8_t*>(info) + h.biSize);
    if (h.biSize == 40) std::copy(std::begin(f.format.masks), std::end(f.format.masks), masks);
  }
  if (bpp <= 8) {
    uint8_t* table = reinterpret_cast<uint8_t*>(info) + h.biSize;
    for (size_t i = 0; i < f.format.colors.size(); ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD index = WORD(i);
        std::memcpy(table + 2 * i, &index, 2);
      } else {
        std::memcpy(table + 4 * i, &f.format.colors[i], 4);
      }
    }
  }
  h.biSizeImage = DWORD(f.stride * f.height);
  if (!bits) return 1;
  if (start >= UINT(f.height)) return 0;
  UINT count = std::min<UINT>(lines, UINT(f.height) - start);
  if (b->ink) b->ink->MarkAll();
  Surface bmp = b->MakeSurface();
  Surface out;
  out.width = f.width;
  out.height = int(count);
  out.format = &f.format;
  auto* base = static_cast<uint8_t*>(bits);
  // Output scan line k holds DIB line start + k; for bottom-up DIBs line 0 is the bottom row.
  for (UINT k = 0; k < count; ++k) {
    UINT line = start + k;
    int row = f.topDown ? int(line) : f.height - 1 - int(line);
    out.top = base + f.stride * k;
    out.pitch = 0;
    std::memset(out.top, 0, f.stride);
    if (row >= b->height) continue;
    ConvertPixels(bmp, 0, row, out, 0, 0, std::min(f.width, b->width), 1);
  }
  return int(count);
}

int SetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  DC* dc = FindDC(handle);
  BitmapObj* b = FindAs<BitmapObj>(bitmap, OBJ_BITMAP);
  if (!b || !bits || !info) return 0;
  DibFormat f;
  if (!ParseDibHeader(info, SIZE_MAX, usage, dc, true, &f)) return 0;
  std::vector<uint8_t> decoded;
  const uint8_t* rows = static_cast<const uint8_t*>(bits);
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    if (f.imageSize == 0 || !DecodeRle(rows, f.imageSize, f, &decoded)) return 0;
    rows = decoded.data();
    start = 0;
    lines = UINT(f.height);
  }
  if (start >= UINT(f.height)) return 0;
  UINT count = std::min<UINT>(lines, UINT(f.height) - start);
  Surface bmp = b->MakeSurface();
  Surface in;
  in.width = f.width;
  in.height = 1;
  in.format = &f.format;
  for (UINT k = 0; k < count; ++k) {
    UINT line = start + k;
    int row = f.topDown ? int(line) : f.height - 1 - int(line);
    if (row >= b->height) continue;
    in.top = const_cast<uint8_t*>(rows) + f.stride * k;
    ConvertPixels(in, 0, 0, bmp, 0, row, std::min(f.width, b->width), 1);
  }
  return int(count);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  BitmapObj* b = FindAs<BitmapObj>(bitmap, OBJ_BITMAP);
  if (!b) return 0;
  size_t rowBytes = (size_t(b->width) * b->format.bpp + 15) / 16 * 2;
  size_t total = rowBytes * b->height;
  if (!bits) return LONG(std::min<size_t>(total, 0x7FFFFFFF));
  if (size <= 0) return 0;
  size_t n = std::min<size_t>(size_t(size), total);
  Surface s = b->MakeSurface();
  auto* out = static_cast<uint8_t*>(bits);
  for (int y = 0; y < b->height && size_t(y) * rowBytes < n; ++y)
    std::memcpy(out + size_t(y) * rowBytes, s.Row(y), std::min(rowBytes, n - size_t(y) * rowBytes));
  return LONG(n);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  BitmapObj* b = FindAs<BitmapObj>(bitmap, OBJ_BITMAP);
  if (!b || !bits) return 0;
  size_t rowBytes = (size_t(b->width) * b->format.bpp + 15) / 16 * 2;
  size_t n = std::min<size_t>(size, rowBytes * b->height);
  if (b->ink) b->ink->MarkAll();
  Surface s = b->MakeSurface();
  auto* in = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < b->height && size_t(y) * rowBytes < n; ++y)
    std::memcpy(s.Row(y), in + size_t(y) * rowBytes, std::min(rowBytes, n - size_t(y) * rowBytes));
  return LONG(n);
}

UINT GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* colors) {
  DC* dc = FindDC(handle);
  BitmapObj* b = dc ? dc->Bitmap() : nullptr;
  if (!b || !b->dib || b->format.bpp > 8 || !colors) return 0;
  const auto& table = b->format.colors;
  if (start >= table.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(table.size()) - start);
  std::copy_n(table.begin() + start, n, colors);
  return n;
}

UINT SetDIBColorTable(HDC handle, UINT start, UINT count, const RGBQUAD* colors) {
  DC* dc = FindDC(handle);
  BitmapObj* b = dc ? dc->Bitmap() : nullptr;
  if (!b || !b->dib || b->format.bpp > 8 || !colors) return 0;
  auto& table = b->format.colors;
  if (start >= table.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(table.size()) - start);
  std::copy_n(colors, n, table.begin() + start);
  dc->AttachBitmap(b);  // drop colour caches that knew the old table
  return n;
}

HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  DC* dc = FindDC(handle);
  if (!header || !dc) return nullptr;
  int width, height;
  if (header->biSize == 12) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, header, sizeof(core));
    width = core.bcWidth;
    height = core.bcHeight;
  } else {
    width = header->biWidth;
    height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  }
  if (width <= 0 || height <= 0) return nullptr;
  // A memory DC that still holds its first one-bit bitmap makes one-bit bitmaps, as in GDI.
  int bpp = dc->kind == DcKind::kMemory && dc->Bitmap() && dc->Bitmap()->format.bpp == 1 ? 1 : 32;
  BitmapObj* b = MakeDeviceBitmap(width, height, bpp);
  if (!b) return nullptr;
  HBITMAP h = static_cast<HBITMAP>(b->handle());
  if ((init & CBM_INIT) && bits && info) {
    if (SetDIBits(handle, h, 0, UINT(height), bits, info, usage) == 0) {
      DeleteObject(h);
      return nullptr;
    }
  }
  return h;
}
