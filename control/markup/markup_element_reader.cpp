// Reading element records of every file version (see markup_element_record.h).
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "control/core/crc32.h"
#include "control/core/markup_handles.h"
#include "control/core/number_conversions.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_element_record.h"
#include "control/markup/markup_user_set.h"
#include "control/markup/markup_element_record_io.h"
#include "control/markup/markup_entity.h"
#include "control/markup/markup_file_header.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "kernel/little_endian.h"

namespace lumen::control {

namespace le = lumen::little_endian;
namespace bit = markup_record_bit;

namespace {

// zlib cannot inflate beyond about 1032 bytes per stored byte; a claimed size above that, or above
// what we would ever hold in memory, is damage.
constexpr uint64_t kInflateRatio = 1032;
constexpr uint64_t kLargestBlock = uint64_t(1) << 30;

// The counts of the text, point and payload blocks, each with its presence word.
struct BlockCounts {
  int32_t TextLength = 0, PointCount = 0, DataSize = 0;
  bool HasText = false, HasPoints = false, HasData = false;
};

LOGFONT FontAt(const uint8_t* b, bool scrambled) {
  LOGFONT f{};
  f.lfHeight = le::I32(b);
  f.lfWidth = le::I32(b + 4);
  f.lfEscapement = le::I32(b + 8);
  f.lfOrientation = le::I32(b + 12);
  f.lfWeight = le::I32(b + 16);
  BYTE* bytes[] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                   &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
  for (size_t i = 0; i < std::size(bytes); ++i) *bytes[i] = b[20 + i];
  std::memcpy(f.lfFaceName, b + 28, 32);
  if (scrambled) ScrambleBytes(f.lfFaceName, 32);
  f.lfFaceName[31] = 0;
  return f;
}

MarkupPoint PointAt(const uint8_t* b) { return {le::F64(b), le::F64(b + 8), le::F64(b + 16)}; }

// A fixed-width name field, zero-terminated within its width.
std::string FieldText(const uint8_t* b, size_t width, bool scrambled, size_t capacity) {
  uint8_t field[32] = {};
  std::memcpy(field, b, width);
  if (scrambled) ScrambleBytes(field, width);
  size_t length = 0;
  while (length < width && field[length] != 0) ++length;
  return FromFileText(std::string_view(reinterpret_cast<const char*>(field), length), capacity);
}

BlockCounts CountsAt(const uint8_t* b) {
  BlockCounts c;
  c.TextLength = le::I32(b);
  c.HasText = le::I32(b + 4) != 0;
  c.PointCount = le::I32(b + 8);
  c.HasPoints = le::I32(b + 12) != 0;
  c.DataSize = le::I32(b + 16);
  c.HasData = le::I32(b + 20) != 0;
  return c;
}

bool CountsValid(const BlockCounts& c) { return c.TextLength >= 0 && c.PointCount >= 0 && c.DataSize >= 0; }

// Stored bytes as a UTF-8 text: up to the first zero, cut to capacity - 1 (0: not cut).
std::string StoredText(std::vector<uint8_t>* bytes, bool scrambled, size_t capacity) {
  if (scrambled) ScrambleBytes(bytes->data(), bytes->size());
  const std::string_view stored(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return FromFileText(stored.substr(0, stored.find('\0')), capacity);
}

// The text block: `length` bytes, the text up to its first zero.
bool ReadText(RecordReader& in, uint64_t length, bool scrambled, CMarkupEntity* e) {
  if (!in.Has(length)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (!in.Bytes(bytes.data(), bytes.size())) return false;
  e->Text = StoredText(&bytes, scrambled, 0);
  return true;
}

// A block of `size` bytes stored from 28944 on behind a compressed size (0: stored as it is, which
// `*raw` tells when given).
bool ReadPackedBlock(RecordReader& in, uint64_t size, std::vector<uint8_t>* out, bool* raw = nullptr) {
  int32_t packed = 0;
  if (!in.Count(&packed)) return false;
  if (raw) *raw = packed == 0;
  if (packed == 0) {
    if (!in.Has(size)) return false;
    out->resize(size);
    return in.Bytes(out->data(), size);
  }
  if (!in.Has(uint64_t(packed))) return false;
  if (size > uint64_t(packed) * kInflateRatio || size > kLargestBlock) return in.Fail();
  std::vector<uint8_t> stored(static_cast<size_t>(packed));
  if (!in.Bytes(stored.data(), stored.size())) return false;
  out->resize(size);
  return InflateBlock(stored.data(), stored.size(), out->data(), out->size()) || in.Fail();
}

// The raw block of a 28944 file is followed by as many bytes as a trial compression of it exceeded
// its size by.
bool SkipRawBlockFiller(RecordReader& in, const std::vector<uint8_t>& raw, int32_t point_count) {
  const uint64_t outline = kStoredPointBytes * uint64_t(point_count);
  uLongf trial = static_cast<uLongf>(1.1 * static_cast<double>(outline));
  std::vector<uint8_t> scratch(trial);
  uLongf packed = trial;
  if (compress(scratch.data(), &packed, raw.data(), raw.size()) != Z_OK) packed = trial;
  return packed <= outline || in.Skip(packed - outline);
}

std::vector<MarkupPoint> PointsFrom(const std::vector<uint8_t>& bytes) {
  std::vector<MarkupPoint> points(bytes.size() / kStoredPointBytes);
  for (size_t i = 0; i < points.size(); ++i) points[i] = PointAt(bytes.data() + i * kStoredPointBytes);
  return points;
}

// The point block of a current-layout record: the outline and the holes.
bool ReadPointBlock(RecordReader& in, uint16_t v, int32_t point_count, CMarkupEntity* e) {
  uint64_t n = uint64_t(point_count);
  if (v >= kCompressedBlocks) {
    for (int32_t size : e->HoleSizes) n += uint64_t(size);
  } else {
    e->HoleSizes.clear();  // holes came later than these files
  }
  std::vector<uint8_t> bytes;
  if (v < kCompressedBlocks) {
    if (!in.Has(n * kStoredPointBytes)) return false;
    bytes.resize(n * kStoredPointBytes);
    if (!in.Bytes(bytes.data(), bytes.size())) return false;
  } else {
    bool raw = false;
    if (!ReadPackedBlock(in, n * kStoredPointBytes, &bytes, &raw)) return false;
    if (v == kCompressedBlocks && raw && !SkipRawBlockFiller(in, bytes, point_count)) return false;
  }
  e->Points = PointsFrom(bytes);
  return true;
}

bool ReadDataBlock(RecordReader& in, uint16_t v, int32_t size, CMarkupEntity* e) {
  if (v >= kCompressedBlocks) return ReadPackedBlock(in, uint64_t(size), &e->Data);
  if (!in.Has(uint64_t(size))) return false;
  e->Data.resize(static_cast<size_t>(size));
  return in.Bytes(e->Data.data(), e->Data.size());
}

bool ReadBlocks(RecordReader& in, uint16_t v, const BlockCounts& c, bool scrambled, CMarkupEntity* e) {
  if (c.TextLength != 0 && c.HasText && !ReadText(in, c.TextLength, scrambled, e)) return false;
  if (c.PointCount != 0 && c.HasPoints) {
    if (v >= kCurrentRecords) {
      if (!ReadPointBlock(in, v, c.PointCount, e)) return false;
    } else {
      std::vector<uint8_t> bytes;
      if (!in.Has(kStoredPointBytes * uint64_t(c.PointCount))) return false;
      bytes.resize(kStoredPointBytes * size_t(c.PointCount));
      if (!in.Bytes(bytes.data(), bytes.size())) return false;
      e->Points = PointsFrom(bytes);
    }
  }
  if (c.DataSize != 0 && c.HasData && !ReadDataBlock(in, v, c.DataSize, e)) return false;
  return true;
}

// Where the flags word comes from: bit 0x1 is the deleted mark, not the caption mark it is in memory.
void TakeStoredFlags(uint32_t stored, CMarkupEntity* e) {
  e->IsDeleted = (stored & bit::kDeleted) ? 1 : 0;
  e->Flags = static_cast<int32_t>(stored & ~bit::kDeleted);
}

bool ReadHandle(RecordReader& in, CMarkupEntity* e) {
  if (!in.I32(&e->Handle)) return false;
  ReserveMarkupHandle(e->Context, e->Handle);
  return true;
}

bool ReadOptionalFields(RecordReader& in, CMarkupEntity* e) {
  const uint32_t flags = static_cast<uint32_t>(e->Flags);
  const std::tuple<std::string*, uint32_t, size_t> leading[] = {
      {&e->Hyperlink, bit::kHyperlink, CMarkupEntity::kHyperlinkBytes},
      {&e->SymbolName, bit::kSymbolName, CMarkupEntity::kSymbolNameBytes},
      {&e->LibraryName, bit::kLibraryName, CMarkupEntity::kSymbolNameBytes},
      {&e->SymbolID, bit::kSymbolID, CMarkupEntity::kSymbolNameBytes},
      {&e->MetaData, bit::kMetaData, CMarkupEntity::kMetaDataBytes},
      {&e->EntityName, bit::kEntityName, CMarkupEntity::kEntityNameBytes}};
  for (const auto& [text, flag, capacity] : leading)
    if ((flags & flag) && !in.String(text, capacity)) return false;
  if ((flags & bit::kDimensionOffset) && !in.F64(&e->DimensionOffset)) return false;
  if ((flags & bit::kAreaTextOffset) && !in.Point(&e->AreaTextOffset)) return false;
  const std::tuple<std::string*, uint32_t, size_t> trailing[] = {
      {&e->StampText, bit::kStampText, CMarkupEntity::kStampTextBytes},
      {&e->SymbolLink, bit::kSymbolLink, CMarkupEntity::kSymbolLinkBytes},
      {&e->SymbolDescription, bit::kSymbolDescription, CMarkupEntity::kSymbolLinkBytes}};
  for (const auto& [text, flag, capacity] : trailing)
    if ((flags & flag) && !in.String(text, capacity)) return false;
  if (flags & bit::kCustomData) {
    std::string custom;
    if (!in.String(&custom, 0)) return false;
    e->CustomData = std::move(custom);
  }
  return true;
}

bool ReadStamp(RecordReader& in, SYSTEMTIME* time, std::string* by) {
  by->clear();
  if (!in.Time(time)) return false;
  return time->wYear == 0 || in.String(by, CMarkupEntity::kUserNameBytes);
}

bool ReadHoles(RecordReader& in, CMarkupEntity* e) {
  int32_t count = 0;
  if (!in.Count(&count) || !in.Has(4 * uint64_t(count))) return false;
  e->HoleSizes.assign(static_cast<size_t>(count), 0);
  for (int32_t& size : e->HoleSizes)
    if (!in.Count(&size)) return false;
  return true;
}

// Marker, on, layer, colour and rotation: five four-byte fields that stand together in every
// record from 20480 on, only at another place.
void TakeLookFields(const uint8_t* b, CMarkupEntity* e) {
  e->Marker = le::I32(b);
  e->On = le::I32(b + 4);
  e->Layer = static_cast<int16_t>(le::U16(b + 8));
  e->Color = le::U32(b + 12);
  e->Rotation = static_cast<int16_t>(le::U16(b + 16));
}

void TakeFixedBlock(const uint8_t* b, CMarkupEntity* e) {
  e->Version = le::U16(b);
  e->Type = static_cast<int16_t>(le::U16(b + 2));
  e->SubType = static_cast<int16_t>(le::U16(b + 4));
  e->Alternative = static_cast<int16_t>(le::U16(b + 6));
  TakeLookFields(b + 8, e);
  e->Width = le::F64(b + 32);
  e->Font = FontAt(b + 40, true);
  e->Corner1 = PointAt(b + 104);
  e->Corner2 = PointAt(b + 128);
}

bool ReadCurrentRecord(RecordReader& in, uint16_t v, CMarkupEntity* e) {
  uint8_t b[176];
  if (!in.Bytes(b, sizeof b)) return false;
  const BlockCounts counts = CountsAt(b + 152);
  if (!CountsValid(counts)) return in.Fail();
  TakeFixedBlock(b, e);
  uint32_t stored = 0;
  if (!in.String(&e->Layout, CMarkupEntity::kLayoutBytes) || !in.String(&e->View, CMarkupEntity::kViewBytes) ||
      !ReadHandle(in, e) || !in.I32(&e->Associated) || !in.U32(&stored))
    return false;
  TakeStoredFlags(stored, e);
  if (!ReadOptionalFields(in, e) || !ReadStamp(in, &e->Created, &e->CreatedBy) ||
      !ReadStamp(in, &e->Modified, &e->ModifiedBy) || !ReadStamp(in, &e->Deleted, &e->DeletedBy))
    return false;
  if ((stored & bit::kHatchStyle) && !in.I32(&e->HatchStyle)) return false;
  if ((stored & bit::kLineStyle) && !in.I32(&e->LineStyle)) return false;
  if ((stored & bit::kHoles) && !ReadHoles(in, e)) return false;
  return in.I32(&e->Revision) && ReadBlocks(in, v, counts, true, e);
}

// 224-byte records (20480 to 28671): the middle part moved at 24576.
bool ReadWideRecord(RecordReader& in, uint16_t v, CMarkupEntity* e) {
  uint8_t b[224];
  if (!in.Bytes(b, sizeof b)) return false;
  const BlockCounts counts = CountsAt(b + 200);
  if (!CountsValid(counts)) return in.Fail();
  const bool scrambled = v >= kScrambledRecords;
  e->View = FieldText(b, 25, scrambled, CMarkupEntity::kViewBytes);
  e->Layout = FieldText(b + 25, 25, scrambled, CMarkupEntity::kLayoutBytes);
  e->Type = static_cast<int16_t>(le::U16(b + 52));
  if (v >= kTypedRecords) {
    e->SubType = static_cast<int16_t>(le::U16(b + 54));
    e->Alternative = static_cast<int16_t>(le::U16(b + 56));
    TakeLookFields(b + 60, e);
  } else {
    e->Alternative = static_cast<int16_t>(le::U16(b + 54));
    TakeLookFields(b + 56, e);
  }
  e->Width = le::F64(b + 80);
  e->Font = FontAt(b + 88, scrambled);
  e->Corner1 = PointAt(b + 152);
  e->Corner2 = PointAt(b + 176);
  if (v >= kScrambledRecords) {
    int32_t link = 0;
    if (!ReadHandle(in, e) || !in.Count(&link)) return false;
    if (link >= 1 && link <= static_cast<int32_t>(CMarkupEntity::kHyperlinkBytes)) {
      std::vector<uint8_t> bytes(static_cast<size_t>(link));
      if (!in.Bytes(bytes.data(), bytes.size())) return false;
      e->Hyperlink = StoredText(&bytes, true, CMarkupEntity::kHyperlinkBytes);
    } else if (!in.Skip(uint64_t(link))) {  // an overlong link is passed over, so the reader stays in step
      return false;
    }
  }
  if (v >= kLinkedRecords) {
    uint32_t stored = 0;
    if (!in.I32(&e->Associated) || !in.U32(&stored)) return false;
    TakeStoredFlags(stored, e);
  }
  if (v >= kStampedRecords && !in.Time(&e->Created)) return false;
  return ReadBlocks(in, v, counts, scrambled, e);
}

// Records before 20480 (160 bytes, 152 before 12944): whole-number coordinates, old type codes.
struct OldRecord {
  int16_t Code = 0;
  int32_t SecondBox[4] = {}, Box[4] = {};
};

bool ReadOldRecord(RecordReader& in, uint16_t v, const CMarkupManager* document, CMarkupEntity* e, OldRecord* old) {
  uint8_t b[160] = {};
  const size_t size = v < kSizedDataRecords ? 152 : 160;
  if (!in.Bytes(b, size)) return false;
  const int32_t n = le::I32(b + 136), text = le::I32(b + 144), data = size == 160 ? le::I32(b + 152) : 0;
  if (n < 0 || text < 0 || data < 0) return in.Fail();
  old->Code = static_cast<int16_t>(le::U16(b));
  e->Version = v;
  e->On = 1;
  e->Type = old->Code;
  e->Alternative = static_cast<int16_t>(le::U16(b + 4));
  e->Color = le::U32(b + 8);
  e->Layer = static_cast<int16_t>(le::U16(b + 12));
  e->Marker = le::I32(b + 16) != 0 ? 1 : 0;
  e->Width = le::I32(b + 20);
  e->Font = FontAt(b + 24, false);
  if (e->Font.lfHeight >= 0) e->Font.lfHeight = -e->Font.lfHeight;
  e->Font.lfWidth = 0;
  for (int i = 0; i < 4; ++i) old->SecondBox[i] = le::I32(b + 88 + 4 * i), old->Box[i] = le::I32(b + 104 + 4 * i);
  e->Corner1 = {double(old->Box[0]), double(old->Box[1]), 0.0};
  e->Corner2 = {double(old->Box[2]), double(old->Box[3]), 0.0};
  const int32_t view = le::I32(b + 84);
  if (document) {
    e->Layout = document->LayoutName;
    e->View = view == 0 ? document->ViewName : std::to_string(int64_t(view) + 1);
  }
  if (n != 0) {
    const uint64_t bytes = 8 * (uint64_t(n) + 4);
    if (!in.Has(bytes)) return false;
    std::vector<uint8_t> pairs(bytes);
    if (!in.Bytes(pairs.data(), pairs.size())) return false;
    e->Points.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) e->Points[i] = {double(le::I32(&pairs[8 * i])), double(le::I32(&pairs[8 * i + 4])), 0.0};
  }
  if (text != 0 && !ReadText(in, uint64_t(text) + 4, false, e)) return false;
  if (data != 0) {
    if (!in.Has(uint64_t(data))) return false;
    e->Data.resize(size_t(data));
    if (!in.Bytes(e->Data.data(), e->Data.size())) return false;
  }
  return true;
}

// A font escapement (tenths of a degree, counter-clockwise) as the element's clockwise Rotation.
void EscapementToRotation(CMarkupEntity* e) {
  if (e->Font.lfEscapement == 0) return;
  int32_t rotation = (360 - e->Font.lfEscapement / 10) % 360;
  if (rotation < 0) rotation += 360;
  e->Rotation = static_cast<int16_t>(rotation);
  e->Font.lfEscapement = 0;
}

void TakeSecondBox(const OldRecord& old, CMarkupEntity* e) {
  e->Corner1 = {double(old.SecondBox[0]), double(old.SecondBox[1]), 0.0};
  e->Corner2 = {double(old.SecondBox[2]), double(old.SecondBox[3]), 0.0};
}

// The fixes of records before 20480; the element's Type still holds the old code, which may change.
void FixOldRecord(const OldRecord& old, CMarkupEntity* e) {
  switch (old.Code) {
    case 4: case 5: case 6: case 7: case 14: case 15:
      if (e->Font.lfEscapement != 0) {
        EscapementToRotation(e);
        TakeSecondBox(old, e);
      }
      break;
    case 8:
      if (e->Alternative > 3) {
        e->Type = 16;
        e->Alternative = static_cast<int16_t>(e->Alternative - 4);
        EscapementToRotation(e);
      }
      break;
    case 10:
      e->Points.assign(1, MarkupPoint{double(old.Box[0]), double(old.Box[1]), 0.0});
      TakeSecondBox(old, e);
      break;
    case 11:
      EscapementToRotation(e);
      break;
    default:
      break;
  }
}

// Old type codes 1 to 16 as (Type, SubType); other codes stay as read.
void MapOldTypeCode(CMarkupEntity* e) {
  static constexpr int16_t kTypes[16] = {2, 2, 2, 3, 3, 3, 3, 4, 2, 100, 5, 5, 6, 7, 7, 4};
  static constexpr int16_t kSubTypes[16] = {0, 1, 2, 0, 1, 2, 3, 0, 3, 0, 0, 2, 0, 0, 1, 1};
  const int16_t code = e->Type;
  if (code < 1 || code > 16) return;
  e->Type = kTypes[code - 1];
  e->SubType = kSubTypes[code - 1];
  if (code == 11 && e->Alternative >= 1 && e->Alternative <= 3) e->Alternative = static_cast<int16_t>(e->Alternative + 3);
}

bool ReadLegacyRecord(RecordReader& in, uint16_t v, const CMarkupManager* document, CMarkupEntity* e) {
  e->Created = e->Modified = e->Deleted = SYSTEMTIME{};
  e->CreatedBy.clear();
  if (e->Owner) e->Created = e->Owner->Time;
  e->Revision = 1;
  if (v >= kWideRecords) {
    if (!ReadWideRecord(in, v, e)) return false;
  } else {
    OldRecord old;
    if (!ReadOldRecord(in, v, document, e, &old)) return false;
    FixOldRecord(old, e);
  }
  if (v < kTypedRecords) MapOldTypeCode(e);
  if (e->Is(markup_type::kPolyline, markup_subtype::kSketch)) e->Alternative = 0;
  return true;
}

// Brings the coordinates from the file's geometry to the document's. Holes are mapped with the
// outline, so that they stay inside it.
void FitToDocument(MarkupFileHeader& header, const CMarkupManager& document, const MarkupRecordTarget& target,
                   CMarkupEntity* e) {
  const double s = target.Scale;
  if (s == 0.0) return;
  if (header.Scale == 0.0) header.Scale = 1.0;
  if (s == header.Scale && target.OrigoX == header.OrigoX && target.OrigoY == header.OrigoY) return;
  const MarkupFileFit fit{header.Version, header.Scale, header.OrigoX, header.OrigoY, double(header.PageHeight)};
  auto map = [&](const MarkupPoint& p) {
    return CMarkupEntity::MapFromFileGeometry(document, fit, s, target.OrigoX, target.OrigoY, p);
  };
  e->Corner1 = map(e->Corner1);
  e->Corner2 = map(e->Corner2);
  for (MarkupPoint& p : e->Points) p = map(p);
  const double factor = s / header.Scale;
  e->Width *= factor;
  e->DimensionOffset *= factor;
  e->Font.lfHeight = TruncToInt(e->Font.lfHeight / header.Scale * s);
}

}  // namespace

int ReadMarkupElement(CMarkupFileTransport& stream, MarkupFileHeader& header, const CMarkupManager* document,
                      const MarkupRecordTarget& target, CMarkupEntity* element) {
  RecordReader in(stream);
  element->IsNew = 0;
  const uint16_t v = header.Version;
  bool read = false;
  try {
    read = v >= kCurrentRecords ? ReadCurrentRecord(in, v, element) : ReadLegacyRecord(in, v, document, element);
  } catch (const std::bad_alloc&) {
    read = in.Fail();
  }
  if (!read) return in.Fail();
  MarkupRecordTarget fit = target;
  if (v >= kCurrentRecords && document && document->FilterName == "KvFilterDWF" && header.Scale == 1.0) fit.Scale = 1.0;
  if (document) FitToDocument(header, *document, fit, element);
  return 1;
}

}  // namespace lumen::control
