// Snapping the cursor to the drawing and finding the drawing entity under it: through the engine
// document for engine documents, record by record over the vector blocks of a content page.
#include <cstring>
#include <optional>

#include "control/content/block_records.h"
#include "control/content/content_page.h"
#include "control/content/document_file.h"
#include "control/content/snap_geometry.h"
#include "control/content/vector_block.h"
#include "control/content/vector_display_list.h"
#include "control/core/control_state.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"

using lumen::control::CContentPage;
using lumen::control::CVectorBlock;
using lumen::control::EntityDescription;
using lumen::control::IsVectorBlock;
using lumen::control::SnapPoint2;
using lumen::control::records::TruncToInt;

namespace lumen::control {
namespace {

// Reads the records of one block kind; `precise` for type 263.
class RecordGeometry {
 public:
  RecordGeometry(const VectorRecord& record, bool precise) : data_(record.Data), precise_(precise) {}

  // A coordinate of a line, point, circle or arc: int32 fields (257) or doubles (263), as stored.
  double Coordinate(int index, size_t base = 8) const {
    return precise_ ? little_endian::F64(data_ + base + 8 * size_t(index)) : little_endian::I32(data_ + base + 4 * size_t(index));
  }
  // A coordinate of a rectangle or point list, whole drawing units in both kinds.
  double Whole(size_t offset) const {
    return precise_ ? TruncToInt(little_endian::F64(data_ + offset)) : little_endian::I32(data_ + offset);
  }
  SnapPoint2 ListPoint(size_t first, int32_t index) const {
    const size_t at = first + size_t(index) * (precise_ ? 16 : 8);
    return {Whole(at), Whole(at + (precise_ ? 8 : 4))};
  }

 private:
  const uint8_t* data_;
  bool precise_;
};

struct SnapWalk {
  int mode;
  double tolerance;
  int segment_tolerance;
  SnapPoint2 cursor;
  SnapPoint2 point{};
  int kind = 0;

