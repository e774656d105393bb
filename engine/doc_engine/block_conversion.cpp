#include "block_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/little_endian.h"
#include "oleauto/bstr.h"

namespace lumen::engine {
namespace {

using lumen::control::CMetafileBlock;
using lumen::control::CRasterBlock;
using lumen::control::CTriangleBlock;
using lumen::control::CVectorBlock;
using lumen::control::ContentChunk;
namespace code = lumen::control::vector_code;

// The records of one chunk stay below this: a display list goes on in the next chunk.
constexpr size_t kChunkBytes = size_t(4) << 20;
// Circles and arcs under a transform that is not the identity are drawn as polylines of this fineness.
constexpr int kCurveSteps = 72;
constexpr double kPi = 3.14159265358979323846;

// Writes the fields of one record into the room made for it.
class RecordCursor {
 public:
  explicit RecordCursor(uint8_t* at) : at_(at) {}
  void U32(uint32_t value) {
    little_endian::PutU32(at_, value);
    at_ += 4;
  }
  void F64(double value) {
    little_endian::PutF64(at_, value);
    at_ += 8;
  }

 private:
  uint8_t* at_;
};

// Display-list records of a precise vector block, chunk by chunk.
class VectorWriter {
 public:
  explicit VectorWriter(CVectorBlock* block) : block_(block) {}
  ~VectorWriter() { Flush(); }

  void Attribute(uint32_t c, int32_t value) {
    RecordCursor out = Room(8);
    out.U32(c);
    out.U32(static_cast<uint32_t>(value));
  }
  void PenWidth(double width) {
    RecordCursor out = Room(16);
    out.U32(code::kPenWidth);
    out.U32(16);
    out.F64(width);
  }
  void Dashes(const std::vector<double>& lengths) {
    const size_t n = std::min<size_t>(lengths.size(), lumen::control::kMaxDashLengths);
    RecordCursor out = Room(12 + 4 * n);
    out.U32(code::kDashPattern);
    out.U32(static_cast<uint32_t>(12 + 4 * n));
    out.U32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
      const double v = std::isfinite(lengths[i]) ? std::clamp(lengths[i], 0.0, 1e6) : 0.0;
      out.U32(static_cast<uint32_t>(std::max<int32_t>(1, static_cast<int32_t>(std::lround(v)))));
    }
  }
  void Line(double x1, double y1, double x2, double y2) {
    RecordCursor out = Room(40);
    out.U32(code::kLine);
    out.U32(40);
    for (double v : {x1, y1, x2, y2}) out.F64(v);
  }
  // Points as x, y pairs: a polyline, or a filled polygon.
  void Points(uint32_t c, const std::vector<double>& xy) {
    const size_t n = xy.size() / 2;
    // A list longer than a chunk holds goes in pieces that share their end points.
    const size_t most = (kChunkBytes - 64) / 16;
    if (n > most && c == code::kPolyline) {
      for (size_t first = 0; first + 1 < n; first += most - 1) {
        const size_t count = std::min(most, n - first);
        Points(c, std::vector<double>(xy.begin() + first * 2, xy.begin() + (first + count) * 2));
      }
      return;
    }
    if (n > most) return;  // a filled polygon of this size cannot be cut and is left out
    RecordCursor out = Room(12 + 16 * n);
    out.U32(c);
    out.U32(static_cast<uint32_t>(12 + 16 * n));
    out.U32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n * 2; ++i) out.F64(xy[i]);
  }
  void PolyPolygon(const std::vector<uint32_t>& counts, const std::vector<double>& xy) {
    const size_t n = xy.size() / 2;
    const size_t bytes = 16 + 4 * counts.size() + 16 * n;
    if (bytes > kChunkBytes) return;
    RecordCursor out = Room(bytes);
    out.U32(code::kPolyPolygon);
    out.U32(static_cast<uint32_t>(bytes));
    out.U32(static_cast<uint32_t>(n));
    out.U32(static_cast<uint32_t>(counts.size()));
    for (uint32_t c : counts) out.U32(c);
    for (size_t i = 0; i < n * 2; ++i) out.F64(xy[i]);
  }
  void Circle(double cx, double cy, double r, bool filled) {
    RecordCursor out = Room(32);
    out.U32(filled ? code::kFilledCircle : code::kCircle);
    out.U32(32);
    for (double v : {cx, cy, r}) out.F64(v);
  }
  void Arc(double cx, double cy, double rx, double ry, double start, double sweep) {
    RecordCursor out = Room(64);
    out.U32(code::kArc);
    out.U32(64);
    for (double v : {cx, cy, rx, ry, start, sweep, 0.0}) out.F64(v);
  }
  bool Wrote() const { return wrote_; }

