// CMarkupEntity::Draw: the steps every element goes through, the dispatch by type, and the drawing
// of freehand strokes, polylines, shapes, point marks and legacy marks with their point handles.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/core/number_conversions.h"
#include "control/markup/markup_entity_draw.h"
#include "control/markup/markup_user_set.h"
#include "control/markup/text_outline.h"

namespace lumen::control {

namespace {

const CMarkupManager* DocumentOf(const CMarkupEntity& e) { return e.Owner ? e.Owner->Document : nullptr; }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number at the start of the text as atoi reads it (sign, digits), 0 when there is none.
long long LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = INT32_MAX;  // a page number never comes near
  }
  return negative ? -value : value;
}

bool HiddenByVisibility(const CMarkupEntity& e) {
  const CMarkupContext* c = e.Context;
  if (c->MarkupOff) return true;
  if (e.Layer >= 0 && e.Layer < CMarkupContext::kLayerCount && !c->LayerVisible[size_t(e.Layer)]) return true;
  return e.Owner && !e.Owner->Visible;
}

bool ShowsMeasureText(const CMarkupEntity& e) {
  if (e.Flags & markup_flag::kMeasureTextAlways) return true;
  return !(e.Flags & markup_flag::kMeasureTextNever) && !e.Context->HideMeasureText;
}

// The element's points in the scratch buffer: the smoothed curve of a curve's control points, else
// the outline followed by the holes. `outline` gets how many belong to the outline.
MarkupPoint* ScratchPoints(MarkupDrawPass& pass, int32_t* outline, int32_t* all) {
  CMarkupEntity& e = pass.e;
  if (e.SubType == markup_subtype::kCurve) {
    *outline = *all = e.BuildSmoothCurve(e.PointCount(), e.Points.data());
    return *all > 0 ? pass.context->Scratch.Points(0) : nullptr;
  }
  *outline = e.PointCount();
  *all = e.GetAllPointCount();
  MarkupPoint* points = pass.context->Scratch.Points(size_t(*all));
  if (points) std::copy(e.Points.begin(), e.Points.end(), points);
  return points;
}

// The fill style and highlighter of an area measure's outline without holes.
void AreaFill(const MarkupDrawPass& pass, int* fill, int* highlight) {
  const int16_t alternative = pass.e.Alternative;
  *highlight = pass.e.Marker;
  if (alternative == kFillHatched) {
    *fill = kFillHatched;
    if (!pass.Exporting()) *highlight = 0;
  } else if (!pass.Exporting() && (alternative == kFillOutlined || alternative == kFillSolid)) {
    *fill = alternative;
  } else {
    *fill = kFillRing;
  }
}

// The measure box of an area text centred on its anchor; LabelPosition, the label work point and
// Bounds follow it.
void PlaceAreaText(MarkupDrawPass& pass, RECT* box) {
  CMarkupEntity& e = pass.e;
  LOGFONT font = pass.font;
  font.lfHeight = LONG(pass.view.LengthToDevice(font.lfHeight));
  RECT measured{};
  pass.primitives.DrawPlainText(pass.MeasureDC(), 0, 0, pass.color, {}, e.Text, font, &measured);
  const double w = double(measured.right - measured.left) + 10, h = double(measured.bottom - measured.top);
  MarkupPoint anchor{e.Centre.x + e.AreaTextOffset.x, e.Centre.y + e.AreaTextOffset.y, 0};
  const MarkupPoint document_anchor = anchor;
  anchor = pass.ToDevice(anchor);
  e.WorkPoints[10] = anchor;
  if (pass.Exporting()) {
    const double dw = pass.view.ViewLengthToMarkup(w), dh = pass.view.ViewLengthToMarkup(h);
    e.LabelPosition = {document_anchor.x - dw / 2 + pass.view.ViewLengthToMarkup(5), document_anchor.y - dh / 2, 0};
    e.UnionExtent({{document_anchor.x - dw / 2, document_anchor.y - dh / 2, 0},
                   {document_anchor.x + dw / 2, document_anchor.y + dh / 2, 0}});
    *box = {};
    return;
  }
  const double left = anchor.x - w / 2, top = anchor.y - h / 2;
  *box = {TruncToInt(left), TruncToInt(top), TruncToInt(left + w), TruncToInt(top + h)};
  e.LabelPosition = {left + 5, top, 0};
  const MarkupPoint a = pass.view.ViewToMarkup({left, top, 0}), b = pass.view.ViewToMarkup({left + w, top + h, 0});
  e.UnionExtent(geometry::ExtentOf(std::array<MarkupPoint, 2>{a, b}.data(), 2));
}

