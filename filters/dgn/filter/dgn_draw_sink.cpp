/*
 * Turns the toolkit's geometry calls into calls on the engine's 2D block: a point goes through the
 * transform stack, loses its z and is multiplied by the drawing scale. In fill mode, line
 * segments, line strings and shapes go untransformed into the chain buffer instead, which at the
 * end of the outermost complex element calls back into Reset, AddOutlineVertex, Fill and Line3D of
 * this same sink. Fonts draw a text's glyphs through the sink as well, while tracking_text_ is
 * set. The colour, width and style setters skip the block when sent_ shows that it already has the
 * value.
 */
#include "dgn_draw_sink.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/document_tree/blocks.h"
#include "kernel/debug_output.h"
#include "oleauto/bstr.h"

namespace lumen {

namespace {

// Red is the lowest byte of a COLORREF and blue the third, so Rgb(255, 127, 0) is 0x007FFF.
constexpr COLORREF Rgb(int r, int g, int b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}

std::array<COLORREF, 256> MakeDefaultColorTable() {
  std::array<COLORREF, 256> table{};
  const COLORREF first[15] = {Rgb(255, 255, 255), Rgb(0, 0, 255),     Rgb(0, 255, 0),    Rgb(255, 0, 0),
                              Rgb(255, 255, 0),   Rgb(255, 0, 255),   Rgb(255, 127, 0),  Rgb(0, 255, 255),
                              Rgb(64, 64, 64),    Rgb(192, 192, 192), Rgb(254, 0, 96),   Rgb(160, 224, 0),
                              Rgb(0, 254, 160),   Rgb(128, 0, 160),   Rgb(176, 176, 176)};
  for (int i = 0; i < 15; ++i) table[i] = first[i];
  // Fifteen bands of 16 entries follow the first 15, each holding its eight colours twice, with v
  // falling from 240 to 30. Entry 40 is 15 + 16 * 1 + 9, so k = 1, v = 225 and band[1]: a grey of
  // 225.
  for (int k = 0; k < 15; ++k) {
    const int v = 240 - 15 * k;
    const COLORREF band[8] = {Rgb(0, v, v), Rgb(v, v, v), Rgb(0, 0, v), Rgb(0, v, 0),
                              Rgb(v, 0, 0), Rgb(v, v, 0), Rgb(v, 0, v), Rgb(v, 122 - 5 * k, 0)};
    for (int i = 0; i < 16; ++i) table[15 + 16 * k + i] = band[i % 8];
  }
  // The last band also writes index 254, so this entry has to be set after the loop.
  table[254] = Rgb(192, 192, 192);
  table[255] = Rgb(0, 0, 0);
  return table;
}

// Dash and gap lengths of the standard line styles 1 to 7.
struct DashStyle {
  int count;
  double lengths[6];
};
// Entry 0 only keeps the index equal to the style number; style 0 is sent without a pattern.
constexpr DashStyle kDashStyles[8] = {
    {0, {}}, {2, {1, 5}}, {2, {6, 3}}, {2, {9, 3}}, {4, {5, 3, 1, 3}}, {2, {3, 3}}, {6, {1, 3, 7, 3, 1, 3}}, {4, {8, 3, 3, 3}},
};

// A box starts inside out, its minimum at the high value and its maximum at the low one, so that
// the first point replaces both. EndText knows an unused box by min_x being greater than max_x.
constexpr double kUntouchedLow = 2147483647.0;
constexpr double kUntouchedHigh = -2147483648.0;

}  // namespace

const std::array<COLORREF, 256>& DgnDefaultColorTable() {
  static const std::array<COLORREF, 256> table = MakeDefaultColorTable();
  return table;
}

DgnDrawSink::DgnDrawSink() : stack_(dgn_new_transform_stack()) {}

DgnDrawSink::~DgnDrawSink() {
  if (stack_) stack_->Destroy(1);
}

// The point comes by value, so the transform leaves the caller's copy alone. Without a stack only
// the scale applies.
void DgnDrawSink::Scaled(dgn::DgnPoint3 point, double out[2]) const {
  if (stack_) stack_->TransformPoint3D(&point);
  out[0] = point.x * scale_;
  out[1] = point.y * scale_;
}

// --- Symbology -----------------------------------------------------------------------------------

COLORREF DgnDrawSink::PaletteColor(int32_t color) {
  if (color < 0 || color > 255) color = 0;
  if (!color_table_) return DgnDefaultColorTable()[color];
  // An entry equal to the background gets its colour bits inverted: black on a black background,
  // 0x000000, becomes 0xFFFFFF. The default table is used without this check.
  const COLORREF value = dgn_table_color(color_table_, color);
  // Nothing is drawn in the background's colour.
  return value == dgn_table_background(color_table_) ? value ^ 0xFFFFFFu : value;
}

void DgnDrawSink::SetColorIndex(int32_t color) {
  // The pen colour is stored even when the block needs no call, because Fill returns to it and
  // glyph fills copy it.
  pen_color_ = PaletteColor(color);
  if (!block_ || sent_.color == pen_color_) return;
  block_->SetColor(pen_color_);
  sent_.color = pen_color_;
}

// Weights the toolkit leaves as its by-level or by-cell marks (negative) draw as weight 0.
void DgnDrawSink::SetWeight(int32_t weight) {
  // The fraction is cut off: weight 1 gives 33 (from 33.4) and weight 3 gives 100 (from 100.3).
  // Large weights can exceed a 32-bit LONG, so the width is capped before the cast, which would be
  // undefined otherwise.
  const double width = weight < 0 ? 0.0 : std::trunc(weight / 76.0 * 2540.0);
  const LONG line_width = static_cast<LONG>(std::min(width, 2147483647.0));
  if (!block_ || sent_.width == line_width) return;
  block_->SetLineWidth(line_width);
  block_->SetLineWidthMode(256);
  sent_.width = line_width;
}

void DgnDrawSink::SetLineStyle(int32_t style) {
  if (style < 1 || style > 7) style = 0;
  if (!block_ || sent_.style == style) return;
  sent_.style = style;
  if (style == 0) {
    block_->SetLineStyle(0);
    return;
  }
  const DashStyle& dashes = kDashStyles[style];
  double lengths[6];
  // The lengths depend on the scale and the dash unit, which is why SetScale and SetDashUnit
  // forget the style last sent. Style 2 at scale 2 and unit 10 goes out as 120 and 60.
  for (int i = 0; i < dashes.count; ++i) lengths[i] = dashes.lengths[i] * scale_ * dash_unit_;
  block_->SetDashPattern(dashes.count, lengths);
}

dgn::DgnElement* DgnDrawSink::CurrentCell(dgn::DgnElement* cell) {
  // Null only asks: it returns the cell set last and does not clear it.
  if (cell) current_cell_ = cell;
  return current_cell_;
}

// --- Complex and filled elements -------------------------------------------------------------------

// A complex element without a fill inside a text is a font's filled glyph: its outlines, each one
// closed by itself, are filled in the text's colour.
void DgnDrawSink::BeginComplex(void* fill_info) {
  // Nested elements share the buffer of the outermost one, and a solid fill in any of them keeps
  // fill mode on until that one ends.
  if (complex_depth_ == 0) chains_ = std::make_unique<DgnChainBuffer>(this);
  const auto* fill = static_cast<const dgn::DgnFillInfo*>(fill_info);
  if (fill && fill->GetKind() == dgn::kFillSolid) {
    fill_mode_ = true;
    fill_color_ = PaletteColor(fill->GetColor());
  } else if (!fill && tracking_text_ && complex_depth_ == 0) {
    fill_mode_ = glyph_fill_ = true;
    fill_color_ = pen_color_;
  }
  ++complex_depth_;
}

void DgnDrawSink::EndComplex(void* fill_info) {
  if (complex_depth_ <= 0) return;
  if (--complex_depth_ > 0) return;
  // Outside fill mode nothing was collected, and the calls on chains_ then draw nothing.
  chains_->JoinChains();
  // The polygons must go out while fill mode is on, since AddOutlineVertex collects polygon points
  // only then. The edges must wait until it is off, since Line3D would otherwise add them to
  // chains_ instead of drawing them.
  chains_->EmitPolygons(static_cast<const dgn::DgnFillInfo*>(fill_info));
  fill_mode_ = glyph_fill_ = false;
  // The outline goes over the fill, in the pen colour.
  chains_->EmitEdges();
  chains_.reset();
}

void DgnDrawSink::Reset() {
  polygon_points_.clear();
  polygon_counts_.clear();
  outline_.clear();
}

void DgnDrawSink::AddOutlineVertex(const dgn::DgnPoint3* point) {
  if (fill_mode_) {
    if (!point) {
      polygon_counts_.push_back(0);
    } else {
      // A null point opens a polygon with a count of 0; points that arrive without one still need
      // a count to raise.
      if (polygon_counts_.empty()) polygon_counts_.push_back(0);
      double xy[2];
      Scaled(*point, xy);
      polygon_points_.insert(polygon_points_.end(), xy, xy + 2);
      ++polygon_counts_.back();
    }
  }
  // The outline takes what one engine call takes; the rest of a larger one is left out.
  if (point && outline_.size() / 2 < static_cast<size_t>(engine::kMaxCallElements)) {
    double xy[2];
    Scaled({point->x, point->y, 0}, xy);
    outline_.insert(outline_.end(), xy, xy + 2);
  }
}

void DgnDrawSink::Fill(int32_t color, int32_t style) {
  // -9 is tested before the palette, which would turn it into colour 0. It arrives when the
  // outermost element has no fill, as with a glyph or when only a nested element is filled.
  const COLORREF fill = color == -9 ? fill_color_ : PaletteColor(color);
  if (style > 0) OutputDebugStringA("Fill Style used\r\n");
  if (!block_) return;
  const size_t points = polygon_points_.size() / 2;
  // All polygons go in a single call, so a fill that is too large is dropped whole and counted.
  if (points > static_cast<size_t>(engine::kMaxCallElements) || polygon_counts_.size() > static_cast<size_t>(engine::kMaxCallElements)) {
    OutputDebugStringA("Fill dropped: more points than one call takes\r\n");
    ++dropped_fills_;
    return;
  }
  block_->SetFillColor(fill);
  block_->SetColor(fill);
  block_->AddFilledPolygons(static_cast<LONG>(polygon_counts_.size()), polygon_counts_.data(), static_cast<LONG>(points),
                            polygon_points_.data(), -1);
  // The fill changed the block's colour past sent_. Both return to the pen colour here, so that
  // the next SetColorIndex compares with what the block really has.
  block_->SetColor(pen_color_);
  sent_.color = pen_color_;
}

// Sends the points but keeps them; EndPoints or Reset empties the outline.
void DgnDrawSink::FlushPoints() {
  if (block_ && !outline_.empty()) block_->AddOutline(static_cast<LONG>(outline_.size() / 2), outline_.data());
}

void DgnDrawSink::EndPoints() {
  if (block_) block_->EndOutline();
  outline_.clear();
}

// --- Lines and polylines ---------------------------------------------------------------------------

void DgnDrawSink::AddSegment(const double a[2], const double b[2]) {
  // The box grows in scaled coordinates, whether or not there is a block. Filled glyphs reach it
  // through the edges that EndComplex draws, while polylines do not widen it.
  if (tracking_text_) {
    for (const double* p : {a, b}) {
      text_box_.min_x = std::min(text_box_.min_x, p[0]);
      text_box_.max_x = std::max(text_box_.max_x, p[0]);
      text_box_.min_y = std::min(text_box_.min_y, p[1]);
      text_box_.max_y = std::max(text_box_.max_y, p[1]);
    }
  }
  if (block_) block_->AddLine(a[0], a[1], b[0], b[1]);
}

void DgnDrawSink::Line2D(const dgn::DgnSegment2* segment) {
  if (!segment) return;
  // The buffer takes the raw points. They are transformed when the outermost element ends, with
  // the stack as it stands then, and the limits below do not apply to them.
  if (fill_mode_ && chains_) {
    const dgn::DgnPoint2 ends[2] = {{segment->x0, segment->y0}, {segment->x1, segment->y1}};
    chains_->AddOpen2D(2, ends);
    return;
  }
  dgn::DgnPoint2 p{segment->x0, segment->y0}, q{segment->x1, segment->y1};
  if (stack_) stack_->TransformPoint2D(&p), stack_->TransformPoint2D(&q);
  // Both ends must lie beyond the same limit. With limit_x_ at 100, a line from x = 90 to 150
  // passes this test and is drawn whole, while one from 110 to 150 is dropped.
  if ((p.x > limit_x_ && q.x > limit_x_) || (p.y > limit_y_ && q.y > limit_y_)) return;
  const double a[2] = {p.x * scale_, p.y * scale_}, b[2] = {q.x * scale_, q.y * scale_};
  AddSegment(a, b);
}

// Draws at once even in fill mode, and without regard to the limits.
void DgnDrawSink::Line(const dgn::DgnSegment2* segment) {
  if (!segment) return;
  double a[2], b[2];
  Scaled({segment->x0, segment->y0, 0}, a);
  Scaled({segment->x1, segment->y1, 0}, b);
  AddSegment(a, b);
}

void DgnDrawSink::Line3D(const dgn::DgnSegment3* segment) {
  if (!segment) return;
  const dgn::DgnPoint3 ends[2] = {{segment->x0, segment->y0, segment->z0}, {segment->x1, segment->y1, segment->z1}};
  if (fill_mode_ && chains_) {
    chains_->AddOpen3D(2, ends);
    return;
  }
  double a[2], b[2];
  Scaled(ends[0], a);
  Scaled(ends[1], b);
  AddSegment(a, b);
}

void DgnDrawSink::SendPolyline(const std::vector<double>& points) {
  if (block_ && !points.empty()) block_->AddPolyline(static_cast<LONG>(points.size() / 2), points.data(), 0);
}

template <class Point>
void DgnDrawSink::TransformedPolyline(uint32_t count, const Point* points) {
  // A polyline with more points than one engine call takes is left out whole, not shortened.
  if (!points || count == 0 || count > static_cast<uint32_t>(engine::kMaxCallElements)) return;
  std::vector<double> out(size_t(count) * 2);
  for (uint32_t i = 0; i < count; ++i) {
    dgn::DgnPoint3 p{points[i].x, points[i].y, 0};
    if constexpr (requires { points[i].z; }) p.z = points[i].z;
    Scaled(p, &out[size_t(i) * 2]);
  }
  SendPolyline(out);
}

void DgnDrawSink::LineString2D(uint32_t count, const dgn::DgnPoint2* points) {
  if (fill_mode_ && chains_) {
    // Each glyph outline is closed on its own, so that JoinChains cannot tie two contours
    // together. Other line strings are pieces whose ends have yet to find each other.
    glyph_fill_ ? chains_->AddClosed2D(count, points) : chains_->AddOpen2D(count, points);
    return;
  }
  TransformedPolyline(count, points);
}

// Outside glyphs a shape also enters the buffer as an open chain. If its last point repeats its
// first, JoinChains, coming to the first, meets the last as the next candidate and keeps it at
// distance 0.
void DgnDrawSink::Shape2D(uint32_t count, const dgn::DgnPoint2* points) { LineString2D(count, points); }

void DgnDrawSink::LineString3D(uint32_t count, const dgn::DgnPoint3* points) {
  if (fill_mode_ && chains_) {
    glyph_fill_ ? chains_->AddClosed3D(count, points) : chains_->AddOpen3D(count, points);
    return;
  }
  TransformedPolyline(count, points);
}

void DgnDrawSink::Shape3D(uint32_t count, const dgn::DgnPoint3* points) { LineString3D(count, points); }

// Goes straight to the block even while a fill is being collected.
void DgnDrawSink::StrokedPoints(uint32_t count, const dgn::DgnPoint2* points) { TransformedPolyline(count, points); }

// --- Ellipses and arcs, stroked by the toolkit -----------------------------------------------------

void DgnDrawSink::Ellipse2D(const dgn::DgnEllipseParams2D* ellipse) {
  // The toolkit's array is destroyed right after the call. That works because both paths of
  // Shape2D copy the points, into the chain buffer or into the scaled list.
  if (dgn::DgnPointArray2D* points = ellipse ? dgn_stroke_ellipse_2d(ellipse, 0) : nullptr) {
    Shape2D(points->GetCount(), points->GetPoints());
    points->Destroy(1);
  }
}

void DgnDrawSink::Arc2D(const dgn::DgnArcParams2D* arc) {
  if (dgn::DgnPointArray2D* points = arc ? dgn_stroke_arc_2d(arc, 0) : nullptr) {
    LineString2D(points->GetCount(), points->GetPoints());
    points->Destroy(1);
  }
}

void DgnDrawSink::Ellipse3D(const dgn::DgnEllipseParams3D* ellipse) {
  if (dgn::DgnPointArray3D* points = ellipse ? dgn_stroke_ellipse_3d(ellipse, 360) : nullptr) {
    LineString3D(points->GetCount(), points->GetPoints());
    points->Destroy(1);
  }
}

void DgnDrawSink::Arc3D(const dgn::DgnArcParams3D* arc) {
  if (dgn::DgnPointArray3D* points = arc ? dgn_stroke_arc_3d(arc, 360) : nullptr) {
    LineString3D(points->GetCount(), points->GetPoints());
    points->Destroy(1);
  }
}

// --- Texts -----------------------------------------------------------------------------------------

DgnDrawSink::Box DgnDrawSink::PlacementBox2D(const dgn::DgnTextParams2D& t) const {
  const double c = std::cos(t.rotation), s = std::sin(t.rotation);
  const double corners[4][2] = {{0, 0}, {t.width, 0}, {t.width, t.height}, {0, t.height}};
  Box box{kUntouchedLow, kUntouchedLow, kUntouchedHigh, kUntouchedHigh};
  // Once turned, any corner can be the outermost, so all four are measured. With width 10, height
  // 2 and a quarter turn they lie at (0, 0), (0, 10), (-2, 10) and (-2, 0) from the origin, before
  // transform and scale.
  for (const auto& k : corners) {
    double xy[2];
    Scaled({t.origin.x + k[0] * c - k[1] * s, t.origin.y + k[0] * s + k[1] * c, 0}, xy);
    box = {std::min(box.min_x, xy[0]), std::min(box.min_y, xy[1]), std::max(box.max_x, xy[0]), std::max(box.max_y, xy[1])};
  }
  return box;
}

DgnDrawSink::Box DgnDrawSink::PlacementBox3D(const dgn::DgnTextParams3D& t) const {
  const double corners[4][2] = {{0, 0}, {t.width, 0}, {t.width, t.height}, {0, t.height}};
  Box box{kUntouchedLow, kUntouchedLow, kUntouchedHigh, kUntouchedHigh};
  for (const auto& k : corners) {
    dgn::DgnPoint3 p{k[0], k[1], 0};
    // The corner is turned about the text's own origin and only then moved there; the other order
    // would swing the origin round as well.
    dgn_quaternion_rotate_inverse(&t.rotation, &p);
    double xy[2];
    Scaled({p.x + t.origin.x, p.y + t.origin.y, p.z + t.origin.z}, xy);
    box = {std::min(box.min_x, xy[0]), std::min(box.min_y, xy[1]), std::max(box.max_x, xy[0]), std::max(box.max_y, xy[1])};
  }
  return box;
}

void DgnDrawSink::EndText(const uint8_t* text, uint32_t length, const Box& fallback) {
  tracking_text_ = false;
  // Glyphs that drew no segment leave the box inside out; the area then takes the text's placement,
  // so that it never reaches to the ends of the coordinate range.
  const Box& box = text_box_.min_x <= text_box_.max_x ? text_box_ : fallback;
  const Bstr name(dgn::MarkedToUtf8(text, length));
  if (block_) block_->AddNamedArea(box.min_x, box.min_y, box.max_x, box.max_y, 0, 0, 0, 0, 0, name.get());
  // Noted even when there is no block to take the area.
  saw_text_ = true;
}

// The font places the text on this sink's transform stack and draws its glyphs as segments, line
// strings and arcs through the sink, so they take the drawing scale, the cut-off and the pen colour
// the text's symbology set; a resource font's filled glyph comes as a complex element without a fill
// (see BeginComplex). Without a file there is no font table: nothing is drawn.
template <class Params>
void DgnDrawSink::DrawGlyphs(const Params& params, const uint8_t* text) {
  dgn::DgnFont* font = file_ && text ? file_->GetFont(params.font) : nullptr;
  if (!font) return;
  if constexpr (std::is_same_v<Params, dgn::DgnTextParams3D>) font->DrawText3D(this, &params, text);
  else font->DrawText2D(this, &params, text);
  // Gives back the reference that GetFont handed out, once the glyphs are drawn.
  font->Release();
}

// A marked wide text counts four bytes less.
static uint32_t TextLength(uint16_t length, const uint8_t* text) {
  // A marked length of 10 gives 6; one of 2 or 3 gives 0, where the subtraction would wrap round
  // to a huge unsigned value.
  if (text && length >= 2 && text[0] == 0xFF && text[1] == 0xFE) return length >= 4 ? length - 4u : 0u;
  return length;
}

void DgnDrawSink::Text2D(const dgn::DgnTextParams2D* params, const uint8_t* text, int32_t) {
  if (!params) return;
  text_box_ = {kUntouchedLow, kUntouchedLow, kUntouchedHigh, kUntouchedHigh};
  // While this is set, segments widen the box and a complex element without a fill counts as a
  // glyph. It therefore has to span the glyph drawing and nothing after it.
  tracking_text_ = true;
  DrawGlyphs(*params, text);
  tracking_text_ = false;
  // A marked text of 4 bytes counts as empty and gets no named area. The glyphs have been drawn by
  // then, whatever the length.
  if (text && TextLength(params->length, text) > 0) EndText(text, params->length, PlacementBox2D(*params));
}

void DgnDrawSink::Text3D(const dgn::DgnTextParams3D* params, const uint8_t* text, int32_t) {
  if (!params) return;
  text_box_ = {kUntouchedLow, kUntouchedLow, kUntouchedHigh, kUntouchedHigh};
  // The font may draw 2D or 3D primitives here; both end in the same box, since it is kept in
  // scaled x and y.
  tracking_text_ = true;
  DrawGlyphs(*params, text);
  tracking_text_ = false;
  if (text && TextLength(params->length, text) > 4) EndText(text, params->length, PlacementBox3D(*params));
}

// --- Diagnostics only ------------------------------------------------------------------------------

void DgnDrawSink::Point2D(const dgn::DgnPoint2*) { OutputDebugStringA("Point 2D called\r\n"); }
void DgnDrawSink::Point3D(const dgn::DgnPoint3*) { OutputDebugStringA("Point 3D called\r\n"); }
// Origin and size are ignored, and nothing reaches the block.
void DgnDrawSink::Bitmap2D(dgn::DgnBitmap*, const dgn::DgnPoint2*, double, double) {
  OutputDebugStringA("Bitmap 2D called\r\n");
}
void DgnDrawSink::Bitmap3D(dgn::DgnBitmap*, const dgn::DgnPoint3*, double, double) {
  OutputDebugStringA("Bitmap 3D called\r\n");
}

}  // namespace lumen
