// Drawing of arrow lines and dimensions (type 4), texts and callouts and notes (type 5) and link
// icons (type 6): arrowheads and end marks, measure-text boxes with their placement and turning,
// text frames and callout leaders.
#include <algorithm>
#include <array>
#include <cmath>

#include "kernel/angle_degrees.h"
#include "control/core/number_conversions.h"
#include "control/markup/markup_entity_draw.h"
#include "control/markup/markup_user_set.h"

namespace lumen::control {

namespace {

constexpr double kTiny = 1e-6;

// The z of both points is dropped, so the result always lies in the plane z = 0.
MarkupPoint Middle(const MarkupPoint& a, const MarkupPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, 0}; }

// atan2 of a - b in radians, 0 when both differences are tiny.
double AngleOf(const MarkupPoint& a, const MarkupPoint& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::fabs(dx) < kTiny && std::fabs(dy) < kTiny ? 0.0 : std::atan2(dy, dx);
}

// An angle in whole degrees turned so that a label along it reads left to right.
double ReadableDegrees(double degrees) {
  // One added turn is enough because atan2 stays within -180 to 180 degrees. The result may pass
  // 360: -135 becomes 225 and then 405, which is 45 for the sine and cosine the callers feed it
  // to. Exactly 90 and 270 are left as they are.
  if (degrees < 0) degrees += 360;
  if (degrees > 90 && degrees < 270) degrees += 180;
  return degrees;
}

// The element's own "always" flag wins over its "never" flag and over the context's
// HideMeasureText; the context only decides when neither flag is set.
bool ShowsMeasureText(const CMarkupEntity& e) {
  if (e.Flags & markup_flag::kMeasureTextAlways) return true;
  return !(e.Flags & markup_flag::kMeasureTextNever) && !e.Context->HideMeasureText;
}

// Bounds of the first `count` work points, grown by `width`; in 2D the points are then turned and
// made device points.
void PlaceWorkPoints(MarkupDrawPass& pass, int count, double width) {
  CMarkupEntity& e = pass.e;
  // The extent has to be taken first: the loop below overwrites the same points with device
  // coordinates, while 2D bounds are kept in document units. In 3D the points already are view
  // pixels and stay untouched.
  e.SetExtentFromPoints(pass.view, count, e.WorkPoints.data(), width);
  if (pass.view.IsThreeD()) return;
  for (int i = 0; i < count; ++i) e.WorkPoints[size_t(i)] = pass.TurnedToDevice(e.WorkPoints[size_t(i)]);
}

void Triangle(MarkupDrawPass& pass, const MarkupPoint& tip, const MarkupPoint& a, const MarkupPoint& b) {
  // The tip is repeated as the fourth point to close the outline.
  const MarkupPoint points[4] = {tip, a, b, tip};
  pass.primitives.DrawPolygon(pass.dc, kFillSolid, pass.e.Marker, pass.color, pass.second, pass.deviceWidth,
                              pass.e.HatchStyle, pass.e.LineStyle, points, 4);
}

void Line(MarkupDrawPass& pass, const MarkupPoint& a, const MarkupPoint& b) {
  pass.primitives.DrawLine(pass.dc, pass.e.Marker, pass.color, pass.deviceWidth, a, b);
}

// The measured size of the text in device pixels at `height` (a document height when `scaled`).
void MeasureText(MarkupDrawPass& pass, bool scaled, double* width, double* height) {
  // The height is scaled in a copy, since pass.font keeps the unscaled height that later steps
  // scale again for themselves. The width handed back includes 10 pixels of padding, 5 for each
  // side; callers that want the bare text width subtract it.
  LOGFONT font = pass.font;
  if (scaled) font.lfHeight = LONG(pass.view.LengthToDevice(font.lfHeight));
  RECT r{};
  pass.primitives.DrawPlainText(pass.MeasureDC(), 0, 0, pass.color, {}, pass.e.Text, font, &r);
  *width = double(r.right - r.left) + 10;
  *height = double(r.bottom - r.top);
}

}  // namespace

