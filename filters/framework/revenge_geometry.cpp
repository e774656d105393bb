// Figures of lines and Beziers: arcs turned into Beziers, and SVG path data read into figures.
#include "revenge_geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "revenge_style.h"  // DeviceUnit

namespace lumen::revenge {

// Beziers for the elliptic arc from angle a0 over sweep (radians) of the ellipse of centre c and radii
// rx, ry turned by phi, appended to `figure` (whose current point is the arc's start).
void AppendArc(Figure& figure, Point c, double rx, double ry, double phi, double a0, double sweep) {
  if (!std::isfinite(sweep) || !std::isfinite(a0) || !std::isfinite(phi)) return;
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)), 1, 8);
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
    MoveToEx(dc, DeviceUnit(f.start.x), DeviceUnit(f.start.y), nullptr);
    for (const auto& segment : f.segments) {
      POINT points[3];
      for (size_t i = 0; i < segment.size() && i < 3; ++i)
        points[i] = {DeviceUnit(segment[i].x), DeviceUnit(segment[i].y)};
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


namespace {

// Reads the numbers of SVG path data: signs and points start new numbers, as in "1-2.5.5".
class PathReader {
 public:
  explicit PathReader(std::string_view data) : data_(data) {}

  // The next command letter, or 0 at the end (or at anything else).
  char Command() {
    Skip();
    if (at_ < data_.size() && std::isalpha(static_cast<unsigned char>(data_[at_]))) return data_[at_++];
    return 0;
  }
  bool HasNumber() {
    Skip();
    if (at_ >= data_.size()) return false;
    const char c = data_[at_];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  }
  bool Number(double* value) {
    if (!HasNumber()) return false;
    const std::string text(data_.substr(at_, std::min<size_t>(64, data_.size() - at_)));
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    at_ += static_cast<size_t>(end - text.c_str());
    return std::isfinite(*value);
  }

 private:
  void Skip() {
    while (at_ < data_.size() && (std::isspace(static_cast<unsigned char>(data_[at_])) || data_[at_] == ',')) ++at_;
  }
  std::string_view data_;
  size_t at_ = 0;
};

// One walk over SVG path data: the figures so far, the current point, the last control point and the
// command that further numbers repeat.
class SvgPathWalk {
 public:
  explicit SvgPathWalk(std::string_view data) : reader_(data) {}

  std::vector<Figure> Run() {
    // A marker's path is short; far more than that is no marker.
    for (int steps = 0; steps < 10000; ++steps) {
      if (!reader_.HasNumber()) {
        command_ = reader_.Command();
        if (!command_) break;
      } else if (!command_) {
        break;
      }
      relative_ = std::islower(static_cast<unsigned char>(command_));
      const char op = static_cast<char>(std::toupper(static_cast<unsigned char>(command_)));
      if (op == 'Z') {
        Close();
        continue;
      }
      if (op != 'M' && figures_.empty()) figures_.push_back(Figure{at_, {}, false});
      if (!Step(op)) break;
      last_ = op;
    }
    return std::move(figures_);
  }

 private:
  // One command's numbers read and its segment added; false where the numbers run out or the command is
  // unknown, which ends the path.
  bool Step(char op) {
    switch (op) {
      case 'M': return MoveTo();
      case 'L': return LineTo();
      case 'H':
      case 'V': return AxisLineTo(op == 'H');
      case 'C':
      case 'S': return CubicTo(op == 'S');
      case 'Q':
      case 'T': return QuadraticTo(op == 'T');
      case 'A': return ArcTo();
      default: return false;
    }
  }

  bool ReadPoint(Point* p) {
    double x, y;
    if (!reader_.Number(&x) || !reader_.Number(&y)) return false;
    *p = relative_ ? Point{at_.x + x, at_.y + y} : Point{x, y};
    return true;
  }

  void Close() {
    if (!figures_.empty()) figures_.back().closed = true, at_ = figures_.back().start;
    last_ = 'Z';
    command_ = 0;
  }

  void AddSegment(std::vector<Point> segment) {
    at_ = segment.back();
    figures_.back().segments.push_back(std::move(segment));
  }

  bool MoveTo() {
    Point p{};
    if (!ReadPoint(&p)) return false;
    figures_.push_back(Figure{p, {}, false});
    at_ = p;
    command_ = relative_ ? 'l' : 'L';  // further pairs are lines
    return true;
  }

  bool LineTo() {
    Point p{};
    if (!ReadPoint(&p)) return false;
    AddSegment({p});
    return true;
  }

  bool AxisLineTo(bool horizontal) {
    double v;
    if (!reader_.Number(&v)) return false;
    const double base = horizontal ? at_.x : at_.y;
    const double to = relative_ ? base + v : v;
    AddSegment({horizontal ? Point{to, at_.y} : Point{at_.x, to}});
    return true;
  }

  // The first control point of a smooth curve: the last one mirrored where the last command was a curve
  // of the same kind (one of `a` and `b`), else the current point.
  Point Reflected(char a, char b) const {
    return (last_ == a || last_ == b) ? Point{2 * at_.x - control_.x, 2 * at_.y - control_.y} : at_;
  }

  bool CubicTo(bool smooth) {
    Point c1{}, c2{}, p{};
    if (smooth)
      c1 = Reflected('C', 'S');
    else if (!ReadPoint(&c1))
      return false;
    if (!ReadPoint(&c2) || !ReadPoint(&p)) return false;
    control_ = c2;
    AddSegment({c1, c2, p});
    return true;
  }

  // A quadratic curve is written as the cubic of the same shape.
  bool QuadraticTo(bool smooth) {
    Point c1{}, p{};
    if (smooth)
      c1 = Reflected('Q', 'T');
    else if (!ReadPoint(&c1))
      return false;
    if (!ReadPoint(&p)) return false;
    const Point from = at_;
    control_ = c1;
    AddSegment({{from.x + 2.0 / 3 * (c1.x - from.x), from.y + 2.0 / 3 * (c1.y - from.y)},
                {p.x + 2.0 / 3 * (c1.x - p.x), p.y + 2.0 / 3 * (c1.y - p.y)},
                p});
    return true;
  }

  bool ArcTo() {
    double rx, ry, turn, large, sweep;
    Point p{};
    if (!reader_.Number(&rx) || !reader_.Number(&ry) || !reader_.Number(&turn) || !reader_.Number(&large) ||
        !reader_.Number(&sweep) || !ReadPoint(&p))
      return false;
    AppendSvgArc(figures_.back(), at_, p, rx, ry, turn, large != 0, sweep != 0);
    at_ = p;
    return true;
  }

  PathReader reader_;
  std::vector<Figure> figures_;
  Point at_{}, control_{};
  char command_ = 0, last_ = 0;
  bool relative_ = false;
};

}  // namespace

std::vector<Figure> ParseSvgPath(std::string_view data) { return SvgPathWalk(data).Run(); }

}  // namespace lumen::revenge
