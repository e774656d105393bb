/*
 * Turns one element into the bytes of the current record layout. BuildRecord gathers them in a
 * RecordBuffer: the fixed block, then strings, the flags word, optional fields and stamps, and
 * last the text, point and payload blocks. Nothing in a record is tagged, so a reader finds its
 * way by the counts in the fixed block and the bits of the flags word, and the order of the writes
 * is the format. Building also changes the element: its Flags gain presence bits, and a pending
 * modification mark turns into a higher Revision.
 */
#include "control/markup/markup_element_record.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "control/core/crc32.h"
#include "control/core/markup_handles.h"
#include "control/core/text_limits.h"
#include "control/markup/markup_context.h"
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

// The six counts that close the block start at 152 and take 4 bytes apiece, which ends it at 176.
// Bytes that no Put call reaches, such as 18 and 19, stay 0 because BuildRecord clears the block
// first.
constexpr size_t kFixedBytes = 176;

// --- Writing ---

void PutPoint(uint8_t* b, const MarkupPoint& p) {
  le::PutF64(b, p.x);
  le::PutF64(b + 8, p.y);
  le::PutF64(b + 16, p.z);
}

void PutFont(uint8_t* b, const LOGFONT& f) {
  const LONG words[] = {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight};
  for (size_t i = 0; i < std::size(words); ++i) le::PutU32(b + 4 * i, static_cast<uint32_t>(words[i]));
  const BYTE bytes[] = {f.lfItalic,       f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                        f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
  std::memcpy(b + 20, bytes, sizeof bytes);
  std::memcpy(b + 28, f.lfFaceName, 32);
  // Goes in before the scrambling, so the terminator is scrambled along with the name; a name that
  // fills all 32 bytes loses its last one.
  b[28 + 31] = 0;
  ScrambleBytes(b + 28, 32);
}

uint32_t PresenceBits(const CMarkupEntity& e) {
  uint32_t bits = 0;
  const std::pair<const std::string*, uint32_t> strings[] = {
      {&e.Hyperlink, bit::kHyperlink},   {&e.SymbolName, bit::kSymbolName}, {&e.LibraryName, bit::kLibraryName},
      {&e.SymbolID, bit::kSymbolID},     {&e.MetaData, bit::kMetaData},     {&e.EntityName, bit::kEntityName},
      {&e.StampText, bit::kStampText},   {&e.SymbolLink, bit::kSymbolLink},
      {&e.SymbolDescription, bit::kSymbolDescription}};
  for (const auto& [text, flag] : strings)
    if (!text->empty()) bits |= flag;
  if (e.CustomData) bits |= bit::kCustomData;
  if (e.DimensionOffset != 0.0) bits |= bit::kDimensionOffset;
  if (e.AreaTextOffset.x != 0.0 || e.AreaTextOffset.y != 0.0 || e.AreaTextOffset.z != 0.0) bits |= bit::kAreaTextOffset;
  // A cleared bit stands for the default, so a hatch style of 3 is left out of the record while a
  // style of 0 is stored.
  if (e.HatchStyle != 3) bits |= bit::kHatchStyle;
  if (e.LineStyle != 0) bits |= bit::kLineStyle;
  if (!e.HoleSizes.empty()) bits |= bit::kHoles;
  return bits;
}

void PutFixedBlock(uint8_t* b, const CMarkupEntity& e, int32_t text_length, int32_t point_count) {
  le::PutU16(b, CMarkupEntity::kCurrentVersion);
  le::PutU16(b + 2, static_cast<uint16_t>(e.Type));
  le::PutU16(b + 4, static_cast<uint16_t>(e.SubType));
  le::PutU16(b + 6, static_cast<uint16_t>(e.Alternative));
  le::PutU32(b + 8, static_cast<uint32_t>(e.Marker));
  le::PutU32(b + 12, static_cast<uint32_t>(e.On));
  le::PutU16(b + 16, static_cast<uint16_t>(e.Layer));
  le::PutU32(b + 20, e.Color);
  le::PutU16(b + 24, static_cast<uint16_t>(e.Rotation));
  le::PutF64(b + 32, e.Width);
  PutFont(b + 40, e.Font);
  PutPoint(b + 104, e.Corner1);
  PutPoint(b + 128, e.Corner2);
  const int32_t data_size = e.DataSize();
  // Pairs of a length and a yes-or-no word for text, points and payload: a text of 2 file bytes
  // gives 3 and 1, its terminator counted, and no text gives 0 and 0.
  const int32_t counts[] = {text_length, text_length != 0, point_count, point_count != 0, data_size, data_size != 0};
  for (size_t i = 0; i < std::size(counts); ++i) le::PutU32(b + 152 + 4 * i, static_cast<uint32_t>(counts[i]));
}

// A block stored compressed when zlib makes it smaller than it is, else as it is after a size of 0.
bool PutPackedBlock(RecordBuffer& out, const uint8_t* bytes, size_t size) {
  // The limit equals the largest int32_t, so a packed size, used only when it is below size, fits
  // the signed word in front of the block.
  if (size > UINT32_MAX / 2) return false;
  std::vector<uint8_t> packed;
  size_t packed_size = static_cast<size_t>(1.1 * static_cast<double>(size));
  try {
    packed.resize(packed_size);
  } catch (const std::bad_alloc&) {
    // Running out of memory for the packed copy does not fail the block: a packed size of 0 skips
    // zlib and leads to the raw branch.
    packed_size = 0;
  }
  if (packed_size > 0) packed_size = DeflateBlock(bytes, size, packed.data(), packed_size);
  if (packed_size > 0 && packed_size < size) {
    out.I32(static_cast<int32_t>(packed_size));
    out.Write(packed.data(), static_cast<uint32_t>(packed_size));
  } else {
    out.I32(0);
    out.Write(bytes, static_cast<uint32_t>(size));
  }
  return true;
}

std::vector<uint8_t> PointBytes(const std::vector<MarkupPoint>& points) {
  std::vector<uint8_t> bytes(points.size() * kStoredPointBytes);
  for (size_t i = 0; i < points.size(); ++i) PutPoint(bytes.data() + i * kStoredPointBytes, points[i]);
  return bytes;
}

void PutStamp(RecordBuffer& out, const SYSTEMTIME& time, const std::string& by) {
  out.Time(time);
  // A year of 0 means the stamp is not set. Only its 16 bytes go out then, so a reader must look
  // at the year before it expects a name.
  if (time.wYear != 0) out.String(by);
}

// The order here is not that of the bits: MetaData (0x80) goes before EntityName (0x40). Hatch
// style, line style and holes have bits in the same word, but BuildRecord writes them after the
// stamps.
void PutOptionalFields(RecordBuffer& out, const CMarkupEntity& e, uint32_t flags) {
  const std::pair<const std::string*, uint32_t> leading[] = {
      {&e.Hyperlink, bit::kHyperlink}, {&e.SymbolName, bit::kSymbolName}, {&e.LibraryName, bit::kLibraryName},
      {&e.SymbolID, bit::kSymbolID},   {&e.MetaData, bit::kMetaData},     {&e.EntityName, bit::kEntityName}};
  for (const auto& [text, flag] : leading)
    if (flags & flag) out.String(*text);
  if (flags & bit::kDimensionOffset) out.F64(e.DimensionOffset);
  if (flags & bit::kAreaTextOffset) out.Point(e.AreaTextOffset);
  const std::pair<const std::string*, uint32_t> trailing[] = {{&e.StampText, bit::kStampText},
                                                             {&e.SymbolLink, bit::kSymbolLink},
                                                             {&e.SymbolDescription, bit::kSymbolDescription}};
  for (const auto& [text, flag] : trailing)
    if (flags & flag) out.String(*text);
  // The bit can be left from an earlier save although the text has since been dropped; an empty
  // string then keeps the record in step with its flags.
  if (flags & bit::kCustomData) out.String(e.CustomData ? *e.CustomData : std::string());
}

bool BuildRecord(CMarkupEntity& e, RecordBuffer& out) {
  const std::string text = ToFileText(e.Text);
  const int32_t text_length = text.empty() ? 0 : static_cast<int32_t>(text.size() + 1);
  // Counts the outline alone. With 10 points and one hole of 4 this is 6, while the point block
  // below holds all 10 points, 240 bytes before packing, so the hole sizes are needed to know its
  // length.
  const int32_t point_count = e.PointCount();
  uint8_t fixed[kFixedBytes] = {};
  PutFixedBlock(fixed, e, text_length, point_count);
  out.Write(fixed, sizeof fixed);
  out.String(e.Layout);
  out.String(e.View);
  out.I32(e.Handle);
  out.I32(e.Associated);
  e.Flags = static_cast<int32_t>(static_cast<uint32_t>(e.Flags) | PresenceBits(e));
  // Bit 0x1 of the element's own Flags is its caption mark, which files do not carry.
  const uint32_t flags = (static_cast<uint32_t>(e.Flags) & ~bit::kDeleted) | (e.IsDeleted ? bit::kDeleted : 0);
  out.U32(flags);
  PutOptionalFields(out, e, flags);
  PutStamp(out, e.Created, e.CreatedBy);
  PutStamp(out, e.Modified, e.ModifiedBy);
  // Must come before Revision is written below, so that the record carries the raised number.
  // Clearing the mark makes the next save of an unchanged element keep it: 2 becomes 3 once, then
  // stays 3.
  if (e.ModifiedMark && !e.IsNew) {
    ++e.Revision;
    e.ModifiedMark = 0;
  }
  PutStamp(out, e.Deleted, e.DeletedBy);
  if (flags & bit::kHatchStyle) out.I32(e.HatchStyle);
  if (flags & bit::kLineStyle) out.I32(e.LineStyle);
  if (flags & bit::kHoles) {
    out.I32(e.HoleCount());
    for (int32_t size : e.HoleSizes) out.I32(size);
  }
  out.I32(e.Revision);
  if (text_length != 0) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    ScrambleBytes(bytes.data(), bytes.size());
    out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  if (point_count != 0) {
    const std::vector<uint8_t> points = PointBytes(e.Points);
    if (!PutPackedBlock(out, points.data(), points.size())) return false;
  }
  if (!e.Data.empty() && !PutPackedBlock(out, e.Data.data(), e.Data.size())) return false;
  return true;
}

}  // namespace

bool AppendMarkupElement(CMarkupEntity& element, RecordBuffer* out) {
  const size_t start = out->bytes.size();
  bool built = false;
  try {
    built = BuildRecord(element, *out);
  } catch (const std::bad_alloc&) {
    built = false;
  }
  // The buffer may already hold earlier records, so it is cut back to where this one began and not
  // emptied.
  if (!built) out->bytes.resize(start);
  return built;
}

// An error already recorded in the context is kept, so the first failure is the one reported.
int WriteMarkupElement(CMarkupFileTransport& stream, CMarkupEntity& element) {
  RecordBuffer out;
  if (!AppendMarkupElement(element, &out)) {
    // Nothing of the record has gone out: the save fails whole instead of leaving half a record.
    if (CMarkupContext* context = stream.Context(); context && !context->LastError)
      context->LastError = kMarkupWriteFailed;
    return 0;
  }
  return stream.Write(out.bytes.data(), static_cast<uint32_t>(out.bytes.size()));
}

}  // namespace lumen::control