void DrawAreaText(MarkupDrawPass& pass, const RECT& box) {
  CMarkupEntity& e = pass.e;
  if (!ShowsMeasureText(e)) return;
  if (pass.Exporting()) {
    LOGFONT font = pass.font;
    int32_t width = 0, height = 0;
    DrawElementOutlineText(pass, 1, &font, &width, &height);
    return;
  }
  if (!(e.Flags & markup_flag::kNoLabelBackground)) {
    pass.primitives.DrawRectangle(pass.dc, kFillOutlined, 0, pass.color, pass.second, 1,
                                  {double(box.left), double(box.top), 0}, {double(box.right), double(box.bottom), 0});
  }
  LOGFONT font = pass.font;
  font.lfHeight = LONG(pass.view.LengthToDevice(font.lfHeight));
  pass.primitives.DrawPlainText(pass.dc, 1, e.Alternative == kFillSolid ? 0 : e.Marker, pass.color, e.LabelPosition,
                                e.Text, font, nullptr);
}

// The outline and its holes as rings; for the sink an open outline ring is closed first.
void DrawAreaWithHoles(MarkupDrawPass& pass, const MarkupPoint* points, int32_t outline, int32_t all) {
  CMarkupEntity& e = pass.e;
  std::vector<MarkupPoint> rings(points, points + all);
  std::vector<int32_t> sizes{outline};
  sizes.insert(sizes.end(), e.HoleSizes.begin(), e.HoleSizes.end());
  const bool open = outline > 0 && (points[0].x != points[outline - 1].x || points[0].y != points[outline - 1].y);
  if (pass.Exporting() && open) {
    rings.insert(rings.begin() + outline, points[0]);
    ++sizes[0];
  }
  pass.primitives.DrawPolyPolygon(pass.dc, e.Alternative, e.Alternative == kFillHatched ? 0 : e.Marker, pass.color,
                                  pass.second, pass.deviceWidth, e.HatchStyle, int(sizes.size()), sizes.data(),
                                  int(rings.size()), rings.data());
}

void DrawPointHandles(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  for (size_t i = 0; i < e.Points.size(); ++i) {
    MarkupPoint p = e.Points[i];
    geometry::RotatePointDegrees(e.Rotation, e.Centre, &p);
    p = pass.view.MarkupToView(p);
    if (e.SubType == markup_subtype::kCurve && i % 2 == 1) {
      pass.primitives.DrawRoundHandle(pass.dc, p);
    } else {
      pass.primitives.DrawSquareHandle(pass.dc, p);
    }
  }
}

// The revision cloud around the box into the scratch points; 0 when it cannot be had.
int32_t BuildRevisionCloud(CMarkupContext* context, const MarkupPoint& a, const MarkupPoint& b) {
  const int needed = BuildCloudRectangle(a.x, a.y, b.x, b.y, nullptr, 0);
  MarkupPoint* points = needed > 0 ? context->Scratch.Points(size_t(needed)) : nullptr;
  return points ? BuildCloudRectangle(a.x, a.y, b.x, b.y, points, needed) : 0;
}

}  // namespace

bool MarkupElementMatchesPage(uint16_t version, std::string_view layout, std::string_view view,
                              std::string_view layout_name, std::string_view page) {
  if (version < kPageMatchVersion) {
    return (layout == "Default" || layout == "Model") && (view == "Default" || view == layout_name);
  }
  if (StartsWith(layout_name, layout) || (layout_name == "Default" && layout == page)) {
    if (view == page || (view == "Contents" && (page == "Default" || StartsWith(page, layout)))) return true;
  }
  const long long number = LeadingNumber(view);
  if (number <= 0) return false;
  const size_t digit = page.find_first_of("0123456789");
  return digit != std::string_view::npos && LeadingNumber(page.substr(digit)) == number;
}

ManagerDocumentView::ManagerDocumentView(const CMarkupManager* document)
    : d_(document), base_(document ? static_cast<const MarkupDocumentView&>(*document) : NoDocumentView()) {}