 private:
  // Appends `bytes` to the chunk (a new one when they would not fit) for the record to fill.
  RecordCursor Room(size_t bytes) {
    if (!chunk_.empty() && chunk_.size() + bytes > kChunkBytes) Flush();
    wrote_ = true;
    const size_t at = chunk_.size();
    // A chunk grown large gets its whole room at once: doubling it on would copy it again each time.
    if (at + bytes > chunk_.capacity() && at >= kChunkBytes / 16) chunk_.reserve(kChunkBytes);
    chunk_.resize(at + bytes);
    return RecordCursor(chunk_.data() + at);
  }
  void Flush() {
    if (chunk_.empty()) return;
    block_->AddDrawingData(std::move(chunk_));  // no search texts: this writer has no record for them
    chunk_ = ContentChunk();
  }
  CVectorBlock* block_;
  ContentChunk chunk_;
  bool wrote_ = false;
};

bool IsFilling(int32_t flags) { return flags == -1; }

// The points of an elliptical arc (degrees, counter-clockwise), for drawing it under a transform.
std::vector<double> ArcPoints(double cx, double cy, double rx, double ry, double start, double sweep) {
  std::vector<double> xy;
  if (!std::isfinite(start) || !std::isfinite(sweep)) return xy;
  sweep = std::clamp(sweep, -360.0, 360.0);
  const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 360.0 * kCurveSteps)));
  for (int i = 0; i <= steps; ++i) {
    const double a = (start + sweep * i / steps) * kPi / 180.0;
    xy.push_back(cx + rx * std::cos(a));
    xy.push_back(cy + ry * std::sin(a));
  }
  return xy;
}

}  // namespace

// ---- Transforms and extents ----

NodeTransform::NodeTransform(const double* matrix) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(matrix[i])) return;
  std::copy(matrix, matrix + 16, m_.begin());
  const NodeTransform identity;
  identity_ = m_ == identity.m_;
}

NodeTransform NodeTransform::Then(const NodeTransform& inner) const {
  if (inner.identity_) return *this;
  if (identity_) return inner;
  NodeTransform out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += m_[r * 4 + k] * inner.m_[k * 4 + c];
      out.m_[r * 4 + c] = sum;
    }
  out.identity_ = false;
  return out;
}

void NodeTransform::Apply(double* x, double* y, double* z) const {
  if (identity_) return;
  const double a = *x, b = *y, c = *z;
  *x = m_[0] * a + m_[1] * b + m_[2] * c + m_[3];
  *y = m_[4] * a + m_[5] * b + m_[6] * c + m_[7];
  *z = m_[8] * a + m_[9] * b + m_[10] * c + m_[11];
}

void NodeTransform::ApplyBox(double* lo, double* hi, int axes) const {
  if (identity_) return;
  double out_lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, out_hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int corner = 0; corner < (axes == 3 ? 8 : 4); ++corner) {
    double p[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], axes == 3 && (corner & 4) ? hi[2] : (axes == 3 ? lo[2] : 0)};
    Apply(&p[0], &p[1], &p[2]);
    for (int a = 0; a < 3; ++a) out_lo[a] = std::min(out_lo[a], p[a]), out_hi[a] = std::max(out_hi[a], p[a]);
  }
  for (int a = 0; a < axes; ++a) lo[a] = out_lo[a], hi[a] = out_hi[a];
}

void PageExtent::Add(const double* a, const double* b, int axes) {
  for (int i = 0; i < axes; ++i)
    if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return;
  for (int i = 0; i < axes; ++i) {
    lo[i] = any ? std::min(lo[i], a[i]) : a[i];
    hi[i] = any ? std::max(hi[i], b[i]) : b[i];
  }
  if (axes == 2 && !any) lo[2] = hi[2] = 0;
  any = true;
}

