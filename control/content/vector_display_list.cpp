// The record reader of vector display lists, the text operations of vector blocks, and the software
// dash pattern.
#include "control/content/vector_display_list.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "control/content/vector_block.h"
#include "control/core/text_match.h"
#include "kernel/code_pages.h"

namespace lumen::control {

using namespace vector_code;

bool IsDefinedVectorCode(uint32_t code, bool precise) {
  if (code >= kLine && code <= kTransparentImage) return true;
  if (code >= kPenColor && code <= kEntityMark3) return !(precise && (code == kPatternBitmap || code == kFillStyle));
  return false;
}

int32_t VectorRecordFixedSize(uint32_t code, bool precise) {
  switch (code) {
    case kLine:
    case kRectangle:
    case kFilledRectangle: return precise ? 40 : 24;
    case kArc: return precise ? 64 : 36;
    case kPolygon:
    case kPolyline:
    case kClipPolygon:
    case kClipIntersect: return 12;
    case kPolyPolygon:
    case kPolyPolyline: return 16;
    case kEllipse:
    case kFilledEllipse: return precise ? 48 : 28;
    case kCircle:
    case kFilledCircle: return precise ? 32 : 20;
    case kPoint: return precise ? 24 : 16;
    case kSearchText: return static_cast<int32_t>(kSearchTextOffset);
    case kImage: return precise ? 44 : 28;
    case kTransparentImage: return precise ? 48 : 32;
    case kPenWidth: return precise ? 16 : 8;
    case kSkipped73: return 12;
    case kDashPattern: return 12;
    case kPatternBitmap: return precise ? 8 : 24;
    case kFillStyle: return precise ? 8 : 16;
    case kEntityMark: return 16;
    case kEntityMark3: return 20;
    default: return 8;
  }
}

int64_t VectorRecordSize(uint32_t code, int32_t value, bool precise) {
  if (code == kSkipped73) return 12;
  if (code == kPenWidth) return precise ? value : 8;
  if (code >= kPenColor && code <= kSkipped76) return 8;
  return value;
}

bool VectorRecordReader::Next(VectorRecord* record) {
  if (left_ <= 0 || position_ >= size_ || size_ - position_ < 8) return false;
  const uint8_t* p = data_ + position_;
  const uint32_t code = little_endian::U32(p);
  const int32_t value = little_endian::I32(p + 4);
  const int64_t size = VectorRecordSize(code, value, precise_);
  if (size < VectorRecordFixedSize(code, precise_) || static_cast<uint64_t>(size) > size_ - position_) return false;
  record->Code = code;
  record->Value = value;
  record->Data = p;
  record->Size = static_cast<size_t>(size);
  left_ -= size;
  position_ += static_cast<size_t>(size) & ~size_t{3};
  return true;
}

std::string_view VectorSearchText(const VectorRecord& record) {
  if (record.Size <= kSearchTextOffset) return {};
  const char* text = reinterpret_cast<const char*>(record.Data + kSearchTextOffset);
  return std::string_view(text, strnlen(text, record.Size - kSearchTextOffset));
}

int32_t VectorPointCount(const VectorRecord& record, bool precise) {
  const int32_t count = little_endian::I32(record.Data + 8);
  const uint64_t point_size = precise ? 16 : 8;
  if (count < 0 || 12 + uint64_t(count) * point_size > record.Size) return -1;
  return count;
}

bool VectorPolyCounts(const VectorRecord& record, bool precise, int32_t* total, int32_t* parts) {
  const int32_t points = little_endian::I32(record.Data + 8);
  const int32_t part_count = little_endian::I32(record.Data + 12);
  const uint64_t point_size = precise ? 16 : 8;
  if (points < 0 || part_count < 0) return false;
  if (16 + uint64_t(part_count) * 4 + uint64_t(points) * point_size > record.Size) return false;
  uint64_t asked = 0;
  for (int32_t i = 0; i < part_count; ++i) {
    const int32_t n = little_endian::I32(record.Data + 16 + size_t(i) * 4);
    if (n < 0) return false;
    asked += uint64_t(n);
  }
  if (asked > uint64_t(points)) return false;
  *total = points;
  *parts = part_count;
  return true;
}

// --- Text operations of the block ---

void CVectorBlock::NoteTexts(const ContentChunk& chunk) {
  if (TextFlag) return;
  VectorRecordReader reader(chunk, BlockType == kPreciseVectorBlockType);
  VectorRecord record;
  while (reader.Next(&record)) {
    if (record.Code == kSearchText) {
      TextFlag = 1;
      return;
    }
  }
}

namespace {

// Hands each search text record of the chunks to `fn`, in order, until it answers false; false then.
template <class Fn>
bool EachSearchText(const ContentChunkList& chunks, bool precise, Fn&& fn) {
  for (const ContentChunk& chunk : chunks) {
    VectorRecordReader reader(chunk, precise);
    VectorRecord record;
    while (reader.Next(&record)) {
      if (record.Code == kSearchText && !fn(record)) return false;
    }
  }
  return true;
}

}  // namespace

int CVectorBlock::ExtractText(std::string* text) const {
  if (chunks_.empty() || !TextFlag) return 1;
  EachSearchText(chunks_, BlockType == kPreciseVectorBlockType, [&](const VectorRecord& record) {
    text->append(MultiByteToUtf8(CP_ACP, VectorSearchText(record)));
    text->append("\r\n");
    return true;
  });
  return 0;
}

HRESULT CVectorBlock::FindText(std::string_view pattern, bool match_case, bool whole_words, int32_t* x1, int32_t* y1,
                               int32_t* x2, int32_t* y2) const {
  if (chunks_.empty() || !TextFlag) return 1;
  const bool searched = EachSearchText(chunks_, BlockType == kPreciseVectorBlockType, [&](const VectorRecord& record) {
    if (!MatchText(pattern, match_case, whole_words, MultiByteToUtf8(CP_ACP, VectorSearchText(record)))) return true;
    if (x1) *x1 = little_endian::I32(record.Data + 8);
    if (y1) *y1 = little_endian::I32(record.Data + 12);
    if (x2) *x2 = little_endian::I32(record.Data + 16);
    if (y2) *y2 = little_endian::I32(record.Data + 20);
    return false;
  });
  return searched ? E_FAIL : S_OK;
}

// --- Dash pattern ---

namespace {

// Segments of more pixels than this skip the part outside the clip box instead of walking it.
constexpr int64_t kDirectWalkSteps = 4096;

int Sign(int64_t v) { return (v > 0) - (v < 0); }

// The pixels of a segment, one step along its major axis at a time: after k steps the minor
// coordinate has moved floor(k * minor / steps) times, as the error term of the walk decides.
struct PixelWalk {
  bool y_major;
  int64_t steps, minor_delta, major0, minor0;
  int major_sign, minor_sign;

