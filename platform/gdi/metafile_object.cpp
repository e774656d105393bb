// Metafile handles: the bits of enhanced and Windows metafiles in and out, files, headers and
// descriptions.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gdi/emf_format.h"
#include "kernel/code_pages.h"
#include "kernel/paths.h"
#include "kernel/unicode.h"

namespace lumen::gdi {

bool ParseEmfHeader(const uint8_t* data, size_t size, EmfHeader* h) {
  if (!data || size < 88) return false;
  ByteReader rd(data, size);
  if (rd.U32(0) != EMR_HEADER) return false;
  uint32_t headerSize = rd.U32(4);
  if (headerSize < 88 || headerSize % 4 || headerSize > size) return false;
  if (rd.U32(40) != ENHMETA_SIGNATURE) return false;
  EmfHeader out;
  out.headerSize = headerSize;
  out.bounds = rd.Rect(8);
  out.frame = rd.Rect(24);
  out.bytes = rd.U32(48);
  out.records = rd.U32(52);
  out.handles = rd.U16(56);
  out.descriptionChars = rd.U32(60);
  out.descriptionOffset = rd.U32(64);
  out.device = {rd.I32(72), rd.I32(76)};
  out.millimeters = {rd.I32(80), rd.I32(84)};
  // The optional fields exist when the header record reaches them and the description does not
  // start inside them.
  uint32_t fixedEnd = out.descriptionOffset >= 88 && out.descriptionOffset < headerSize ? out.descriptionOffset : headerSize;
  if (fixedEnd >= 108) out.micrometers = {rd.I32(100), rd.I32(104)};
  // A byte count beyond the bits means they were cut short; one below the header is not usable and
  // the bits given count instead.
  if (out.bytes > size) return false;
  if (out.bytes < headerSize) out.bytes = uint32_t(std::min<size_t>(size, 0xFFFFFFFCu));
  out.bytes &= ~3u;
  if (out.descriptionChars > 0) {
    uint64_t end = uint64_t(out.descriptionOffset) + 2ull * out.descriptionChars;
    if (out.descriptionOffset < 88 || end > headerSize) out.descriptionChars = 0;
  }
  *h = out;
  return true;
}

bool EmfFramePlacesPicture(const EmfHeader& h, double perHmmX, double perHmmY) {
  const double l = h.frame.left * perHmmX, r = h.frame.right * perHmmX;
  const double t = h.frame.top * perHmmY, b = h.frame.bottom * perHmmY;
  if (!(std::fabs(r - l) >= 1e-9) || !(std::fabs(b - t) >= 1e-9)) return false;
  const RECT& d = h.bounds;
  if (d.right < d.left || d.bottom < d.top) return true;  // nothing drawn
  // Wide pens at the frame's edge and rounding take the bounds a little past it.
  const double slack = 2 + 0.02 * std::max(std::fabs(r - l), std::fabs(b - t));
  return d.left >= std::min(l, r) - slack && d.right <= std::max(l, r) + slack && d.top >= std::min(t, b) - slack &&
         d.bottom <= std::max(t, b) + slack;
}

EnhMetaFileObj* FindEnhMetaFile(HENHMETAFILE handle) { return FindAs<EnhMetaFileObj>(handle, OBJ_ENHMETAFILE); }
MetaFileObj* FindMetaFile(HMETAFILE handle) { return FindAs<MetaFileObj>(handle, OBJ_METAFILE); }

HENHMETAFILE NewEnhMetaFile(std::vector<uint8_t> bits) {
  auto mf = std::make_unique<EnhMetaFileObj>();
  if (!ParseEmfHeader(bits.data(), bits.size(), &mf->header)) return nullptr;
  bits.resize(mf->header.bytes);
  mf->bits = std::move(bits);
  return AddAs<HENHMETAFILE>(std::move(mf));
}

void WriteRegionData(ByteWriter& out, const Region& region) {
  const auto& rects = region.Rects();
  const IRect& box = region.Box();
  out.U32(32);
  out.U32(RDH_RECTANGLES);
  out.U32(uint32_t(rects.size()));
  out.U32(uint32_t(rects.size() * 16));
  out.Rect({box.l, box.t, box.r, box.b});
  for (const IRect& r : rects) out.Rect({r.l, r.t, r.r, r.b});
}

bool ReadRegionData(const uint8_t* data, size_t size, std::vector<RECT>* rects) {
  ByteReader rd(data, size);
  if (!rd.Has(0, 32)) return false;
  uint32_t headerSize = rd.U32(0);
  uint32_t count = rd.U32(8);
  if (headerSize < 32 || headerSize > size || !rd.HasArray(headerSize, count, 16)) return false;
  rects->clear();
  rects->reserve(count);
  for (uint32_t i = 0; i < count; ++i) rects->push_back(rd.Rect(headerSize + 16 * size_t(i)));
  return true;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>* out) {
  std::string native = NativePath(path);
  if (native.empty()) return false;
  FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n == 0) break;
    if (out->size() + n > limit) {
      ok = false;
      break;
    }
    out->insert(out->end(), chunk, chunk + n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::string native = NativePath(path);
  if (native.empty()) return false;
  FILE* f = std::fopen(native.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace lumen::gdi

using namespace lumen::gdi;

namespace {

// A metafile's bytes into the caller's buffer: the size wanted when there is no buffer, 0 when it is too small.
UINT CopyBitsOut(const std::vector<uint8_t>& bits, UINT size, void* data) {
  UINT needed = UINT(bits.size());
  if (!data) return needed;
  if (size < needed) return 0;
  std::memcpy(data, bits.data(), needed);
  return needed;
}

}  // namespace

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data || size < 88) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  EmfHeader header;
  if (!ParseEmfHeader(data, size, &header)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return NewEnhMetaFile(std::vector<uint8_t>(data, data + header.bytes));
}

UINT GetEnhMetaFileBits(HENHMETAFILE handle, UINT size, LPBYTE data) {
  EnhMetaFileObj* mf = FindEnhMetaFile(handle);
  return mf ? CopyBitsOut(mf->bits, size, data) : 0;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE handle, UINT size, ENHMETAHEADER* header) {
  EnhMetaFileObj* mf = FindEnhMetaFile(handle);
  if (!mf) return 0;
  // The fixed fields the record does not reach read as 0.
  UINT recordSize = mf->header.headerSize;
  if (!header) return std::max<UINT>(recordSize, sizeof(ENHMETAHEADER));
  UINT n = std::min<UINT>(size, std::max<UINT>(recordSize, sizeof(ENHMETAHEADER)));
  std::vector<uint8_t> bytes(std::max<size_t>(recordSize, sizeof(ENHMETAHEADER)), 0);
  std::memcpy(bytes.data(), mf->bits.data(), recordSize);
  if (mf->header.micrometers.cx == 0 && mf->header.micrometers.cy == 0) std::memset(bytes.data() + 88, 0, 20);
  std::memcpy(header, bytes.data(), n);
  return n;
}

namespace {

std::u16string DescriptionOf(const EnhMetaFileObj* mf) {
  std::u16string text;
  const EmfHeader& h = mf->header;
  ByteReader rd(mf->bits.data(), mf->bits.size());
  for (uint32_t i = 0; i < h.descriptionChars; ++i) text.push_back(char16_t(rd.U16(h.descriptionOffset + 2 * size_t(i))));
  return text;
}

}  // namespace

UINT GetEnhMetaFileDescriptionW(HENHMETAFILE handle, UINT size, LPWSTR description) {
  EnhMetaFileObj* mf = FindEnhMetaFile(handle);
  if (!mf) return GDI_ERROR;
  std::u16string text = DescriptionOf(mf);
  if (!description) return UINT(text.size());
  UINT n = std::min<UINT>(size, UINT(text.size()));
  std::copy_n(text.begin(), n, description);
  return n;
}

UINT GetEnhMetaFileDescriptionA(HENHMETAFILE handle, UINT size, LPSTR description) {
  EnhMetaFileObj* mf = FindEnhMetaFile(handle);
  if (!mf) return GDI_ERROR;
  // Each of the null-separated parts in the ANSI code page, the nulls kept.
  std::string text = lumen::Utf16ToMultiByte(CP_ACP, DescriptionOf(mf));
  if (!description) return UINT(text.size());
  UINT n = std::min<UINT>(size, UINT(text.size()));
  std::memcpy(description, text.data(), n);
  return n;
}

namespace {

HENHMETAFILE CopyTo(HENHMETAFILE handle, const std::string* file) {
  EnhMetaFileObj* mf = FindEnhMetaFile(handle);
  if (!mf) return nullptr;
  if (file && !WriteWholeFile(*file, mf->bits)) {
    SetLastError(ERROR_CANNOT_MAKE);
    return nullptr;
  }
  return NewEnhMetaFile(mf->bits);
}

HENHMETAFILE FromFile(const std::string& file) {
  std::vector<uint8_t> bits;
  if (!ReadWholeFile(file, kMaxMetafileBytes, &bits)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return SetEnhMetaFileBits(UINT(bits.size()), bits.data());
}

std::string NarrowPath(LPCWSTR file) { return lumen::Utf16ToUtf8(std::u16string_view(file, lumen::Utf16Length(file))); }

}  // namespace

HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE handle, LPCSTR file) {
  if (!file) return CopyTo(handle, nullptr);
  std::string path(file);
  return CopyTo(handle, &path);
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE handle, LPCWSTR file) {
  if (!file) return CopyTo(handle, nullptr);
  std::string path = NarrowPath(file);
  return CopyTo(handle, &path);
}

HENHMETAFILE GetEnhMetaFileA(LPCSTR file) { return file ? FromFile(file) : nullptr; }
HENHMETAFILE GetEnhMetaFileW(LPCWSTR file) { return file ? FromFile(NarrowPath(file)) : nullptr; }

BOOL DeleteEnhMetaFile(HENHMETAFILE handle) {
  if (!FindEnhMetaFile(handle)) return FALSE;
  HandleTable::Remove(handle);
  return TRUE;
}

// --- Windows metafiles ---

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ByteReader rd(data, size);
  size_t start = 0;
  // A placeable header (key, handle, box, units per inch, reserved, checksum) is for files only.
  if (rd.U32(0) == PLACEABLE_METAFILE_KEY) start = 22;
  ByteReader body(data + std::min<size_t>(start, size), size - std::min<size_t>(start, size));
  uint16_t type = body.U16(0), headerWords = body.U16(2), version = body.U16(4);
  uint64_t bytes = 2ull * body.U32(6);
  if (!body.ok() || (type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300) ||
      bytes < 18 || bytes > body.size()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto mf = std::make_unique<MetaFileObj>();
  mf->bits.assign(body.data(), body.data() + bytes);
  mf->objects = body.U16(10);
  return AddAs<HMETAFILE>(std::move(mf));
}

UINT GetMetaFileBitsEx(HMETAFILE handle, UINT size, LPVOID data) {
  MetaFileObj* mf = FindMetaFile(handle);
  return mf ? CopyBitsOut(mf->bits, size, data) : 0;
}

BOOL DeleteMetaFile(HMETAFILE handle) {
  if (!FindMetaFile(handle)) return FALSE;
  HandleTable::Remove(handle);
  return TRUE;
}