// ---- 2D and sheet display lists ----

namespace {

// The points of a node's content, placed by the node's transform.
struct PlacedPoints {
  const kv::Content2D& c;
  const NodeTransform& xf;

  void Point(uint32_t i, double* x, double* y) const {
    *x = c.points[size_t(i) * 2];
    *y = c.points[size_t(i) * 2 + 1];
    xf.Apply(x, y);
  }
  std::vector<double> Span(uint32_t first, uint32_t count) const {
    std::vector<double> xy;
    xy.reserve(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {
      double x, y;
      Point(first + i, &x, &y);
      xy.push_back(x);
      xy.push_back(y);
    }
    return xy;
  }
};

// The attributes of pen `p` that differ from those of the pen before it (all of them for the first).
void WritePenChange(VectorWriter& out, const kv::Pen2D& p, const kv::Pen2D* pen) {
  if (!pen || p.color != pen->color) out.Attribute(code::kPenColor, static_cast<int32_t>(p.color));
  if (!pen || p.fillColor != pen->fillColor) out.Attribute(code::kFillColor, static_cast<int32_t>(p.fillColor));
  if (!pen || p.layer != pen->layer) out.Attribute(code::kLayer, p.layer);
  if (!pen || p.lineWidth != pen->lineWidth) out.PenWidth(std::max<LONG>(p.lineWidth, 0));
  if (!pen || p.lineStyle != pen->lineStyle || p.dashes != pen->dashes) {
    if (p.lineStyle == -1 && !p.dashes.empty())
      out.Dashes(p.dashes);
    else
      out.Attribute(code::kPenStyle, std::max<LONG>(p.lineStyle, 0));
  }
}

// A polyline; on a sheet a closed one is a polygon when it fills, else it is closed by its first point.
void WritePolyline(VectorWriter& out, const PlacedPoints& at, const kv::Record2D& r) {
  std::vector<double> xy = at.Span(r.first, r.count);
  const bool closed = at.c.sheet && r.flags != 0;
  if (closed && IsFilling(r.flags)) {
    out.Points(code::kPolygon, xy);
    return;
  }
  if (closed && xy.size() >= 4) {
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
  }
  out.Points(code::kPolyline, xy);
}

// Circles and arcs keep their form unplaced; under a transform they become the points of their curve.
void WriteCircleOrArc(VectorWriter& out, const PlacedPoints& at, const kv::Record2D& r) {
  if (r.count < 2) return;
  const auto& points = at.c.points;
  const double cx = points[size_t(r.first) * 2], cy = points[size_t(r.first) * 2 + 1];
  const double rx = points[size_t(r.first) * 2 + 2];
  const bool circle = r.kind == kv::Record2DKind::Circle;
  const double ry = circle ? rx : points[size_t(r.first) * 2 + 3];
  if (at.xf.IsIdentity()) {
    if (circle)
      out.Circle(cx, cy, rx, IsFilling(r.flags));
    else
      out.Arc(cx, cy, rx, ry, r.start, r.sweep);
    return;
  }
  std::vector<double> xy = ArcPoints(cx, cy, rx, ry, circle ? 0.0 : r.start, circle ? 360.0 : r.sweep);
  for (size_t i = 0; i + 1 < xy.size(); i += 2) at.xf.Apply(&xy[i], &xy[i + 1]);
  out.Points(circle && IsFilling(r.flags) ? code::kPolygon : code::kPolyline, xy);
}

}  // namespace

std::unique_ptr<CVectorBlock> MakeVectorBlock(const kv::Content2D& c, const NodeTransform& xf) {
  auto block = std::make_unique<CVectorBlock>(lumen::control::kPreciseVectorBlockType);
  VectorWriter out(block.get());
  const PlacedPoints at{c, xf};
  const size_t points = c.points.size() / 2;
  const kv::Pen2D* pen = nullptr;
  bool clipped = false;  // an outline cuts what follows
  for (const kv::Record2D& r : c.records) {
    if (uint64_t(r.first) + r.count > points || r.pen >= c.pens.size()) continue;
    const kv::Pen2D& p = c.pens[r.pen];
    if (!pen || !(p == *pen)) {
      WritePenChange(out, p, pen);
      pen = &p;
    }
    switch (r.kind) {
      case kv::Record2DKind::Line:
        if (r.count >= 2) {
          double x1, y1, x2, y2;
          at.Point(r.first, &x1, &y1);
          at.Point(r.first + 1, &x2, &y2);
          out.Line(x1, y1, x2, y2);
        }
        break;
      case kv::Record2DKind::Polyline:
        WritePolyline(out, at, r);
        break;
      case kv::Record2DKind::FilledPolygons: {
        if (uint64_t(r.firstRing) + r.rings > c.ringCounts.size()) break;
        std::vector<uint32_t> counts(c.ringCounts.begin() + r.firstRing, c.ringCounts.begin() + r.firstRing + r.rings);
        out.PolyPolygon(counts, at.Span(r.first, r.count));
        break;
      }
      // An outline is the boundary what follows is cut to (a reference's clip), up to its end: each
      // record holds the whole boundary so far.
      case kv::Record2DKind::Outline:
        if (r.count >= 3) {
          out.Points(code::kClipPolygon, at.Span(r.first, r.count));
          clipped = true;
        }
        break;
      case kv::Record2DKind::OutlineEnd:
        if (clipped) out.Attribute(code::kClipReset, 8);
        clipped = false;
        break;
      case kv::Record2DKind::Circle:
      case kv::Record2DKind::Arc:
        WriteCircleOrArc(out, at, r);
        break;
      case kv::Record2DKind::NamedArea:
      case kv::Record2DKind::Text:
        break;  // texts are searched, not drawn, by this block
    }
  }
  if (!out.Wrote()) return nullptr;
  return block;
}

// ---- Metafiles and rasters ----

std::unique_ptr<CMetafileBlock> MakeMetafileBlock(const kv::ContentMetafile& c, const NodeTransform& xf,
                                                  PageExtent* extent) {
  if (c.bytes.empty()) return nullptr;
  auto block = std::make_unique<CMetafileBlock>();
  CMetafileBlock::MetafileRecord& r = block->Record;
  r.Flags = CMetafileBlock::kEnhanced;
  r.FrameLeft = c.bounds.left;
  r.FrameTop = c.bounds.top;
  r.FrameRight = c.bounds.right;
  r.FrameBottom = c.bounds.bottom;
  if (r.FrameWidth() <= 0 || r.FrameHeight() <= 0) return nullptr;
  if (FAILED(block->SetBits(c.bytes.data(), c.bytes.size())) || !block->HasPicture()) return nullptr;
  double lo[2] = {double(c.bounds.left), double(c.bounds.top)};
  double hi[2] = {double(c.bounds.right) + 1, double(c.bounds.bottom) + 1};
  xf.ApplyBox(lo, hi, 2);
  if (extent) extent->Add(lo, hi, 2);
  // Placed by its corner of the smaller x and y (the picture block measures from there either way the
  // page's y points), scaled to the box it covers.
  r.X = static_cast<int32_t>(std::clamp(std::floor(lo[0]), -2147483647.0, 2147483647.0));
  r.Y = static_cast<int32_t>(std::clamp(std::floor(lo[1]), -2147483647.0, 2147483647.0));
  r.XScale = (hi[0] - lo[0]) / double(r.FrameWidth());
  r.YScale = (hi[1] - lo[1]) / double(r.FrameHeight());
  return block;
}

namespace {

// The bit value of a one-bit raster's ink: the darker of its two colours (1 without a palette).
int InkIndex(const std::vector<uint32_t>& palette) {
  if (palette.size() < 2) return 1;
  auto light = [](uint32_t c) { return (c >> 16 & 0xFF) * 30 + (c >> 8 & 0xFF) * 59 + (c & 0xFF) * 11; };
  return light(palette[1]) < light(palette[0]) ? 1 : 0;
}

// The raster covers (0, 0)-(width, height) of its node, through the node's transform.
void PlaceRaster(const kv::ContentRaster& c, const NodeTransform& xf, bool yUp, PageExtent* extent,
                 CRasterBlock::RasterRecord* r) {
  double lo[2] = {0, 0}, hi[2] = {double(c.width), double(c.height)};
  xf.ApplyBox(lo, hi, 2);
  if (extent) extent->Add(lo, hi, 2);
  r->X = static_cast<int32_t>(std::clamp(std::floor(lo[0]), -2147483647.0, 2147483647.0));
  r->Y = static_cast<int32_t>(std::clamp(std::floor(yUp ? hi[1] : lo[1]), -2147483647.0, 2147483647.0));
  r->XScale = (hi[0] - lo[0]) / double(c.width);
  r->YScale = (hi[1] - lo[1]) / double(c.height);
}

}  // namespace

std::unique_ptr<CRasterBlock> MakeRasterBlock(const kv::ContentRaster& c, const NodeTransform& xf, bool yUp,
                                              PageExtent* extent) {
  const int bits = c.bitCount;
  if (c.width <= 0 || c.height <= 0 || c.rowsWritten == 0) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  if (uint64_t(c.stride) * uint64_t(c.height) > c.pixels.size()) return nullptr;
  if (uint64_t(c.stride) * 8 < uint64_t(c.width) * uint64_t(bits)) return nullptr;
  auto block = std::make_unique<CRasterBlock>();
  CRasterBlock::RasterRecord& r = block->Record;
  r.Width = c.width;
  r.Height = c.height;
  // Bilevel pictures stay bilevel, as run lists the block draws scaled to gray.
  if (bits == 1 && c.width < CRasterBlock::kWideBilevel && c.height <= CRasterBlock::kMaxRows) {
    r.BitsPerPixel = 1;
    if (FAILED(block->PrepareStorage())) return nullptr;
    if (FAILED(block->WriteBilevelRows(c.pixels.data(), c.stride, c.height, InkIndex(c.palette)))) return nullptr;
    PlaceRaster(c, xf, yUp, extent, &r);
    return block;
  }
  r.BitsPerPixel = 24;
  if (FAILED(block->PrepareStorage())) return nullptr;

  // Every depth becomes blue, green, red rows, written bottom row first as the block keeps them.
  const size_t out_stride = block->Stride();
  std::vector<uint8_t> row(out_stride, 0);
  auto colour = [&](uint32_t index) -> uint32_t {
    return index < c.palette.size() ? c.palette[index] : (index ? 0xFFFFFFu : 0u);
  };
  for (LONG y = c.height - 1; y >= 0; --y) {
    const uint8_t* in = c.pixels.data() + size_t(y) * c.stride;
    for (LONG x = 0; x < c.width; ++x) {
      uint32_t bgr = 0;  // 0x00RRGGBB as RGBQUAD words hold it
      switch (bits) {
        case 1: bgr = colour((in[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: bgr = colour((in[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF); break;
        case 8: bgr = colour(in[x]); break;
        case 16: {
          const uint32_t v = uint32_t(in[x * 2]) | uint32_t(in[x * 2 + 1]) << 8;  // 5-5-5
          bgr = (((v >> 10) & 31) * 255 / 31) << 16 | (((v >> 5) & 31) * 255 / 31) << 8 | ((v & 31) * 255 / 31);
          break;
        }
        default: {
          const uint8_t* p = in + size_t(x) * (bits / 8);
          bgr = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
      }
      row[size_t(x) * 3] = static_cast<uint8_t>(bgr);
      row[size_t(x) * 3 + 1] = static_cast<uint8_t>(bgr >> 8);
      row[size_t(x) * 3 + 2] = static_cast<uint8_t>(bgr >> 16);
    }
    block->WriteData(row.data(), 1, row.size(), 0);
  }
  PlaceRaster(c, xf, yUp, extent, &r);
  return block;
}

// ---- 3D blocks ----

std::unique_ptr<CTriangleBlock> MakeTriangleBlock(IKvBlockData* data, const kv::Content3D& c,
                                                  const NodeTransform& xf, PageExtent* extent) {
  auto block = std::make_unique<CTriangleBlock>();
  block->ShowModel(ComPtr<IUnknown>(data), &c, xf.IsIdentity() ? nullptr : xf.Matrix().data());
  if (c.hasBounds && extent) {
    double lo[3] = {c.minimum[0], c.minimum[1], c.minimum[2]};
    double hi[3] = {c.maximum[0], c.maximum[1], c.maximum[2]};
    xf.ApplyBox(lo, hi, 3);
    extent->Add(lo, hi, 3);
  }
  return block;
}

}  // namespace lumen::engine