// Work points 0 and 1 are the line's ends, 2 and 3 the head at point 0, 4 and 5 the head at point
// 1. Alternative 1 is one filled head, 3 two filled heads, 2 two open heads, and other values give
// one open head at point 0.
int DrawArrowLine(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  const bool three_d = pass.view.IsThreeD();
  e.ComputeArrowGeometry(pass.view, false, e.Alternative, TruncToInt(pass.deviceWidth), e.Corner1, e.Corner2);
  // The width has to be in the unit of the points: whole pixels in 3D, where they are view pixels,
  // and the document width in 2D.
  PlaceWorkPoints(pass, 6, three_d ? std::trunc(pass.view.LengthToDevice(e.Width)) : e.Width);
  // A pass that does not draw still leaves the new extent in the element, so this return must stay
  // below the geometry.
  if (!pass.Drawing()) return 1;
  const auto& w = e.WorkPoints;
  const bool filled = e.Alternative == 1 || e.Alternative == 3;
  // With a filled head the shaft stops at the middle of the triangle's base instead of its tip, so
  // a thick line does not show beside the point.
  const MarkupPoint start = filled ? Middle(w[2], w[3]) : w[0];
  const MarkupPoint end = e.Alternative == 3 ? Middle(w[4], w[5]) : w[1];
  Line(pass, start, end);
  if (filled) {
    Triangle(pass, w[0], w[2], w[3]);
    if (e.Alternative == 3) Triangle(pass, w[1], w[4], w[5]);
  } else {
    Line(pass, w[0], w[2]);
    Line(pass, w[0], w[3]);
    if (e.Alternative == 2) {
      Line(pass, w[1], w[4]);
      Line(pass, w[1], w[5]);
    }
  }
  if (pass.mode == markup_draw_mode::kEdited && !pass.Exporting()) {
    for (int i : {0, 1, 10}) pass.primitives.DrawSquareHandle(pass.dc, w[size_t(i)]);
  }
  return 1;
}