MarkupDrawPass::MarkupDrawPass(CMarkupEntity& element, const CMarkupManager* document, HDC device, int drawing_mode,
                               IKvExportSink* export_sink)
    : e(element),
      context(element.Context),
      view(document),
      dc(device),
      mode(drawing_mode),
      sink(export_sink),
      primitives(element.Context, CMarkupEntity::HighlightRop(view.PageBackground())) {
  second = view.PageBackground();
  color = e.Type == markup_type::kFreehand ? second : context->SingleColorMode ? context->SingleColor : e.Color;
  const double document_width = e.Width == 0 ? 1.0 : e.Width;
  if (sink) {
    SendColor1(sink, color);
    SendColor2(sink, color);
    sink->SetRasterOp(e.Marker ? R2_MASKPEN : R2_COPYPEN);
    sink->SetLineWidth(TruncToInt(document_width));
    primitives.SetSink(sink, view.SinkHeight(), TruncToInt(document_width), context->ExportHatch != 0);
  }
  deviceWidth = e.Width == 0 ? 1.0 : view.LengthToDevice(e.Width);
  if (!(deviceWidth > 0)) deviceWidth = 1.0;
  font = e.Font;
}

MarkupDrawPass::~MarkupDrawPass() {
  if (screenDC_) ReleaseDC(nullptr, screenDC_);
}

HDC MarkupDrawPass::MeasureDC() {
  if (dc) return dc;
  if (!screenDC_) screenDC_ = GetDC(nullptr);
  return screenDC_;
}

MarkupPoint MarkupDrawPass::TurnedToDevice(MarkupPoint p) const {
  geometry::RotatePointDegrees(e.Rotation, e.Centre, &p);
  return ToDevice(p);
}

int CMarkupEntity::Draw(HDC dc, int mode) {
  if (IsDeleted || Hidden) return 0;
  const CMarkupManager* document = DocumentOf(*this);
  const std::string_view layout_name = document ? std::string_view(document->LayoutName) : "Default";
  const std::string_view page = document ? std::string_view(document->ViewName) : "Default";
  if (!MarkupElementMatchesPage(Version, Layout, View, layout_name, page)) return 0;
  // Hidden elements are not drawn whatever their colour; only the selection frame stays while
  // markup as a whole is shown.
  if (HiddenByVisibility(*this) && (Type != markup_type::kSelectionFrame || Context->MarkupOff)) return 0;
  IKvExportSink* sink = SinkMode ? Sink : nullptr;
  if (!sink && !dc) mode = markup_draw_mode::kGeometry;
  MarkupDrawPass pass(*this, document, dc, mode, sink);
  switch (Type) {
    case markup_type::kEmpty:
      return 0;
    case markup_type::kFreehand:
      return DrawFreehand(pass);
    case markup_type::kPolyline:
      return DrawPolylines(pass);
    case markup_type::kShape:
      return DrawShape(pass);
    case markup_type::kArrow:
      return SubType == markup_subtype::kArrowLine ? DrawArrowLine(pass) : DrawDimension(pass);
    case markup_type::kText:
      return SubType == markup_subtype::kNote ? DrawNoteOrLink(pass) : DrawTextElement(pass);
    case markup_type::kLinkIcon:
      return DrawNoteOrLink(pass);
    case markup_type::kPicture:
      return DrawPicture(pass);
    case markup_type::kSelectionFrame:
      return DrawSelectionFrame(pass);
    case markup_type::kPointMark:
      return DrawPointMark(pass);
    case markup_type::kLegacyMark:
      return DrawLegacyMark(pass);
    default:
      return 1;
  }
}

int CMarkupEntity::DrawToSink(IKvExportSink* sink) {
  if (!sink) return 0;
  SinkMode = 1;
  Sink = sink;
  const int drawn = Draw(nullptr, markup_draw_mode::kDraw);
  SinkMode = 0;
  Sink = nullptr;
  return drawn;
}

int DrawFreehand(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  if (pass.Exporting()) return 1;
  if (e.Points.empty()) return 0;
  const int32_t count = e.GetAllPointCount();
  MarkupPoint* points = pass.context->Scratch.Points(size_t(count));
  if (!points) return 0;
  std::copy(e.Points.begin(), e.Points.end(), points);
  e.SetExtentFromPoints(pass.view, count, points, e.Width);
  for (int32_t i = 0; i < count; ++i) points[i] = pass.view.MarkupToView(points[i]);
  if (pass.Drawing()) {
    pass.primitives.DrawPolygon(pass.dc, kFillOpenLine, 0, pass.second, pass.second, pass.deviceWidth, e.HatchStyle,
                                e.LineStyle, points, count);
  }
  return 1;
}

