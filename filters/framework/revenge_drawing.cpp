// RevengeDcPainter, shapes and pictures: every shape becomes figures of lines and Beziers in device
// units, drawn through a path so that one pen and one brush serve all of them; pictures are decoded
// by Qt into 32-bit DIBs, metafiles played by our own player.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdi/metafile.h"
#include "gdi/path.h"
#include "revenge_drawing.h"
#include "revenge_style.h"

namespace lumen::revenge {

using librevenge::RVNGProperty;
using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;

struct RevengeDcPainter::Figure {
  struct Point {
    double x, y;
  };
  Point start{};
  // Each segment is one point (a line to it) or three (a Bezier: two controls and its end).
  std::vector<std::vector<Point>> segments;
  bool closed = false;
};

namespace {

using Figure = RevengeDcPainter::Figure;
using Point = Figure::Point;

constexpr double kPi = std::numbers::pi;

// Beziers for the elliptic arc from angle a0 over sweep (radians) of the ellipse of centre c and radii
// rx, ry turned by phi, appended to `figure` (whose current point is the arc's start).
void AppendArc(Figure& figure, Point c, double rx, double ry, double phi, double a0, double sweep) {
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const double cp = std::cos(phi), sp = std::sin(phi);
  auto at = [&](double ex, double ey) { return Point{c.x + ex * cp - ey * sp, c.y + ex * sp + ey * cp}; };
  double a = a0;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    figure.segments.push_back({at(rx * (ca - k * sa), ry * (sa + k * ca)), at(rx * (cb + k * sb), ry * (sb - k * cb)),
                               at(rx * cb, ry * sb)});
    a = b;
  }
}

// The endpoint form of an SVG arc, from `from` to `to`, turned into Beziers.
void AppendSvgArc(Figure& figure, Point from, Point to, double rx, double ry, double degrees, bool large, bool sweep) {
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0 || (from.x == to.x && from.y == to.y)) {
    figure.segments.push_back({to});
    return;
  }
  const double phi = degrees * kPi / 180;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
  const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  if (large == sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  const Point c{cp * cx1 - sp * cy1 + (from.x + to.x) / 2, sp * cx1 + cp * cy1 + (from.y + to.y) / 2};
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double a0 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  if (!sweep && delta > 0) delta -= 2 * kPi;
  if (sweep && delta < 0) delta += 2 * kPi;
  AppendArc(figure, c, rx, ry, phi, a0, delta);
}

// A Bezier ellipse: four quarter arcs starting at angle 0.
Figure EllipseFigure(Point c, double rx, double ry, double phi) {
  Figure figure;
  figure.start = {c.x + rx * std::cos(phi), c.y + rx * std::sin(phi)};
  AppendArc(figure, c, rx, ry, phi, 0, 2 * kPi);
  figure.closed = true;
  return figure;
}

void EmitFigures(HDC dc, const std::vector<Figure>& figures) {
  for (const Figure& f : figures) {
    MoveToEx(dc, static_cast<int>(std::lround(f.start.x)), static_cast<int>(std::lround(f.start.y)), nullptr);
    for (const auto& segment : f.segments) {
      POINT points[3];
      for (size_t i = 0; i < segment.size() && i < 3; ++i)
        points[i] = {static_cast<LONG>(std::lround(segment[i].x)), static_cast<LONG>(std::lround(segment[i].y))};
      if (segment.size() == 3)
        PolyBezierTo(dc, points, 3);
      else
        LineTo(dc, points[0].x, points[0].y);
    }
    if (f.closed) CloseFigure(dc);
  }
}

void Bounds(const std::vector<Figure>& figures, double* x0, double* y0, double* x1, double* y1) {
  *x0 = *y0 = HUGE_VAL;
  *x1 = *y1 = -HUGE_VAL;
  auto take = [&](Point p) {
    *x0 = std::min(*x0, p.x), *y0 = std::min(*y0, p.y), *x1 = std::max(*x1, p.x), *y1 = std::max(*y1, p.y);
  };
  for (const Figure& f : figures) {
    take(f.start);
    for (const auto& segment : f.segments)
      for (Point p : segment) take(p);
  }
}

}  // namespace