namespace {

// The dimension's measure text: its box about the label anchor, LabelPosition and Bounds; then, when
// drawing, the text itself.
struct DimensionLine {
  MarkupPoint q1, q2;       // the dimension line's ends where the primitives want them
  MarkupPoint doc1, doc2;   // the same in document coordinates (2D)
};

// Must run after PlaceWorkPoints, because it only widens the bounds that call has set. The box
// size goes out in pixels in every mode; the anchor goes out in document coordinates in 2D and in
// view pixels in 3D.
void PlaceDimensionText(MarkupDrawPass& pass, const DimensionLine& line, double* box_width, double* box_height,
                        MarkupPoint* anchor_doc) {
  CMarkupEntity& e = pass.e;
  const bool three_d = pass.view.IsThreeD();
  MeasureText(pass, !pass.Exporting(), box_width, box_height);
  const double w = *box_width, h = *box_height;
  if (pass.Exporting()) {
    // In document units about the middle of the line, moved off it as on the screen.
    const double dw = pass.view.ViewLengthToMarkup(w), dh = pass.view.ViewLengthToMarkup(h);
    MarkupPoint anchor = Middle(line.doc1, line.doc2);
    const double b = ReadableDegrees(AngleOf(line.q1, line.q2) / kRadiansPerDegree) * kRadiansPerDegree;
    // Half the text height plus a tenth, so the label clears the line. On screen, a height of 20
    // gives 11 pixels: for a level line the label-before flag lowers y by 11 and the label-after
    // flag raises it by 11. With both flags set the two shifts cancel out.
    const double shift = 1.1 * dh / 2;
    if (e.Flags & markup_flag::kLabelBefore) anchor.x += shift * std::cos(b - M_PI / 2), anchor.y += shift * std::sin(b - M_PI / 2);
    if (e.Flags & markup_flag::kLabelAfter) anchor.x += shift * std::cos(b + M_PI / 2), anchor.y += shift * std::sin(b + M_PI / 2);
    *anchor_doc = anchor;
    // The 5 pixels are the left half of the padding MeasureText added, converted to document units
    // here.
    e.LabelPosition = {anchor.x - dw / 2 + pass.view.ViewLengthToMarkup(5), anchor.y - dh / 2, 0};
    e.UnionExtent({{anchor.x - dw / 2, anchor.y - dh / 2, 0}, {anchor.x + dw / 2, anchor.y + dh / 2, 0}});
    return;
  }
  // On screen a 3D label sits at the element's Centre, and the before and after flags have no
  // effect on it.
  MarkupPoint anchor = three_d ? e.Centre : Middle(line.q1, line.q2);
  if (!three_d) {
    const double b = ReadableDegrees(AngleOf(line.q1, line.q2) / kRadiansPerDegree) * kRadiansPerDegree;
    const double shift = 1.1 * h / 2;
    if (e.Flags & markup_flag::kLabelBefore) anchor.x += shift * std::cos(b - M_PI / 2), anchor.y += shift * std::sin(b - M_PI / 2);
    if (e.Flags & markup_flag::kLabelAfter) anchor.x += shift * std::cos(b + M_PI / 2), anchor.y += shift * std::sin(b + M_PI / 2);
  }
  // Slot 10 lies beyond the ten points PlaceWorkPoints converts, so the anchor is stored already
  // in device coordinates. The label frame and the third edit handle are drawn from it; an
  // exporting pass returns above without setting it.
  e.WorkPoints[10] = anchor;
  e.LabelPosition = {anchor.x - w / 2 + 5, anchor.y - h / 2, 0};
  *anchor_doc = three_d ? anchor : pass.view.ViewToMarkup(anchor);
  if (!three_d) {
    // Both corners are converted and then passed through ExtentOf, because a mirrored axis can
    // swap which of them is the lower one.
    const MarkupPoint a = pass.view.ViewToMarkup({anchor.x - w / 2, anchor.y - h / 2, 0});
    const MarkupPoint c = pass.view.ViewToMarkup({anchor.x + w / 2, anchor.y + h / 2, 0});
    e.UnionExtent(geometry::ExtentOf(std::array<MarkupPoint, 2>{a, c}.data(), 2));
  }
}

void DrawDimensionText(MarkupDrawPass& pass, const DimensionLine& line, double w, double h,
                       const MarkupPoint& anchor_doc) {
  CMarkupEntity& e = pass.e;
  if (!ShowsMeasureText(e)) return;
  const bool framed = !(e.Flags & markup_flag::kNoLabelBackground);
  // The marker is changed in the element itself and put back on both ways out below. A new return
  // in between would have to restore it too, or the element would lose its highlighter.
  const int marker = e.Marker;
  e.Marker = 0;  // measure texts never take the highlighter
  if (!(e.Flags & markup_flag::kLabelAlongLine) || pass.view.IsThreeD()) {
    if (pass.Exporting()) {
      if (framed) pass.sink->SetBackground2();
      SendColor2(pass.sink, pass.color);
      LOGFONT font = pass.font;
      int32_t tw = 0, th = 0;
      DrawElementOutlineText(pass, 1, &font, &tw, &th);
    } else {
      const MarkupPoint& a = e.WorkPoints[10];
      if (framed) {
        pass.primitives.DrawRectangle(pass.dc, kFillOutlined, 0, pass.color, pass.second, 1,
                                      {a.x - w / 2, a.y - h / 2, 0}, {a.x + w / 2, a.y + h / 2, 0});
      }
      LOGFONT font = pass.font;
      // The same scaling as in MeasureText, so the text fits the box that was measured for it.
      font.lfHeight = LONG(pass.view.LengthToDevice(font.lfHeight));
      pass.primitives.DrawPlainText(pass.dc, 1, 0, pass.color, e.LabelPosition, e.Text, font, nullptr);
    }
    e.Marker = marker;
    return;
  }
  // Along the line: the label turns with it, in whole degrees, and reads left to right.
  double c = std::trunc(AngleOf(line.doc1, line.doc2) / kRadiansPerDegree);
  if (c < 0) c += 360;
  if (c > 90 && c < 270) c += 180;
  if (c > 359) c -= 360;
  // DrawElementOutlineText is given the pass and no angle or position, so the label's values are
  // lent to the element for that call. All three fields are restored afterwards, otherwise the
  // dimension would keep the label's rotation and centre.
  const int16_t rotation = e.Rotation;
  const MarkupPoint label = e.LabelPosition, centre = e.Centre;
  e.Rotation = int16_t(c);
  e.Centre = anchor_doc;
  const double dw = pass.Exporting() ? pass.view.ViewLengthToMarkup(w) : pass.view.ViewLengthToMarkup(w);
  const double dh = pass.view.ViewLengthToMarkup(h);
  if (framed) {
    std::array<MarkupPoint, 5> corners = {{{anchor_doc.x - dw / 2, anchor_doc.y - dh / 2, 0},
                                           {anchor_doc.x + dw / 2, anchor_doc.y - dh / 2, 0},
                                           {anchor_doc.x + dw / 2, anchor_doc.y + dh / 2, 0},
                                           {anchor_doc.x - dw / 2, anchor_doc.y + dh / 2, 0},
                                           {anchor_doc.x - dw / 2, anchor_doc.y - dh / 2, 0}}};
    for (MarkupPoint& p : corners) {
      // The corners are turned here about the anchor, so plain ToDevice follows; TurnedToDevice
      // would add a second turn.
      geometry::RotatePointRadians(c * kRadiansPerDegree, anchor_doc, &p);
      p = pass.ToDevice(p);
    }
    pass.primitives.DrawPolygon(pass.dc, kFillOutlined, 0, pass.color, pass.second, 1.0, e.HatchStyle, e.LineStyle,
                                corners.data(), 5);
  }
  e.LabelPosition = {anchor_doc.x - dw / 2, anchor_doc.y - dh / 2, 0};
  LOGFONT font = pass.font;
  int32_t tw = 0, th = 0;
  DrawElementOutlineText(pass, 1, &font, &tw, &th);
  e.Rotation = rotation, e.LabelPosition = label, e.Centre = centre;
  e.Marker = marker;
}

// Points 2 and 3 belong to the mark at q1, points 4 and 5 to the one at q2. An unknown Alternative
// draws no marks.
void DrawEndMarks(MarkupDrawPass& pass, const DimensionLine& line) {
  CMarkupEntity& e = pass.e;
  const auto& w = e.WorkPoints;
  const MarkupPoint& a = line.q1;
  const MarkupPoint& b = line.q2;
  switch (e.Alternative) {
    case 0:
      Line(pass, a, w[2]), Line(pass, a, w[3]), Line(pass, b, w[4]), Line(pass, b, w[5]);
      break;
    case 1:
      // The dot is as wide as the arrowhead would be: head points 6 apart give a radius of 3.
      pass.primitives.DrawCircle(pass.dc, kFillSolid, e.Marker, pass.color, pass.second, 1.0, a.x, a.y,
                                 std::hypot(w[2].x - w[3].x, w[2].y - w[3].y) / 2);
      pass.primitives.DrawCircle(pass.dc, kFillSolid, e.Marker, pass.color, pass.second, 1.0, b.x, b.y,
                                 std::hypot(w[4].x - w[5].x, w[4].y - w[5].y) / 2);
      break;
    case 2:
    case 3:
      if (e.Alternative == 2) {
        Line(pass, a, w[2]), Line(pass, a, w[3]), Line(pass, b, w[4]), Line(pass, b, w[5]);
      } else {
        Triangle(pass, a, w[2], w[3]);
        Triangle(pass, b, w[4], w[5]);
      }
      // Alternatives 2 and 3 add a segment at each end, from work points 6 to 9; these are why
      // DrawDimension places ten points where an arrow line places six.
      Line(pass, w[6], w[7]);
      Line(pass, w[8], w[9]);
      break;
    default:
      break;
  }
}

}  // namespace