int DrawPolylines(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  if (e.Points.empty()) return 0;
  int32_t outline = 0, all = 0;
  MarkupPoint* points = ScratchPoints(pass, &outline, &all);
  if (!points || outline <= 0) return 0;
  e.SetExtentFromPoints(pass.view, outline, points, pass.deviceWidth);
  if (!pass.Exporting()) {
    for (int32_t i = 0; i < all; ++i) points[i] = pass.view.MarkupToView(points[i]);
  }
  const bool area_text = e.SubType == markup_subtype::kAreaMeasure && !e.Text.empty() && outline >= 3;
  RECT box{};
  if (area_text) PlaceAreaText(pass, &box);
  if (pass.Drawing()) {
    if (!area_text) {
      pass.primitives.DrawPolygon(pass.dc, e.Alternative, e.Marker, pass.color, pass.second, pass.deviceWidth,
                                  e.HatchStyle, e.LineStyle, points, outline);
    } else if (e.HoleCount() == 0) {
      int fill = 0, highlight = 0;
      AreaFill(pass, &fill, &highlight);
      pass.primitives.DrawPolygon(pass.dc, fill, highlight, pass.color, pass.second, pass.deviceWidth, e.HatchStyle,
                                  e.LineStyle, points, outline);
    } else {
      DrawAreaWithHoles(pass, points, outline, all);
    }
    if (area_text) DrawAreaText(pass, box);
  }
  if (pass.mode == markup_draw_mode::kEdited && !pass.Exporting()) {
    DrawPointHandles(pass);
    if (e.SubType == markup_subtype::kAreaMeasure) pass.primitives.DrawSquareHandle(pass.dc, e.WorkPoints[10]);
  }
  return 1;
}

int DrawShape(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  int32_t count = 0;
  switch (e.SubType) {
    case markup_subtype::kRectangle:
      count = e.BuildRectangleOutline(e.Corner1, e.Corner2);
      break;
    case markup_subtype::kRoundedRectangle:
      count = e.BuildRoundedRectangleOutline(e.Corner1, e.Corner2);
      break;
    case markup_subtype::kEllipse:
      count = e.BuildEllipseOutline(e.Corner1, e.Corner2);
      break;
    case markup_subtype::kCloud:
      count = pass.context->RevcloudStyle ? BuildRevisionCloud(pass.context, e.Corner1, e.Corner2)
                                          : e.BuildCloudOutline(e.Corner1, e.Corner2);
      break;
    case markup_subtype::kOutlineCloud:
      count = BuildRevisionCloud(pass.context, e.Corner1, e.Corner2);
      break;
    default:
      return 1;
  }
  MarkupPoint* points = pass.context->Scratch.Points(0);
  if (count <= 0 || !points) return 1;
  e.SetExtentFromPoints(pass.view, count, points, e.Width);
  for (int32_t i = 0; i < count; ++i) points[i] = pass.TurnedToDevice(points[i]);
  if (pass.Drawing()) {
    pass.primitives.DrawPolygon(pass.dc, e.Alternative, e.Marker, pass.color, pass.second, pass.deviceWidth,
                                e.HatchStyle, e.LineStyle, points, count);
  }
  return 1;
}

int DrawPointMark(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  const MarkupPoint a = e.Corner1, b = e.Corner2;
  if (e.Alternative == 0) {
    const double radius = (b.x - a.x) / 2;
    MarkupPoint centre{a.x + radius, a.y + radius, 0};
    const double device_radius = pass.Exporting() ? radius : pass.view.LengthToDevice(radius);
    const int32_t outline = e.BuildRectangleOutline(a, b);
    if (outline > 0) e.SetExtentFromPoints(pass.view, outline, pass.context->Scratch.Points(0), 0);
    centre = pass.ToDevice(centre);
    if (pass.Drawing()) {
      pass.primitives.DrawCircle(pass.dc, kFillSolid, e.Marker, pass.color, pass.second, 0, centre.x, centre.y,
                                 device_radius);
    }
    return 1;
  }
  const double left = std::min(a.x, b.x), right = std::max(a.x, b.x), top = std::min(a.y, b.y),
               bottom = std::max(a.y, b.y);
  const double mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
  int32_t count = 0;
  MarkupPoint* points = nullptr;
  if (e.Alternative == 1) {
    count = e.BuildRectangleOutline(a, b);
    points = pass.context->Scratch.Points(0);
  } else if (e.Alternative == 2 || e.Alternative == 3) {
    count = e.Alternative == 2 ? 5 : 4;
    points = pass.context->Scratch.Points(size_t(count));
    if (points && e.Alternative == 2) {
      const MarkupPoint diamond[5] = {{left, mid_y, 0}, {mid_x, top, 0}, {right, mid_y, 0}, {mid_x, bottom, 0},
                                      {left, mid_y, 0}};
      std::copy(diamond, diamond + 5, points);
    } else if (points) {
      const MarkupPoint triangle[4] = {{left, top, 0}, {right, top, 0}, {mid_x, bottom, 0}, {left, top, 0}};
      std::copy(triangle, triangle + 4, points);
    }
  }
  if (!points || count <= 0) return 1;
  e.SetExtentFromPoints(pass.view, count, points, 0);
  for (int32_t i = 0; i < count; ++i) points[i] = pass.TurnedToDevice(points[i]);
  if (pass.Drawing()) {
    pass.primitives.DrawPolygon(pass.dc, kFillSolid, e.Marker, pass.color, pass.second, pass.deviceWidth,
                                e.HatchStyle, e.LineStyle, points, count);
  }
  return 1;
}