  PixelWalk(POINT start, int x, int y) {
    const int64_t dx = int64_t(x) - start.x;
    const int64_t dy = int64_t(y) - start.y;
    y_major = std::llabs(dy) > std::llabs(dx);
    steps = y_major ? std::llabs(dy) : std::llabs(dx);
    minor_delta = y_major ? std::llabs(dx) : std::llabs(dy);
    major_sign = Sign(y_major ? dy : dx);
    minor_sign = Sign(y_major ? dx : dy);
    major0 = y_major ? start.y : start.x;
    minor0 = y_major ? start.x : start.y;
  }
  int64_t MinorAt(int64_t k) const { return minor0 + minor_sign * (steps ? k * minor_delta / steps : 0); }
  POINT At(int64_t k) const {
    const int64_t major = major0 + major_sign * k;
    const int64_t minor = MinorAt(k);
    return y_major ? POINT{static_cast<LONG>(minor), static_cast<LONG>(major)}
                   : POINT{static_cast<LONG>(major), static_cast<LONG>(minor)};
  }
};

// The steps [first, last] whose pixels can show in the DC's clip box; first > last when none. A short
// segment walks them all.
void VisibleSteps(HDC dc, const PixelWalk& w, int64_t* first_out, int64_t* last_out) {
  int64_t first = 1, last = w.steps;
  if (w.steps > kDirectWalkSteps) {
    RECT box{};
    if (GetClipBox(dc, &box) <= NULLREGION) {
      first = w.steps + 1;
    } else {
      const int64_t major_lo = (w.y_major ? box.top : box.left) - 1;
      const int64_t major_hi = w.y_major ? box.bottom : box.right;
      const int64_t minor_lo = (w.y_major ? box.left : box.top) - 1;
      const int64_t minor_hi = w.y_major ? box.right : box.bottom;
      if (w.major_sign > 0) {
        first = std::max(first, major_lo - w.major0);
        last = std::min(last, major_hi - w.major0);
      } else {
        first = std::max(first, w.major0 - major_hi);
        last = std::min(last, w.major0 - major_lo);
      }
      auto inside = [&](int64_t k) { return w.MinorAt(k) >= minor_lo && w.MinorAt(k) <= minor_hi; };
      // The minor coordinate moves one way only: first the steps before the box, then those in it.
      auto before_box = [&](int64_t k) { return w.minor_sign >= 0 ? w.MinorAt(k) < minor_lo : w.MinorAt(k) > minor_hi; };
      if (first <= last) {
        int64_t lo = first, hi = last + 1;
        while (lo < hi) {
          const int64_t mid = lo + (hi - lo) / 2;
          if (before_box(mid)) lo = mid + 1;
          else hi = mid;
        }
        first = lo;
        hi = last + 1;
        while (lo < hi) {
          const int64_t mid = lo + (hi - lo) / 2;
          if (inside(mid)) lo = mid + 1;
          else hi = mid;
        }
        last = lo - 1;
      }
    }
    if (first > last) {
      first = w.steps + 1;
      last = w.steps;
    }
  }
  *first_out = first;
  *last_out = last;
}

}  // namespace

template <class Switched>
void CDashPen::NextLength(Switched switched) {
  for (int32_t passed = 0; passed < Count; ++passed) {
    Index = (Index + 1) % Count;
    Remaining = Lengths[Index];
    switched();
    if (Remaining > 0) return;
  }
  Remaining = -1;
}

void CDashPen::MoveTo(HDC dc, int x, int y) {
  Index = 0;
  if (Count > 0) {
    Remaining = Lengths[0];
    if (Remaining <= 0) NextLength([] {});
  }
  Current = {x, y};
  MoveToEx(dc, x, y, nullptr);
}

void CDashPen::LineTo(HDC dc, int x, int y) {
  if (Count > 0) {
    StepTo(dc, x, y);
  } else {
    ::LineTo(dc, x, y);
    Current = {x, y};
  }
}

void CDashPen::Polyline(HDC dc, const POINT* points, int count) {
  if (!On) {
    ::Polyline(dc, points, count);
    return;
  }
  if (count <= 0) return;
  if (Drawn && points[0].x == Current.x && points[0].y == Current.y)
    MoveToEx(dc, Current.x, Current.y, nullptr);
  else
    MoveTo(dc, points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
  Drawn = 1;
}

int64_t CDashPen::Advance(int64_t steps, bool to_first_switch) {
  int64_t period = 0;
  for (int32_t i = 0; i < Count; ++i) period += std::max(Lengths[i], 0);
  int64_t done = 0;
  int64_t last = 0;
  while (done < steps) {
    // A dash or gap that has no end never ends within this line.
    if (Remaining <= 0) {
      Remaining = -1;
      break;
    }
    if (Remaining > steps - done) {
      Remaining = static_cast<int32_t>(Remaining - (steps - done));
      break;
    }
    done += Remaining;
    last = done;
    if (to_first_switch) {
      Remaining = 0;
      break;
    }
    NextLength([] {});
    // Just after a switch a whole period brings the pattern back to where it stands now.
    if (period > 0 && steps - done > period) {
      done += (steps - done - 1) / period * period;
      last = done;
    }
  }
  return last;
}

void CDashPen::StepTo(HDC dc, int x, int y) {
  const PixelWalk walk(Current, x, y);
  const int64_t steps = walk.steps;
  int64_t first, last;
  VisibleSteps(dc, walk, &first, &last);
  auto at = [&](int64_t k) { return walk.At(k); };

  // A switch ends a dash with LineTo and a gap with MoveToEx at its pixel; lengths of 0 pixels that
  // follow switch again at the same pixel.
  auto switch_at = [&](int64_t k) {
    const POINT p = at(k);
    NextLength([&] {
      if (Index & 1) ::LineTo(dc, p.x, p.y);
      else MoveToEx(dc, p.x, p.y, nullptr);
    });
  };
  // Steps from + 1 to from + count that cannot show. Their first switch draws as it would: it joins
  // whatever came before, which may show. Every later one joins two hidden pixels and only moves the
  // position. True when the walk ends on a switch.
  auto skip = [&](int64_t from, int64_t count) {
    const int64_t first_switch = Advance(count, true);
    if (first_switch == 0) return false;
    int64_t k = from + first_switch;
    switch_at(k);
    if (k < from + count) {
      const int64_t later = Advance(from + count - k);
      if (later > 0) {
        k += later;
        const POINT p = at(k);
        MoveToEx(dc, p.x, p.y, nullptr);
      }
    }
    return k == steps;
  };

  bool ended_on_switch = false;
  if (first > 1) ended_on_switch = skip(0, first - 1);
  for (int64_t k = first; k <= last; ++k) {
    ended_on_switch = false;
    if (--Remaining != 0) {
      if (Remaining < 0) Remaining = -1;
      continue;
    }
    switch_at(k);
    ended_on_switch = k == steps;
  }
  if (last < steps) ended_on_switch = skip(last, steps - last);
  if (!ended_on_switch && !(Index & 1)) ::LineTo(dc, x, y);
  Current = {x, y};
}

}  // namespace lumen::control