int DrawDimension(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  const bool three_d = pass.view.IsThreeD();
  DimensionLine line;
  if (!three_d) {
    // The offset runs at right angles to the measured line, and its side depends on the corner
    // order. With corners (10,0) and (0,0) the angle is 0 and an offset of 5 gives (10,5) and
    // (0,5); with the corners swapped the line lands at y = -5.
    const double a = AngleOf(e.Corner1, e.Corner2);
    double dx = std::cos(a + M_PI / 2), dy = std::sin(a + M_PI / 2);
    if (e.SubType == markup_subtype::kVertical) dx = 1, dy = 0;
    if (e.SubType == markup_subtype::kHorizontal) dx = 0, dy = -1;
    line.doc1 = {e.Corner1.x + e.DimensionOffset * dx, e.Corner1.y + e.DimensionOffset * dy, 0};
    line.doc2 = {e.Corner2.x + e.DimensionOffset * dx, e.Corner2.y + e.DimensionOffset * dy, 0};
    // Flattens the line so it spans only the vertical or horizontal distance. For a vertical
    // dimension with corners (2,0) and (5,8) and offset 4, the ends are first (6,0) and (9,8), and
    // the second then becomes (6,8), a length of 8.
    if (e.SubType == markup_subtype::kVertical) line.doc2.x = line.doc1.x;
    if (e.SubType == markup_subtype::kHorizontal) line.doc2.y = line.doc1.y;
    e.ComputeArrowGeometry(pass.view, true, e.Alternative, TruncToInt(pass.deviceWidth), line.doc1, line.doc2);
    // Points 0 and 1 are replaced by the measured corners, from which the extension lines and
    // handles are drawn. This belongs after ComputeArrowGeometry, which works on the shifted line,
    // and before PlaceWorkPoints, so that the corners count in the extent and are converted with
    // the rest.
    e.WorkPoints[0] = e.Corner1;
    e.WorkPoints[1] = e.Corner2;
  } else {
    // In 3D the dimension line joins the corners directly: DimensionOffset and the subtype are not
    // used, and the document and device ends are the same view pixels.
    line.doc1 = line.q1 = pass.view.MarkupToView(e.Corner1);
    line.doc2 = line.q2 = pass.view.MarkupToView(e.Corner2);
    e.ComputeArrowGeometry(pass.view, true, e.Alternative, TruncToInt(pass.deviceWidth + 0.5), line.q1, line.q2);
  }
  PlaceWorkPoints(pass, 10, three_d ? std::trunc(pass.view.LengthToDevice(e.Width)) : e.Width);
  if (!three_d) {
    line.q1 = pass.TurnedToDevice(line.doc1);
    line.q2 = pass.TurnedToDevice(line.doc2);
  }
  double w = 0, h = 0;
  MarkupPoint anchor_doc;
  // Called before the drawing check so that the bounds take in the label even when nothing is
  // drawn.
  PlaceDimensionText(pass, line, &w, &h, &anchor_doc);
  if (!pass.Drawing()) return 1;
  Line(pass, line.q1, line.q2);
  if (!three_d) {
    Line(pass, line.q1, e.WorkPoints[0]);
    Line(pass, line.q2, e.WorkPoints[1]);
  }
  // The order decides what covers what: the label goes over the line, and the end marks go over
  // the label.
  DrawDimensionText(pass, line, w, h, anchor_doc);
  DrawEndMarks(pass, line);
  if (pass.mode == markup_draw_mode::kEdited && !pass.Exporting()) {
    for (int i : {0, 1, 10}) pass.primitives.DrawSquareHandle(pass.dc, e.WorkPoints[size_t(i)]);
  }
  return 1;
}

