// The figures RevengeDcPainter draws through: lines and Beziers in device units, arcs and ellipses
// made of Beziers, and SVG path data (as line-end markers come) read into figures.
#pragma once

#include <numbers>
#include <string_view>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::revenge {

inline constexpr double kPi = std::numbers::pi;

struct Point {
  double x, y;
};

struct Figure {
  Point start{};
  // Each segment is one point (a line to it) or three (a Bezier: two controls and its end).
  std::vector<std::vector<Point>> segments;
  bool closed = false;

  Point End() const { return segments.empty() ? start : segments.back().back(); }
};

// Beziers for the elliptic arc from angle a0 over sweep (radians) of the ellipse of centre c and radii
// rx, ry turned by phi, appended to `figure` (whose current point is the arc's start).
void AppendArc(Figure& figure, Point c, double rx, double ry, double phi, double a0, double sweep);
// The endpoint form of an SVG arc, from `from` to `to`, turned into Beziers.
void AppendSvgArc(Figure& figure, Point from, Point to, double rx, double ry, double degrees, bool large, bool sweep);
// A Bezier ellipse: four quarter arcs starting at angle 0.
Figure EllipseFigure(Point c, double rx, double ry, double phi);

// The figures of SVG path data (M, L, H, V, C, S, Q, T, A and Z, absolute and relative); reading
// stops at the first thing that is none of them.
std::vector<Figure> ParseSvgPath(std::string_view data);

// The figures as the current path of the DC (between BeginPath and EndPath, or drawn at once).
void EmitFigures(HDC dc, const std::vector<Figure>& figures);
void Bounds(const std::vector<Figure>& figures, double* x0, double* y0, double* x1, double* y1);

}  // namespace lumen::revenge
