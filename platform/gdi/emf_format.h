// The byte layouts shared by the metafile recorder and players: little-endian readers and writers
// with bounds checks, the metafile objects behind HENHMETAFILE and HMETAFILE, the header of an
// enhanced metafile, and region data as EMF records carry it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/handle_table.h"
#include "gdi/metafile.h"
#include "gdi/region.h"

namespace lumen::gdi {

// Reads little-endian values from a bounded block; a read outside the block gives 0 and marks the
// reader as failed, so a record can be parsed first and checked once.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  size_t size() const { return n_; }
  const uint8_t* data() const { return p_; }
  bool ok() const { return ok_; }
  bool Has(size_t offset, size_t length) const { return offset <= n_ && length <= n_ - offset; }
  // Count items of `itemSize` bytes at `offset` fit in the block.
  bool HasArray(size_t offset, uint64_t count, size_t itemSize) const {
    return offset <= n_ && count <= (n_ - offset) / (itemSize ? itemSize : 1);
  }
  uint8_t U8(size_t o) { return Check(o, 1) ? p_[o] : 0; }
  uint16_t U16(size_t o) { return Check(o, 2) ? uint16_t(p_[o] | p_[o + 1] << 8) : 0; }
  int16_t I16(size_t o) { return int16_t(U16(o)); }
  uint32_t U32(size_t o) {
    return Check(o, 4) ? uint32_t(p_[o]) | uint32_t(p_[o + 1]) << 8 | uint32_t(p_[o + 2]) << 16 | uint32_t(p_[o + 3]) << 24
                       : 0;
  }
  int32_t I32(size_t o) { return int32_t(U32(o)); }
  float F32(size_t o) {
    uint32_t v = U32(o);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  RECT Rect(size_t o) { return {I32(o), I32(o + 4), I32(o + 8), I32(o + 12)}; }
  POINT Point(size_t o) { return {I32(o), I32(o + 4)}; }

 private:
  bool Check(size_t o, size_t len) {
    if (Has(o, len)) return true;
    ok_ = false;
    return false;
  }
  const uint8_t* p_;
  size_t n_;
  bool ok_ = true;
};

class ByteWriter {
 public:
  std::vector<uint8_t>& bytes() { return b_; }
  size_t size() const { return b_.size(); }
  void U8(uint8_t v) { b_.push_back(v); }
  void U16(uint16_t v) {
    b_.push_back(uint8_t(v));
    b_.push_back(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b_.push_back(uint8_t(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void I16(int16_t v) { U16(uint16_t(v)); }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Rect(const RECT& r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  void Point(const POINT& p) {
    I32(p.x);
    I32(p.y);
  }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    b_.insert(b_.end(), p, p + n);
  }
  void Zeros(size_t n) { b_.insert(b_.end(), n, 0); }
  void Pad4() {
    while (b_.size() % 4) b_.push_back(0);
  }
  void PatchU32(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[offset + i] = uint8_t(v >> (8 * i));
  }

 private:
  std::vector<uint8_t> b_;
};

// What the header record of an enhanced metafile says.
struct EmfHeader {
  RECT bounds{};
  RECT frame{};
  uint32_t headerSize = 0;
  uint32_t bytes = 0;
  uint32_t records = 0;
  uint32_t handles = 0;
  uint32_t descriptionChars = 0;
  uint32_t descriptionOffset = 0;
  SIZE device{};
  SIZE millimeters{};
  SIZE micrometers{};  // 0 when the header is too short to hold them
};

// Checks the header of enhanced-metafile bits: record type, size and signature, and the byte count
// against the bits given. False when they are not an enhanced metafile.
bool ParseEmfHeader(const uint8_t* data, size_t size, EmfHeader* header);

// Whether the header's frame places the picture, the frame converted to the reference device's
// pixels at `perHmmX` and `perHmmY` pixels per 0.01 mm: it has area and holds the bounds, give or
// take a pen's reach and rounding. Some writers store a frame of the right size at the origin while
// the drawing lies elsewhere; there the bounds place the picture instead.
bool EmfFramePlacesPicture(const EmfHeader& header, double perHmmX, double perHmmY);

// The object behind an HENHMETAFILE.
class EnhMetaFileObj : public GdiObject {
 public:
  EnhMetaFileObj() : GdiObject(OBJ_ENHMETAFILE) {}
  std::vector<uint8_t> bits;  // exactly the header's byte count
  EmfHeader header;
};
EnhMetaFileObj* FindEnhMetaFile(HENHMETAFILE handle);
// Takes checked bits into a new handle.
HENHMETAFILE NewEnhMetaFile(std::vector<uint8_t> bits);

// The object behind an HMETAFILE: the records from the METAHEADER on (a placeable header dropped).
class MetaFileObj : public GdiObject {
 public:
  MetaFileObj() : GdiObject(OBJ_METAFILE) {}
  std::vector<uint8_t> bits;
  uint32_t objects = 0;  // mtNoObjects
};
MetaFileObj* FindMetaFile(HMETAFILE handle);

// Region data (RGNDATAHEADER and rectangles) as records carry it.
void WriteRegionData(ByteWriter& out, const Region& region);
inline size_t RegionDataSize(const Region& region) { return 32 + 16 * region.Rects().size(); }
// The rectangles of region data of `size` bytes; false when the data is malformed.
bool ReadRegionData(const uint8_t* data, size_t size, std::vector<RECT>* rects);

// Reads a whole file (at most `limit` bytes) from a Windows or native path.
bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>* out);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data);

// Enhanced-metafile bits are at most this large (a sanity bound for files and recordings).
inline constexpr size_t kMaxMetafileBytes = size_t(1) << 30;

// The brush a metafile's brush record describes. Only the kinds such a record can describe: a
// pattern style there names no usable bitmap, and is taken as solid.
inline HBRUSH BrushOfRecord(UINT style, COLORREF color, uint32_t hatch) {
  if (style == BS_NULL) {
    LOGBRUSH lb{BS_NULL, 0, 0};
    return CreateBrushIndirect(&lb);
  }
  if (style == BS_HATCHED && hatch <= HS_DIAGCROSS) return CreateHatchBrush(int(hatch), color);
  return CreateSolidBrush(color);
}

// A player's table from record kinds (below N) to their handlers, made from its list of kinds; kinds
// the list leaves out have no handler.
template <class Handler, size_t N, class Kind, size_t M>
std::array<Handler, N> HandlerTable(const Kind (&kinds)[M]) {
  std::array<Handler, N> table{};
  for (const Kind& kind : kinds)
    if (kind.type < N) table[kind.type] = kind.play;
  return table;
}

}  // namespace lumen::gdi