// --- Texts ---

namespace {

// Document units in 2D, view pixels in 3D; in both cases min has to stay the lower corner, as the
// frame builders and the leader take it for granted.
struct TextBox {
  MarkupPoint min, max;
};

// The frame of a text by its Alternative into the scratch points: the count, or 0 for none; the
// box grows as the frame needs.
int32_t BuildTextFrame(MarkupDrawPass& pass, TextBox* box) {
  CMarkupEntity& e = pass.e;
  const double w = box->max.x - box->min.x, h = box->max.y - box->min.y;
  // The fractions passed in come from w and h as measured before any growth. A text of 160 by 32
  // with margins of w / 16 and h / 16 gains 10 on the left, 10 on the right and 2 at max.y.
  auto grow = [&](double left_right, double top, double bottom) {
    box->min.x -= left_right, box->max.x += left_right, box->min.y -= top, box->max.y += bottom;
  };
  switch (e.Alternative) {
    case 0:
      grow(w / 16, 0, h / 16);
      e.BuildRectangleOutline(box->min, box->max);
      // The count of 0 means no frame is drawn and the caller takes the extent from the box, which
      // has still been grown.
      return 0;
    case 2:
    case 5:
      grow(w / 15, 0, h / 15);
      return e.BuildRoundedRectangleOutline(box->min, box->max);
    case 3:
    case 6: {
      grow(w / 6, h / 6, h / 6);
      if (!pass.context->RevcloudStyle) return e.BuildCloudOutline(box->min, box->max);
      // The first call, with a null buffer, only counts the points; the second fills scratch
      // memory of that size. Without memory the frame is left out and the text is still drawn.
      const int needed = BuildCloudRectangle(box->min.x, box->min.y, box->max.x, box->max.y, nullptr, 0);
      MarkupPoint* points = needed > 0 ? pass.context->Scratch.Points(size_t(needed)) : nullptr;
      return points ? BuildCloudRectangle(box->min.x, box->min.y, box->max.x, box->max.y, points, needed) : 0;
    }
    case 7:
    case 8: {
      // Equal sides make the ellipse a circle. Its radius is 0.75 of the longer text side, and
      // half the diagonal of a square text is about 0.71 of it, so the corners stay inside.
      const double side = 1.5 * std::max(w, h);
      const MarkupPoint c = Middle(box->min, box->max);
      box->min = {c.x - side / 2, c.y - side / 2, 0}, box->max = {c.x + side / 2, c.y + side / 2, 0};
      return e.BuildEllipseOutline(box->min, box->max);
    }
    case 9:
    case 10: {
      grow(w / 6, h / 6, h / 6);
      const int needed = BuildCloudRectangle(box->min.x, box->min.y, box->max.x, box->max.y, nullptr, 0);
      MarkupPoint* points = needed > 0 ? pass.context->Scratch.Points(size_t(needed)) : nullptr;
      return points ? BuildCloudRectangle(box->min.x, box->min.y, box->max.x, box->max.y, points, needed) : 0;
    }
    default:
      grow(w / 16, 0, h / 16);
      return e.BuildRectangleOutline(box->min, box->max);
  }
}

// Most frame shapes come in two kinds that share one outline and differ only here, such as 2 and
// 5, 3 and 6, 7 and 8, or 9 and 10.
int FrameFill(int16_t alternative) {
  switch (alternative) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 9:
      return kFillOpenLine;
    default:
      return kFillOutlined;
  }
}

