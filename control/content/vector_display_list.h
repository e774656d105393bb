// The display-list records of vector blocks (type 257 with 32-bit integer coordinates, type 263 with
// doubles): their codes, the size rule a reader steps by, a reader that walks one chunk and refuses
// records that cannot be right, and the software dash pattern the renderer draws lines with. The
// renderer, the text operations, snapping and entity lookup all walk the chunks through this reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "control/content/content_chunks.h"
#include "gdi/gdi.h"
#include "kernel/little_endian.h"

namespace lumen::control {

// Record codes.
namespace vector_code {
inline constexpr uint32_t kLine = 1;
inline constexpr uint32_t kRectangle = 2;
inline constexpr uint32_t kArc = 3;
inline constexpr uint32_t kPolygon = 4;
inline constexpr uint32_t kPolyline = 5;
inline constexpr uint32_t kPolyPolygon = 6;
inline constexpr uint32_t kPolyPolyline = 7;
inline constexpr uint32_t kEllipse = 8;
inline constexpr uint32_t kCircle = 9;
inline constexpr uint32_t kPoint = 10;
inline constexpr uint32_t kSkipped11 = 11;
inline constexpr uint32_t kSkipped12 = 12;
inline constexpr uint32_t kClipPolygon = 13;
inline constexpr uint32_t kClipIntersect = 14;
inline constexpr uint32_t kClipReset = 15;
inline constexpr uint32_t kFilledRectangle = 16;
inline constexpr uint32_t kFilledEllipse = 17;
inline constexpr uint32_t kFilledCircle = 18;
inline constexpr uint32_t kSearchText = 19;
inline constexpr uint32_t kImage = 20;
inline constexpr uint32_t kTransparentImage = 21;
inline constexpr uint32_t kPenColor = 64;
inline constexpr uint32_t kFillColor = 65;
inline constexpr uint32_t kPenWidth = 66;
inline constexpr uint32_t kPenStyle = 67;
inline constexpr uint32_t kLayer = 68;
inline constexpr uint32_t kPenNumber = 69;
inline constexpr uint32_t kPenBackground = 70;
inline constexpr uint32_t kFillBackground = 71;
inline constexpr uint32_t kSkipped72 = 72;
inline constexpr uint32_t kSkipped73 = 73;
inline constexpr uint32_t kSkipped74 = 74;
inline constexpr uint32_t kLineWeight = 75;
inline constexpr uint32_t kSkipped76 = 76;
inline constexpr uint32_t kDashPattern = 77;
inline constexpr uint32_t kPatternBitmap = 78;
inline constexpr uint32_t kFillStyle = 79;
inline constexpr uint32_t kEntityMark = 80;
inline constexpr uint32_t kEntityMark3 = 81;
}  // namespace vector_code

// Offset of a search text's characters in its record.
inline constexpr size_t kSearchTextOffset = 36;
// Most lengths a dash pattern keeps; longer patterns are cut there.
inline constexpr int32_t kMaxDashLengths = 32;
// Pattern-bitmap slots of one drawing pass.
inline constexpr int32_t kPatternSlots = 8;

// Whether a code means anything in a block of this kind (`precise`: type 263). A drawing pass stops
// at any other code; the text operations step over it by its length.
bool IsDefinedVectorCode(uint32_t code, bool precise);
// Bytes every record of this code holds before its counted data (points, lengths, bitmap bits, a
// DIB, a text); 8 for a code without fixed fields and for undefined codes.
int32_t VectorRecordFixedSize(uint32_t code, bool precise);
// The size rule: 8 for the attribute codes (and 66 in type 257), 12 for 73, else the length field.
int64_t VectorRecordSize(uint32_t code, int32_t value, bool precise);

// One record as the reader meets it.
struct VectorRecord {
  uint32_t Code = 0;
  int32_t Value = 0;              // the field at +4: the length, or an attribute's value
  const uint8_t* Data = nullptr;  // the record's first byte
  size_t Size = 0;                // bytes the record spans by the size rule; all of them lie in the chunk
};

// Walks one chunk by the size rule: the count of bytes left drops by each record's size and the
// position moves by that size rounded down to a multiple of 4; the chunk ends when the count reaches
// 0 or less. A record whose size is below its fixed part (zero and negative lengths included) or
// that runs past the end of the chunk ends the walk as well, so that a damaged list can neither stall
// the walk nor make it read outside the chunk.
class VectorRecordReader {
 public:
  VectorRecordReader(const uint8_t* data, size_t size, bool precise)
      : data_(data), size_(size), left_(static_cast<int64_t>(size)), precise_(precise) {}
  VectorRecordReader(const ContentChunk& chunk, bool precise) : VectorRecordReader(chunk.data(), chunk.size(), precise) {}

  // The next record; false at the end of the chunk or at a record that ends it.
  bool Next(VectorRecord* record);

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  int64_t left_;
  bool precise_;
};

// The characters of a search-text record (code 19): from +36 to its zero byte, or to the end of the
// record when it holds none. ANSI code page.
std::string_view VectorSearchText(const VectorRecord& record);

// The point count of a point-list record (codes 4, 5, 13 and 14) when its points fit in the record,
// else -1.
int32_t VectorPointCount(const VectorRecord& record, bool precise);
// For poly-polygons and poly-polylines (codes 6 and 7): the total point count and the part count when
// the part counts and the points fit in the record, no part count is negative and the parts do not
// ask for more points than the record holds; false otherwise.
bool VectorPolyCounts(const VectorRecord& record, bool precise, int32_t* total, int32_t* parts);

// The software dash pattern of a vector block: lines are walked pixel by pixel and drawn as dashes
// and gaps of the pattern's lengths in device pixels, the phase carried from one segment of a
// polyline to the next, and on into a line that begins where the last one the pattern drew ended (a
// line given as many short pieces is dashed as one line). A length of 0 pixels ends where it begins;
// a pattern of nothing but such lengths keeps its first dash for the whole line. Lengths and count
// stay in the block between passes; the on flag is cleared at the start of every pass. Segments far
// longer than the visible area skip the part that cannot show, keeping the phase the walk would have
// had.
class CDashPen {
 public:
  void MoveTo(HDC dc, int x, int y);
  void LineTo(HDC dc, int x, int y);
  // Goes on with the phase where the last line ended when the polyline begins there.
  void Polyline(HDC dc, const POINT* points, int count);
  void StepTo(HDC dc, int x, int y);
  // The next polyline begins the pattern afresh, wherever it starts.
  void Break() { Drawn = 0; }

  int32_t On = 0;
  int32_t Lengths[kMaxDashLengths] = {};
  int32_t Count = 0;
  int32_t Index = 0;
  int32_t Remaining = 0;
  POINT Current{0, 0};
  // Whether the pattern has drawn a line since it was set or broken, ending at Current.
  int32_t Drawn = 0;

 private:
  // Moves the phase on by up to `steps` pixels without drawing: all of them, or, with
  // `to_first_switch`, only up to the first switch between dash and gap, which is left to the caller
  // (remaining 0). The step (counted from 1) of the last switch on the way, or 0 when there was none.
  int64_t Advance(int64_t steps, bool to_first_switch = false);
  // On to the next length, and past every length of 0 pixels after it, calling `switched` after each
  // move; a pattern of none but such lengths is left with no end (remaining -1).
  template <class Switched>
  void NextLength(Switched switched);
};

}  // namespace lumen::control