PagePlacement FitPage(PageSize page, const RECT& target) {
  PagePlacement placement{static_cast<double>(target.left), static_cast<double>(target.top), 96};
  if (page.width > 0 && page.height > 0) {
    const double w = target.right - target.left, h = target.bottom - target.top;
    placement.unitsPerInch = std::min(w / page.width, h / page.height);
  }
  return placement;
}


void RevengeDcPainter::startPage(const RVNGPropertyList& props) {
  ++pages_;
  style_.clear();
  if (fit_) placement_ = FitPage({Inches(props["svg:width"]), Inches(props["svg:height"])}, target_);
}

void RevengeDcPainter::setStyle(const RVNGPropertyList& props) { style_ = props; }

void RevengeDcPainter::StrokeAndFill(const std::vector<Figure>& figures, const RVNGPropertyList& style, bool fill,
                                     double dx, double dy, bool shadow) {
  const Stroke stroke = StrokeOf(style, placement_.unitsPerInch);
  const FillColour brushColour = FillOf(style);
  const bool stroking = stroke.visible && !(shadow && fill && brushColour.visible);
  const bool filling = fill && brushColour.visible;
  if (!stroking && !filling) return;
  std::vector<Figure> moved = figures;
  if (dx != 0 || dy != 0)
    for (Figure& f : moved) {
      f.start.x += dx, f.start.y += dy;
      for (auto& segment : f.segments)
        for (Point& p : segment) p.x += dx, p.y += dy;
    }
  const COLORREF shadowColour = ColourOf(style["draw:shadow-color"], RGB(128, 128, 128));
  HPEN pen = stroking ? MakePen(stroke, shadow ? shadowColour : stroke.colour) : nullptr;
  HBRUSH brush = filling ? CreateSolidBrush(shadow ? shadowColour : brushColour.colour) : nullptr;
  HGDIOBJ oldPen = SelectObject(dc_, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc_, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  const RVNGProperty* rule = style["svg:fill-rule"];
  SetPolyFillMode(dc_, rule && rule->getStr() == "nonzero" ? WINDING : ALTERNATE);
  BeginPath(dc_);
  EmitFigures(dc_, moved);
  EndPath(dc_);
  if (stroking && filling)
    StrokeAndFillPath(dc_);
  else if (filling)
    FillPath(dc_);
  else
    StrokePath(dc_);
  SelectObject(dc_, oldPen);
  SelectObject(dc_, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

void RevengeDcPainter::DrawFigures(const std::vector<Figure>& figures, const RVNGPropertyList& props, bool fill) {
  if (figures.empty()) return;
  const RVNGPropertyList style = MergedStyle(style_, props);
  const RVNGProperty* shadow = style["draw:shadow"];
  if (shadow && shadow->getStr() == "visible")
    StrokeAndFill(figures, style, fill, Units(Inches(style["draw:shadow-offset-x"])),
                  Units(Inches(style["draw:shadow-offset-y"])), true);
  const RVNGProperty* kind = style["draw:fill"];
  if (fill && kind && kind->getStr() == "bitmap") {
    // A picture fill: the picture stretched over the figures' box, clipped to their inside.
    const RVNGProperty* image = style["draw:fill-image"];
    const RVNGProperty* mime = style["librevenge:mime-type"];
    if (image) {
      double x0, y0, x1, y1;
      Bounds(figures, &x0, &y0, &x1, &y1);
      const int saved = SaveDC(dc_);
      BeginPath(dc_);
      EmitFigures(dc_, figures);
      EndPath(dc_);
      SelectClipPath(dc_, RGN_AND);
      librevenge::RVNGBinaryData bytes(image->getStr());
      DrawPicture(dc_, bytes, mime ? mime->getStr().cstr() : "", x0, y0, x1 - x0, y1 - y0);
      RestoreDC(dc_, saved);
    }
    fill = false;
  }
  StrokeAndFill(figures, style, fill, 0, 0, false);
}

void RevengeDcPainter::drawRectangle(const RVNGPropertyList& props) {
  const double x = X(Inches(props["svg:x"])), y = Y(Inches(props["svg:y"]));
  const double w = Units(Inches(props["svg:width"])), h = Units(Inches(props["svg:height"]));
  const double rx = std::min(Units(Inches(props["svg:rx"])), w / 2), ry = std::min(Units(Inches(props["svg:ry"])), h / 2);
  Figure f;
  f.closed = true;
  if (rx > 0 && ry > 0) {
    f.start = {x + rx, y};
    f.segments.push_back({{x + w - rx, y}});
    AppendArc(f, {x + w - rx, y + ry}, rx, ry, 0, -kPi / 2, kPi / 2);
    f.segments.push_back({{x + w, y + h - ry}});
    AppendArc(f, {x + w - rx, y + h - ry}, rx, ry, 0, 0, kPi / 2);
    f.segments.push_back({{x + rx, y + h}});
    AppendArc(f, {x + rx, y + h - ry}, rx, ry, 0, kPi / 2, kPi / 2);
    f.segments.push_back({{x, y + ry}});
    AppendArc(f, {x + rx, y + ry}, rx, ry, 0, kPi, kPi / 2);
  } else {
    f.start = {x, y};
    f.segments = {{{x + w, y}}, {{x + w, y + h}}, {{x, y + h}}};
  }
  DrawFigures({f}, props, true);
}

void RevengeDcPainter::drawEllipse(const RVNGPropertyList& props) {
  const Point c{X(Inches(props["svg:cx"])), Y(Inches(props["svg:cy"]))};
  const RVNGProperty* rotate = props["librevenge:rotate"];
  // Angles turn counter-clockwise as seen, that is against the direction of y-down device angles.
  const double phi = rotate ? -rotate->getDouble() * kPi / 180 : 0;
  DrawFigures({EllipseFigure(c, Units(Inches(props["svg:rx"])), Units(Inches(props["svg:ry"])), phi)}, props, true);
}

namespace {

std::vector<Point> PointsOf(const RVNGPropertyListVector* points) {
  std::vector<Point> out;
  if (!points) return out;
  for (unsigned long i = 0; i < points->count(); ++i)
    out.push_back({Inches((*points)[i]["svg:x"]), Inches((*points)[i]["svg:y"])});
  return out;
}

}  // namespace

void RevengeDcPainter::DrawPoints(const RVNGPropertyList& props, bool closed) {
  std::vector<Point> points = PointsOf(props.child("svg:points"));
  if (points.size() < 2) return;
  Figure f;
  f.start = {X(points[0].x), Y(points[0].y)};
  for (size_t i = 1; i < points.size(); ++i) f.segments.push_back({{X(points[i].x), Y(points[i].y)}});
  f.closed = closed;
  DrawFigures({f}, props, closed);
}

void RevengeDcPainter::drawPolygon(const RVNGPropertyList& props) { DrawPoints(props, true); }
void RevengeDcPainter::drawPolyline(const RVNGPropertyList& props) { DrawPoints(props, false); }

void RevengeDcPainter::drawPath(const RVNGPropertyList& props) {
  const RVNGPropertyListVector* d = props.child("svg:d");
  if (!d) return;
  std::vector<Figure> figures;
  Point at{}, figureStart{};
  bool open = false;
  for (unsigned long i = 0; i < d->count(); ++i) {
    const RVNGPropertyList& step = (*d)[i];
    const RVNGProperty* action = step["librevenge:path-action"];
    if (!action) continue;
    const char op = action->getStr().cstr()[0];
    auto point = [&](const char* xKey, const char* yKey) {
      return Point{X(Inches(step[xKey], (at.x - placement_.originX) / placement_.unitsPerInch)),
                   Y(Inches(step[yKey], (at.y - placement_.originY) / placement_.unitsPerInch))};
    };
    if (op == 'M' || op == 'm' || (!open && op != 'Z' && op != 'z')) {
      figures.emplace_back();
      at = figureStart = figures.back().start = point("svg:x", "svg:y");
      open = true;
      if (op == 'M' || op == 'm') continue;
    }
    Figure& f = figures.back();
    switch (op) {
      case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
        at = point("svg:x", "svg:y");
        f.segments.push_back({at});
        break;
      case 'C': case 'c': {
        Point c1 = point("svg:x1", "svg:y1"), c2 = point("svg:x2", "svg:y2");
        at = point("svg:x", "svg:y");
        f.segments.push_back({c1, c2, at});
        break;
      }
      case 'Q': case 'q': {
        Point q = point("svg:x1", "svg:y1"), end = point("svg:x", "svg:y");
        f.segments.push_back({{at.x + 2.0 / 3 * (q.x - at.x), at.y + 2.0 / 3 * (q.y - at.y)},
                              {end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)},
                              end});
        at = end;
        break;
      }
      case 'A': case 'a': {
        Point end = point("svg:x", "svg:y");
        const RVNGProperty* rotate = step["librevenge:rotate"];
        const RVNGProperty* large = step["librevenge:large-arc"];
        const RVNGProperty* sweep = step["librevenge:sweep"];
        AppendSvgArc(f, at, end, Units(Inches(step["svg:rx"])), Units(Inches(step["svg:ry"])),
                     rotate ? rotate->getDouble() : 0, large && large->getInt(), sweep && sweep->getInt());
        at = end;
        break;
      }
      case 'Z': case 'z':
        if (open) f.closed = true;
        at = figureStart;
        open = false;
        break;
      default:
        break;
    }
  }
  DrawFigures(figures, props, true);
}

void RevengeDcPainter::drawConnector(const RVNGPropertyList& props) {
  if (props.child("svg:d")) {
    RVNGPropertyList open = props;
    open.insert("draw:fill", "none");
    drawPath(open);
  } else {
    drawPolyline(props);
  }
}

void RevengeDcPainter::drawGraphicObject(const RVNGPropertyList& props) {
  const RVNGProperty* data = props["office:binary-data"];
  const RVNGProperty* mime = props["librevenge:mime-type"];
  if (!data) return;
  librevenge::RVNGBinaryData bytes(data->getStr());
  DrawPicture(dc_, bytes, mime ? mime->getStr().cstr() : "", X(Inches(props["svg:x"])), Y(Inches(props["svg:y"])),
              Units(Inches(props["svg:width"])), Units(Inches(props["svg:height"])));
}

void DrawPicture(HDC dc, const librevenge::RVNGBinaryData& bytes, const std::string& mime, double x, double y,
                 double width, double height) {
  const unsigned char* data = bytes.getDataBuffer();
  const unsigned long size = bytes.size();
  if (!data || size == 0 || size > 0x7FFFFFFF || width <= 0 || height <= 0) return;
  const RECT rect{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y)),
                  static_cast<LONG>(std::lround(x + width)), static_cast<LONG>(std::lround(y + height))};
  if (mime.find("emf") != std::string::npos || (size >= 44 && data[40] == ' ' && data[41] == 'E' && data[42] == 'M' &&
                                                 data[43] == 'F')) {
    if (HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data)) {
      PlayEnhMetaFile(dc, metafile, &rect);
      DeleteEnhMetaFile(metafile);
    }
    return;
  }
  QImage image = QImage::fromData(data, static_cast<int>(size));
  if (image.isNull()) return;
  // Transparent parts are laid over white: a DIB copy has no alpha.
  QImage opaque(image.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  {
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < argb.height(); ++row) {
      const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(row));
      QRgb* out = reinterpret_cast<QRgb*>(opaque.scanLine(row));
      for (int col = 0; col < argb.width(); ++col) {
        const int a = qAlpha(in[col]);
        auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
        out[col] = qRgb(mix(qRed(in[col])), mix(qGreen(in[col])), mix(qBlue(in[col])));
      }
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = opaque.width();
  info.bmiHeader.biHeight = -opaque.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, opaque.width(),
                opaque.height(), opaque.constBits(), &info, DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
}

}  // namespace lumen::revenge