// Corner2 is the tip of the leader. The function checks Drawing itself, so it also has to be
// called in passes that only compute bounds.
void DrawCalloutLeader(MarkupDrawPass& pass, const TextBox& device_box) {
  CMarkupEntity& e = pass.e;
  if (!pass.view.IsThreeD()) {
    e.ComputeArrowGeometry(pass.view, false, 1, TruncToInt(pass.deviceWidth), e.Corner2, e.Centre);
  } else {
    const MarkupPoint tip = e.Corner2;
    MarkupPoint start = Middle(device_box.min, device_box.max);
    const double half_w = (device_box.max.x - device_box.min.x) / 2, half_h = (device_box.max.y - device_box.min.y) / 2;
    // The leader starts at the middle of the box side facing the tip, and y is tested before x.
    // For a box from (100,50) to (200,80) and a tip at (20,10) it starts at (150,50), on the upper
    // side. With the tip inside the box it starts at the centre.
    if (tip.y < device_box.min.y) {
      start.y -= half_h;
    } else if (tip.y > device_box.max.y) {
      start.y += half_h;
    } else if (tip.x < device_box.min.x) {
      start.x -= half_w;
    } else if (tip.x > device_box.max.x) {
      start.x += half_w;
    }
    e.ComputeArrowGeometry(pass.view, false, 1, TruncToInt(pass.deviceWidth), tip, start);
  }
  auto& w = e.WorkPoints;
  e.UnionExtent(geometry::ExtentOf(w.data(), 4));
  if (!pass.view.IsThreeD()) {
    const double grow = e.Width + 2.0;
    e.Bounds.min.x -= grow, e.Bounds.min.y -= grow, e.Bounds.max.x += grow, e.Bounds.max.y += grow;
    // Converted only after the extent was taken, since the bounds need the document coordinates.
    for (int i = 0; i < 4; ++i) w[size_t(i)] = pass.ToDevice(w[size_t(i)]);
  }
  if (!pass.Drawing()) return;
  Line(pass, w[0], w[1]);
  Triangle(pass, w[0], w[2], w[3]);
}

}  // namespace