  bool Segment(SnapPoint2 a, SnapPoint2 b) { return SnapToSegment(cursor, a, b, mode, segment_tolerance, &point, &kind); }
  // Consecutive points first to last; a polygon's closing edge is not tried.
  bool Chain(const RecordGeometry& g, size_t first, int32_t from, int32_t count) {
    for (int32_t i = from; i + 1 < from + count; ++i)
      if (Segment(g.ListPoint(first, i), g.ListPoint(first, i + 1))) return true;
    return false;
  }
};

int EntityKindOf(uint32_t code) {
  switch (code) {
    case vector_code::kLine: return 2;
    case vector_code::kRectangle:
    case vector_code::kFilledRectangle: return 10;
    case vector_code::kArc: return 7;
    case vector_code::kPolygon: return 5;
    case vector_code::kPolyline: return 3;
    case vector_code::kPolyPolygon: return 6;
    case vector_code::kPolyPolyline: return 4;
    case vector_code::kCircle:
    case vector_code::kFilledCircle: return 8;
    case vector_code::kPoint: return 1;
    default: return 0;
  }
}

enum class Step { kNext, kSnapped, kEndChunk };

// A drawing record tried against the cursor; no answer for a record that draws nothing.
std::optional<Step> TryGeometry(const VectorRecord& r, bool precise, SnapWalk& walk) {
  using namespace vector_code;
  const RecordGeometry g(r, precise);
  switch (r.Code) {
    case kLine:
      return walk.Segment({g.Coordinate(0), g.Coordinate(1)}, {g.Coordinate(2), g.Coordinate(3)}) ? Step::kSnapped
                                                                                                 : Step::kNext;
    case kRectangle:
    case kFilledRectangle: {
      const size_t step = precise ? 8 : 4;
      const double x1 = g.Whole(8), y1 = g.Whole(8 + step), x2 = g.Whole(8 + 2 * step), y2 = g.Whole(8 + 3 * step);
      const SnapPoint2 corners[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
      for (int i = 0; i < 4; ++i)
        if (walk.Segment(corners[i], corners[i + 1])) return Step::kSnapped;
      return Step::kNext;
    }
    case kArc: {
      SnapArc arc;
      arc.cx = g.Coordinate(0), arc.cy = g.Coordinate(1), arc.hx = g.Coordinate(2), arc.hy = g.Coordinate(3);
      if (precise) {
        arc.start = little_endian::F64(r.Data + 40), arc.sweep = little_endian::F64(r.Data + 48), arc.rotation = little_endian::F64(r.Data + 56);
      } else {
        arc.start = little_endian::F32(r.Data + 24), arc.sweep = little_endian::F32(r.Data + 28), arc.rotation = little_endian::F32(r.Data + 32);
      }
      return SnapToArc(walk.cursor, arc, walk.mode, walk.tolerance, &walk.point, &walk.kind) ? Step::kSnapped
                                                                                               : Step::kNext;
    }
    case kPolygon:
    case kPolyline: {
      const int32_t count = VectorPointCount(r, precise);
      if (count < 0) return Step::kEndChunk;
      return walk.Chain(g, 12, 0, count) ? Step::kSnapped : Step::kNext;
    }
    case kPolyPolygon:
    case kPolyPolyline: {
      int32_t total = 0, parts = 0;
      if (!VectorPolyCounts(r, precise, &total, &parts)) return Step::kEndChunk;
      const size_t first = 16 + size_t(parts) * 4;
      int32_t from = 0;
      for (int32_t part = 0; part < parts; ++part) {
        const int32_t count = little_endian::I32(r.Data + 16 + size_t(part) * 4);
        if (walk.Chain(g, first, from, count)) return Step::kSnapped;
        from += count;
      }
      return Step::kNext;
    }
    case kCircle:
    case kFilledCircle: {
      const SnapCircle circle{g.Coordinate(0), g.Coordinate(1), g.Coordinate(2)};
      return SnapToCircle(walk.cursor, circle, walk.mode, walk.tolerance, &walk.point, &walk.kind) ? Step::kSnapped
                                                                                                     : Step::kNext;
    }
    case kPoint: {
      const SnapPoint2 p{g.Coordinate(0), g.Coordinate(1)};
      if (!(walk.mode & (kSnapEnd | kSnapNearest)) || !(PointDistance(walk.cursor, p) <= walk.tolerance))
        return Step::kNext;
      walk.point = p;
      walk.kind = (walk.mode & kSnapEnd) ? kSnapEnd : kSnapNearest;
      return Step::kSnapped;
    }
    default:
      return std::nullopt;
  }
}

// A state record noted in the entity description; the end of the chunk for an unknown record.
Step NoteDescription(const VectorRecord& r, bool precise, EntityDescription* d) {
  using namespace vector_code;
  switch (r.Code) {
    case kPenColor:
      if (d) d->PenColor = uint32_t(r.Value);
      return Step::kNext;
    case kFillColor:
      if (d) d->FillColor = uint32_t(r.Value);
      return Step::kNext;
    case kPenWidth:
      if (d) d->PenWidth = precise ? TruncToInt(little_endian::F64(r.Data + 8)) : r.Value;
      return Step::kNext;
    case kPenStyle:
      if (d) d->PenStyle = r.Value;
      return Step::kNext;
    case kLayer:
      if (d) d->Layer = r.Value;
      return Step::kNext;
    case kPenNumber:
      if (d) d->PenNumber = r.Value;
      return Step::kNext;
    case kPenBackground:
    case kFillBackground:
    case kSkipped72:
    case kSkipped73:
    case kSkipped74:
    case kLineWeight:
    case kSkipped76:
    case kSearchText:
    case kDashPattern:
      return Step::kNext;
    case kEntityMark:
      if (d) {
        d->EntityId = little_endian::I32(r.Data + 8);
        d->HandleLow = little_endian::U32(r.Data + 12);
        d->HandleHigh = 0;
      }
      return Step::kNext;
    case kEntityMark3:
      if (d) {
        d->EntityId = little_endian::I32(r.Data + 8);
        d->HandleLow = little_endian::U32(r.Data + 12);
        d->HandleHigh = little_endian::U32(r.Data + 16);
      }
      return Step::kNext;
    default:
      return Step::kEndChunk;
  }
}

Step TryRecord(const VectorRecord& r, bool precise, SnapWalk& walk, EntityDescription* d) {
  if (std::optional<Step> step = TryGeometry(r, precise, walk)) return *step;
  return NoteDescription(r, precise, d);
}

}  // namespace

int FindVectorSnap(const CVectorBlock& block, int mode, double tolerance, double x, double y, int* kind,
                   double* snap_x, double* snap_y, EntityDescription* description) {
  if (block.Chunks().empty() || !block.Enabled || mode == 0) return 0;
  const bool precise = block.BlockType == kPreciseVectorBlockType;
  SnapWalk walk{mode, tolerance, TruncToInt(tolerance), {x, y}};
  for (const ContentChunk& chunk : block.Chunks()) {
    VectorRecordReader reader(chunk, precise);
    VectorRecord record;
    while (reader.Next(&record)) {
      const Step step = TryRecord(record, precise, walk, description);
      if (step == Step::kEndChunk) break;
      if (step != Step::kSnapped) continue;
      *kind = walk.kind;
      *snap_x = walk.point.x;
      *snap_y = walk.point.y;
      if (description) {
        description->Found = 1;
        description->EntityKind = EntityKindOf(record.Code);
        description->SnapKind = walk.kind;
        description->SnapX = walk.point.x;
        description->SnapY = walk.point.y;
      }
      return 1;
    }
  }
  return 0;
}

}  // namespace lumen::control

int CDocumentFile::SnapPoint(int mode, int tolerance, double* x, double* y, double* z) {
  if (!x || !y || !z) return 0;
  if (OverlayWindow) return OverlayBase && OverlayBase != this ? OverlayBase->SnapPoint(mode, tolerance, x, y, z) : 0;
  const bool engine_in_use = UsesEngine();
  if (Is3DModel) {
    IKvEngineDocument* engine = Engine();
    if (!engine_in_use || !engine) return 0;
    LONG kind = 0;
    double sx = *x, sy = *y, sz = *z;
    if (FAILED(engine->Snap3D(mode, tolerance, TruncToInt(*x), TruncToInt(*y), &kind, &sx, &sy, &sz))) return 0;
    *x = sx, *y = sy, *z = sz;
    return kind;
  }
  if (engine_in_use) {
    IKvEngineDocument* engine = Engine();
    if (!engine) return 0;
    LONG kind = 0;
    double sx = *x, sy = *y;
    if (FAILED(engine->Snap2D(mode, tolerance, *x, *y, &kind, &sx, &sy)) || kind == 0) return 0;
    *x = sx, *y = sy, *z = 0.0;
    return kind;
  }
  const CContentPage* page = CurrentContentPage();
  if (!page) return 0;
  for (const auto& [type, block] : page->Blocks) {
    if (!IsVectorBlock(type)) continue;
    int kind = 0;
    double sx = 0.0, sy = 0.0;
    if (lumen::control::FindVectorSnap(static_cast<const CVectorBlock&>(*block), mode, tolerance, *x, *y, &kind, &sx,
                                       &sy, nullptr)) {
      *x = sx, *y = sy, *z = 0.0;
      return kind;
    }
  }
  return 0;
}

HRESULT CDocumentFile::GetEntityAtPoint(double x, double y, double tolerance, EntityDescription* description) {
  if (!description) return E_POINTER;
  if (UsesEngine()) {
    IKvEngineDocument* engine = Engine();
    if (!engine) return E_FAIL;
    lumen::Variant answer;
    if (FAILED(engine->GetEntityAtPoint(x, y, TruncToInt(tolerance), &answer, nullptr))) return E_FAIL;
    // An answer that is no byte array of the full description is taken as a failed call.
    return description->FromVariant(answer) ? S_OK : E_FAIL;
  }
  const CContentPage* page = CurrentContentPage();
  if (!page) return E_FAIL;
  for (const auto& [type, block] : page->Blocks) {
    description->Clear();
    if (!IsVectorBlock(type)) continue;
    int kind = 0;
    double sx = 0.0, sy = 0.0;
    if (lumen::control::FindVectorSnap(static_cast<const CVectorBlock&>(*block), lumen::control::kSnapNearest,
                                       tolerance, x, y, &kind, &sx, &sy, description))
      return S_OK;
  }
  return E_FAIL;
}

HRESULT CDocumentFile::GetEntityAtPoint(double x, double y, double tolerance, VARIANT* description) {
  if (!description) return E_POINTER;
  EntityDescription found;
  const HRESULT hr = GetEntityAtPoint(x, y, tolerance, &found);
  if (FAILED(hr)) return hr;
  return found.ToVariant(description);
}

HRESULT CDocumentFile::GetEntityLabel(int id, std::string* label) {
  if (id < 0 || !label) return E_FAIL;
  if (UsesEngine()) {
    IKvEngineDocument* engine = Engine();
    if (!engine) return E_FAIL;
    lumen::Bstr text;
    if (FAILED(engine->GetEntityLabel(id, text.put()))) return E_FAIL;
    *label = text.Utf8();
    return S_OK;
  }
  const auto found = EntityTexts.find(id);
  if (found == EntityTexts.end()) return E_FAIL;
  *label = found->second;
  return S_OK;
}