int DrawLegacyMark(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  if (pass.Exporting()) return 1;
  const MarkupPoint origin = e.Points.empty() ? e.Corner1 : e.Points.front();
  const MarkupPoint end{origin.x + (e.Corner2.x - e.Corner1.x), origin.y + (e.Corner2.y - e.Corner1.y), origin.z};
  e.Bounds = {{std::min(origin.x, end.x), std::min(origin.y, end.y), origin.z},
              {std::max(origin.x, end.x), std::max(origin.y, end.y), origin.z}};
  e.Centre = {(e.Bounds.min.x + e.Bounds.max.x) / 2, (e.Bounds.min.y + e.Bounds.max.y) / 2, origin.z};
  return 1;
}

// --- Outline text ---

namespace {

// The outliner of one text drawing: glyphs filled on the DC, or sent to the sink as outlines or,
// when texts are exported as texts, as lines of text.
class ElementOutliner {
 public:
  explicit ElementOutliner(MarkupDrawPass& pass)
      : pass_(pass), outline_([this](HDC dc, const MarkupPoint* points, const int* counts, int polygons) {
          Fill(dc, points, counts, polygons);
        }) {}

  void MeasureLine(const LOGFONT& font, std::string_view line, int32_t* width, int32_t* height) {
    outline_.MeasureLine(font, line, width, height);
  }
  void DrawLine(HDC dc, const LOGFONT& font, int32_t index, std::string_view line) {
    CMarkupEntity& e = pass_.e;
    if (pass_.Exporting() && pass_.context->ExportTextAsText) {
      MarkupPoint at = e.LabelPosition;
      geometry::RotatePointDegrees(e.Rotation, e.Centre, &at);
      const std::string text(line);
      pass_.sink->PutText(TruncToInt(at.x), TruncToInt(pass_.view.SinkHeight() - at.y), text.c_str());
      return;
    }
    outline_.DrawLine(dc, font, index, line);
  }

 private:
  void Fill(HDC dc, const MarkupPoint* points, const int* counts, int polygons) {
    CMarkupEntity& e = pass_.e;
    if (!pass_.Exporting()) {
      e.FillOutline(pass_.view, dc, points, counts, polygons);
      return;
    }
    int64_t total = 0;
    for (int i = 0; i < polygons; ++i) total += std::max(0, counts[i]);
    std::vector<MarkupPoint> placed(points, points + total);
    for (MarkupPoint& p : placed) {
      p.x += e.LabelPosition.x, p.y += e.LabelPosition.y;
      geometry::RotatePointDegrees(e.Rotation, e.Centre, &p);
    }
    const std::vector<int32_t> sizes(counts, counts + polygons);
    pass_.primitives.DrawPolyPolygon(nullptr, kFillSolid, e.Marker, pass_.color, pass_.second, 1, e.HatchStyle,
                                     polygons, sizes.data(), int(placed.size()), placed.data());
  }

  MarkupDrawPass& pass_;
  CTextOutline outline_;
};

}  // namespace

void DrawElementOutlineText(MarkupDrawPass& pass, int draw, LOGFONT* font, int32_t* width, int32_t* height) {
  CMarkupEntity& e = pass.e;
  *width = *height = 0;
  if (e.Text.empty()) return;
  if (font->lfHeight > 0) font->lfHeight = -font->lfHeight;
  if (draw && pass.Exporting() && pass.context->ExportTextAsText) {
    LOGFONT sent = *font;
    if (e.Rotation != 0) sent.lfEscapement = -10 * e.Rotation;
    pass.sink->SetFont(60, &sent);
  }
  ElementOutliner outliner(pass);
  DrawOutlineText(outliner, pass.MeasureDC(), draw, e.Text, font, width, height);
}

}  // namespace lumen::control