int DrawTextElement(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  if (e.Text.empty()) return 0;
  const bool three_d = pass.view.IsThreeD();
  // Plain text is drawn unturned with the font itself; outline text follows the element's
  // rotation. 3D always takes the plain way, which also resets the element's stored Rotation to 0.
  const bool plain = !pass.context->TextOutlineMode || three_d;
  TextBox box;
  double half = 0;
  if (plain) {
    e.Rotation = 0;
    double w = 0, h = 0;
    MeasureText(pass, true, &w, &h);
    // Removes the padding MeasureText adds for dimension labels; texts get their margin from the
    // frame.
    w -= 10;
    e.LabelPosition = e.Corner1;
    MarkupPoint size{w, h, 0};
    if (!three_d) {
      // Subtracting the converted origin leaves a pure size. It can be negative on a mirrored
      // axis, which is why the box below is sorted: a label at y = 50 with a height of -12 covers
      // 38 to 50.
      const MarkupPoint o = pass.view.ViewToMarkup({0, 0, 0}), s = pass.view.ViewToMarkup({w, h, 0});
      size = {s.x - o.x, s.y - o.y, 0};
    } else {
      e.LabelPosition = pass.view.MarkupToView(e.Corner1);
    }
    half = pass.deviceWidth / 2;
    const MarkupPoint far{e.LabelPosition.x + size.x, e.LabelPosition.y + size.y, 0};
    box.min = {std::min(e.LabelPosition.x, far.x) - half, std::min(e.LabelPosition.y, far.y) - half, 0};
    box.max = {std::max(e.LabelPosition.x, far.x) + half, std::max(e.LabelPosition.y, far.y) + half, 0};
  } else {
    e.LabelPosition = e.Corner1;
    LOGFONT font = pass.font;
    int32_t w = 0, h = 0;
    // With 0 as the second argument this call only measures; the calls that draw pass 1.
    DrawElementOutlineText(pass, 0, &font, &w, &h);
    half = e.Width / 2;
    box.min = {e.LabelPosition.x - half, e.LabelPosition.y - half, 0};
    box.max = {e.LabelPosition.x + w + half, e.LabelPosition.y + h + half, 0};
  }
  const int32_t count = BuildTextFrame(pass, &box);
  // Fetches the buffer BuildTextFrame has just filled. Nothing may take scratch points for another
  // use until the frame is drawn.
  MarkupPoint* points = pass.context->Scratch.Points(0);
  if (count > 0 && points) {
    e.SetExtentFromPoints(pass.view, count, points, pass.deviceWidth);
  } else {
    const std::array<MarkupPoint, 2> corners{box.min, box.max};
    e.SetExtentFromPoints(pass.view, 2, corners.data(), pass.deviceWidth);
  }
  // Kept before the leader widens Bounds, so LabelBox covers the framed text alone.
  e.LabelBox = e.Bounds;
  TextBox device_box = box;
  if (!three_d && count > 0 && points) {
    for (int32_t i = 0; i < count; ++i) points[i] = plain ? pass.ToDevice(points[i]) : pass.TurnedToDevice(points[i]);
  }
  if (!three_d) {
    const MarkupPoint a = pass.ToDevice(box.min), b = pass.ToDevice(box.max);
    device_box = {{std::min(a.x, b.x), std::min(a.y, b.y), 0}, {std::max(a.x, b.x), std::max(a.y, b.y), 0}};
  }
  // From here on the position is in device coordinates, as DrawPlainText needs it. The conversion
  // does not add up over repeated draws, because each one starts again from Corner1.
  if (plain && !three_d) e.LabelPosition = pass.ToDevice(e.LabelPosition);
  if (pass.Drawing()) {
    if (e.Alternative != 0 && count > 0 && points) {
      pass.primitives.DrawPolygon(pass.dc, FrameFill(e.Alternative), 0, pass.color, pass.second, pass.deviceWidth,
                                  e.HatchStyle, e.LineStyle, points, count);
    }
    if (plain) {
      LOGFONT font = pass.font;
      font.lfHeight = LONG(pass.view.LengthToDevice(font.lfHeight));
      if (!pass.Exporting()) {
        pass.primitives.DrawPlainText(pass.dc, 1, e.Marker, pass.color, e.LabelPosition, e.Text, font, nullptr);
      } else {
        int32_t w = 0, h = 0;
        DrawElementOutlineText(pass, 1, &font, &w, &h);
      }
    } else {
      LOGFONT font = pass.font;
      int32_t w = 0, h = 0;
      DrawElementOutlineText(pass, 1, &font, &w, &h);
    }
  }
  if (e.SubType == markup_subtype::kCallout) DrawCalloutLeader(pass, device_box);
  return 1;
}

