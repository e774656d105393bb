// RevengeDcPainter, shapes and pictures: every shape becomes figures of lines and Beziers in device
// units, drawn through a path so that one pen and one brush serve all of them; pictures are decoded
// by Qt into 32-bit DIBs, metafiles played by our own player.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gdi/metafile.h"
#include "gdi/path.h"
#include "revenge_drawing.h"
#include "revenge_geometry.h"
#include "revenge_style.h"

namespace lumen::revenge {

using librevenge::RVNGProperty;
using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;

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

namespace {

// A shadow's colour as it shows on the paper: at its opacity, the rest the paper's white.
COLORREF ShadowColour(const RVNGPropertyList& style) {
  const COLORREF colour = ColourOf(style["draw:shadow-color"], RGB(128, 128, 128));
  const RVNGProperty* opacity = style["draw:shadow-opacity"];
  const double a = opacity ? std::clamp(opacity->getDouble(), 0.0, 1.0) : 1.0;
  auto mix = [a](int channel) { return static_cast<BYTE>(std::lround(channel * a + 255 * (1 - a))); };
  return RGB(mix(GetRValue(colour)), mix(GetGValue(colour)), mix(GetBValue(colour)));
}

}  // namespace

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
  const COLORREF shadowColour = ShadowColour(style);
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
  if (fill && kind && (kind->getStr() == "bitmap" || kind->getStr() == "hatch")) {
    // Pictures and hatches are drawn over the figures' box, clipped to their inside.
    double x0, y0, x1, y1;
    Bounds(figures, &x0, &y0, &x1, &y1);
    const int saved = SaveDC(dc_);
    BeginPath(dc_);
    EmitFigures(dc_, figures);
    EndPath(dc_);
    SelectClipPath(dc_, RGN_AND);
    if (kind->getStr() == "bitmap") {
      const RVNGProperty* image = style["draw:fill-image"];
      const RVNGProperty* mime = style["librevenge:mime-type"];
      if (image)
        DrawPicture(dc_, librevenge::RVNGBinaryData(image->getStr()), mime ? mime->getStr().cstr() : "", x0, y0,
                    x1 - x0, y1 - y0);
    } else {
      DrawHatch(dc_, style, placement_.unitsPerInch, x0, y0, x1, y1);
    }
    RestoreDC(dc_, saved);
    fill = false;
  }
  StrokeAndFill(figures, style, fill, 0, 0, false);
  DrawMarkers(figures, style);
}

namespace {

// Where a figure's end points from: the last point before it that is not the end itself.
Point Before(const Figure& f, bool atStart) {
  std::vector<Point> points = {f.start};
  for (const auto& segment : f.segments) points.insert(points.end(), segment.begin(), segment.end());
  if (atStart) std::reverse(points.begin(), points.end());
  const Point end = points.back();
  for (size_t i = points.size() - 1; i-- > 0;)
    if (points[i].x != end.x || points[i].y != end.y) return points[i];
  return end;
}

}  // namespace

