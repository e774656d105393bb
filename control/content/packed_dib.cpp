// Layout of packed DIBs.
#include "control/content/packed_dib.h"

namespace lumen::control {

using dib_bytes::Put16;
using dib_bytes::Put32;
using dib_bytes::U16;
using dib_bytes::U32;

bool ReadDibLayout(const void* dib, PackedDibLayout* out) {
  if (!dib || !out) return false;
  const uint8_t* p = static_cast<const uint8_t*>(dib);
  PackedDibLayout l;
  l.headerSize = U32(p);
  if (l.headerSize == 12) {
    l.core = true;
    l.width = U16(p + 4);
    l.height = U16(p + 6);
    l.planes = U16(p + 8);
    l.bitCount = U16(p + 10);
    l.entrySize = 3;
    if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 24) return false;
  } else if (l.headerSize == 40 || l.headerSize == 108) {
    l.width = int32_t(U32(p + 4));
    l.height = int32_t(U32(p + 8));
    l.planes = U16(p + 12);
    l.bitCount = U16(p + 14);
    l.compression = U32(p + 16);
    l.sizeImage = U32(p + 20);
    l.clrUsed = U32(p + 32);
    if (l.headerSize == 108) l.csType = U32(p + 56);
  } else {
    return false;
  }
  switch (l.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (l.width <= 0 || l.height == 0 || l.width > kMaxDibSide || l.rows() > kMaxDibSide) return false;
  if (l.planes != 1 && l.planes != 2) return false;
  if (l.planes == 2 && l.bitCount != 8 && l.bitCount != 24 && l.bitCount != 32) return false;

  l.tableOffset = l.headerSize;
  if (l.compression == BI_BITFIELDS) {
    if (l.bitCount != 16 && l.bitCount != 32) return false;
    // A V4 header holds its masks; an info header is followed by them.
    for (int i = 0; i < 3; ++i) l.masks[i] = U32(p + 40 + 4 * i);
    if (l.headerSize == 40) l.tableOffset += 12;
  } else if (l.compression != BI_RGB) {
    return false;
  }

  if (l.clrUsed > 256) return false;
  l.colorCount = l.clrUsed ? l.clrUsed : (l.bitCount <= 8 ? 1u << l.bitCount : 0u);
  l.bitsOffset = l.tableOffset + size_t(l.colorCount) * l.entrySize;

  l.stride = DibStride(l.width, l.bitCount);
  size_t plane = l.stride * size_t(l.rows());
  if (plane > kMaxDibImageBytes) return false;
  if (l.planes == 2) {
    // The second plane begins half way through the image.
    if (size_t(l.sizeImage) / 2 < plane || l.sizeImage > kMaxDibImageBytes) return false;
    l.imageBytes = l.sizeImage;
  } else {
    l.imageBytes = plane;
  }
  *out = l;
  return true;
}

bool CheckPackedDIB(const void* dib, size_t length) {
  if (!dib || length < 4) return false;
  uint32_t headerSize = U32(dib);
  if (headerSize != 12 && headerSize != 40 && headerSize != 108) return false;
  // The masks of a 40-byte BI_BITFIELDS header are read with the header.
  size_t fixed = headerSize == 40 ? 52 : headerSize;
  if (length < headerSize) return false;
  if (headerSize == 40 && U32(static_cast<const uint8_t*>(dib) + 16) == BI_BITFIELDS && length < fixed) return false;
  PackedDibLayout l;
  if (!ReadDibLayout(dib, &l)) return false;
  return l.bitsOffset <= length && l.imageBytes <= length - l.bitsOffset;
}

BITMAPINFOHEADER LoadInfoHeader(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  BITMAPINFOHEADER h;
  h.biSize = U32(b);
  h.biWidth = int32_t(U32(b + 4));
  h.biHeight = int32_t(U32(b + 8));
  h.biPlanes = U16(b + 12);
  h.biBitCount = U16(b + 14);
  h.biCompression = U32(b + 16);
  h.biSizeImage = U32(b + 20);
  h.biXPelsPerMeter = int32_t(U32(b + 24));
  h.biYPelsPerMeter = int32_t(U32(b + 28));
  h.biClrUsed = U32(b + 32);
  h.biClrImportant = U32(b + 36);
  return h;
}

void StoreInfoHeader(void* p, const BITMAPINFOHEADER& h) {
  uint8_t* b = static_cast<uint8_t*>(p);
  Put32(b, h.biSize);
  Put32(b + 4, uint32_t(h.biWidth));
  Put32(b + 8, uint32_t(h.biHeight));
  Put16(b + 12, h.biPlanes);
  Put16(b + 14, h.biBitCount);
  Put32(b + 16, h.biCompression);
  Put32(b + 20, h.biSizeImage);
  Put32(b + 24, uint32_t(h.biXPelsPerMeter));
  Put32(b + 28, uint32_t(h.biYPelsPerMeter));
  Put32(b + 32, h.biClrUsed);
  Put32(b + 36, h.biClrImportant);
}

uint8_t* NewLockedGlobal(UINT flags, size_t bytes, HGLOBAL* handle) {
  *handle = GlobalAlloc(flags, bytes);
  if (!*handle) return nullptr;
  auto* first = static_cast<uint8_t*>(GlobalLock(*handle));
  if (!first) {
    GlobalFree(*handle);
    *handle = nullptr;
  }
  return first;
}

}  // namespace lumen::control