int DrawNoteOrLink(MarkupDrawPass& pass) {
  CMarkupEntity& e = pass.e;
  // Icons send nothing to an export and keep their old bounds. A link icon answers 1 even with
  // empty text, while an empty note answers 0.
  if (e.Type == markup_type::kLinkIcon && pass.Exporting()) return 1;
  if (e.Text.empty()) return 0;
  if (pass.Exporting()) return 1;
  constexpr size_t kLinkBitmap = 3, kNoteBitmap = 4;
  HBITMAP bitmap = pass.context->Bitmaps[e.Type == markup_type::kLinkIcon ? kLinkBitmap : kNoteBitmap];
  const MarkupPoint a = pass.view.MarkupToView(e.Corner1), b = pass.view.MarkupToView(e.Corner2);
  RECT box{};
  // The icon calls run with 0 as well, because they report the box from which the bounds are
  // computed.
  const int draw = pass.Drawing() ? 1 : 0;
  // Elements below this version are placed by Corner1 alone, with the icon call reporting the
  // size; later ones are stretched between both corners.
  if (e.Version < kFramedIconVersion) {
    pass.primitives.DrawFramedIcon(pass.dc, draw, 1, bitmap, a, &box);
  } else {
    pass.primitives.DrawStretchedIcon(pass.dc, draw, bitmap, a, b, &box);
  }
  // The bounds follow the box reported for the icon, not the stored corners, and ExtentOf puts the
  // converted corners in order when an axis is mirrored.
  const MarkupPoint c = pass.view.ViewToMarkup({double(box.left), double(box.top), 0});
  const MarkupPoint d = pass.view.ViewToMarkup({double(box.right), double(box.bottom), 0});
  e.Bounds = geometry::ExtentOf(std::array<MarkupPoint, 2>{c, d}.data(), 2);
  e.Centre = Middle(e.Bounds.min, e.Bounds.max);
  return 1;
}

}  // namespace lumen::control