void RevengeDcPainter::DrawMarkers(const std::vector<Figure>& figures, const RVNGPropertyList& style) {
  const Stroke stroke = StrokeOf(style, placement_.unitsPerInch);
  if (figures.empty() || !stroke.visible) return;
  for (const char* end : {"start", "end"}) {
    const std::string key = std::string("draw:marker-") + end;
    const RVNGProperty* path = style[(key + "-path").c_str()];
    const RVNGProperty* box = style[(key + "-viewbox").c_str()];
    const bool atStart = end[0] == 's';
    const Figure& line = atStart ? figures.front() : figures.back();
    if (!path || !box || line.closed || line.segments.empty()) continue;
    double vx = 0, vy = 0, vw = 0, vh = 0;
    if (std::sscanf(box->getStr().cstr(), "%lf %lf %lf %lf", &vx, &vy, &vw, &vh) != 4 || !(vw > 0) || !(vh > 0)) continue;
    // The marker is as wide as it says, or three line widths; its top centre (its centre, when so
    // told) lies on the line's end, and it points out of the line.
    const RVNGProperty* width = style[(key + "-width").c_str()];
    const double across = width ? Units(Inches(width)) : 3.0 * stroke.width;
    const double scale = across / vw;
    const RVNGProperty* centre = style[(key + "-center").c_str()];
    const double anchorY = vy + (FlagOf(centre, false) ? vh / 2 : 0);
    const Point tip = atStart ? line.start : line.End(), from = Before(line, atStart);
    const double length = std::hypot(from.x - tip.x, from.y - tip.y);
    if (!(length > 0) || !(scale > 0 && scale < 1e6)) continue;
    const double bx = (from.x - tip.x) / length, by = (from.y - tip.y) / length;
    std::vector<Figure> marker = ParseSvgPath(path->getStr().cstr());
    auto place = [&](Point p) {
      const double u = (p.x - vx - vw / 2) * scale, v = (p.y - anchorY) * scale;
      return Point{tip.x + u * by + v * bx, tip.y - u * bx + v * by};
    };
    for (Figure& f : marker) {
      f.start = place(f.start);
      for (auto& segment : f.segments)
        for (Point& p : segment) p = place(p);
      f.closed = true;
    }
    RVNGPropertyList fill;
    fill.insert("draw:stroke", "none");
    fill.insert("draw:fill", "solid");
    fill.insert("draw:fill-color", style["svg:stroke-color"] ? style["svg:stroke-color"]->getStr() : "#000000");
    fill.insert("svg:fill-rule", "nonzero");
    StrokeAndFill(marker, fill, true, 0, 0, false);
  }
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
        // An arc that gives no sweep turns the positive way, as libvisio's own SVG of it does.
        AppendSvgArc(f, at, end, Units(Inches(step["svg:rx"])), Units(Inches(step["svg:ry"])),
                     rotate ? rotate->getDouble() : 0, FlagOf(large, false), FlagOf(sweep, true));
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

void DrawHatch(HDC dc, const RVNGPropertyList& style, double unitsPerInch, double x0, double y0, double x1,
               double y1) {
  const RECT box{static_cast<LONG>(std::floor(x0)), static_cast<LONG>(std::floor(y0)), static_cast<LONG>(std::ceil(x1)) + 1,
                 static_cast<LONG>(std::ceil(y1)) + 1};
  const RVNGProperty* solid = style["draw:fill-hatch-solid"];
  if (FlagOf(solid, false)) {
    HBRUSH ground = CreateSolidBrush(ColourOf(style["draw:fill-color"], RGB(255, 255, 255)));
    FillRect(dc, &box, ground);
    DeleteObject(ground);
  }
  const double spacing = std::max(2.0, Inches(style["draw:distance"], 0.1) * unitsPerInch);
  const RVNGProperty* rotation = style["draw:rotation"];
  const double first = rotation ? rotation->getDouble() : 0;
  const RVNGProperty* kind = style["draw:style"];
  std::vector<double> angles = {first};
  if (kind && (kind->getStr() == "double" || kind->getStr() == "triple")) angles.push_back(first + 90);
  if (kind && kind->getStr() == "triple") angles.push_back(first + 45);
  HPEN pen = CreatePen(PS_SOLID, 1, ColourOf(style["draw:color"], RGB(0, 0, 0)));
  HGDIOBJ old = SelectObject(dc, pen);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, reach = std::hypot(x1 - x0, y1 - y0) / 2 + 1;
  if (!(reach < 1e8)) return;
  for (double degrees : angles) {
    // Lines turn counter-clockwise as seen; they are laid `spacing` apart across the box.
    const double a = degrees * kPi / 180;
    const double dx = std::cos(a), dy = -std::sin(a), nx = -dy, ny = dx;
    const int lines = static_cast<int>(std::min(reach / spacing, 20000.0));
    for (int i = -lines; i <= lines; ++i) {
      const double px = cx + nx * i * spacing, py = cy + ny * i * spacing;
      MoveToEx(dc, DeviceUnit(px - dx * reach), DeviceUnit(py - dy * reach), nullptr);
      LineTo(dc, DeviceUnit(px + dx * reach), DeviceUnit(py + dy * reach));
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawPicture(HDC dc, const librevenge::RVNGBinaryData& bytes, const std::string& mime, double x, double y,
                 double width, double height) {
  const unsigned char* data = bytes.getDataBuffer();
  const unsigned long size = bytes.size();
  if (!data || size == 0 || size > 0x7FFFFFFF || !(width > 0 && width < 1e8) || !(height > 0 && height < 1e8)) return;
  const RECT rect{DeviceUnit(x), DeviceUnit(y),
                  DeviceUnit(x + width), DeviceUnit(y + height)};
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
