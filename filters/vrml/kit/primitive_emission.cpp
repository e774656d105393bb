// The last step to the output device: a visible run as one polyline, else single lines, else a
// software line font drawn as dashes, else solid.
#include <cmath>
#include <cstdlib>

#include "oxu_drawing.h"
#include "oxu_kit_private.h"

namespace {
struct Pattern {
  double repeat, end;
  double dashes[8];  // ended by a negative value
};
constexpr Pattern kPatterns[5] = {
    {1, 0, {1, 0, -1}},
    {4, 2, {2, 2, -1}},
    {16, 6, {6, 2, 2, 2, 2, 2, -1}},
    {12, 6, {6, 2, 2, 2, -1}},
    {3, 1, {1, 2, -1}},
};

const DrawAttributes& frame() { return oxu_current_attributes(); }
const GraphicsOutputRecord* record_of_device(GraphicsOutput* d) { return oxu_record_of<GraphicsOutputRecord>(d); }

int32_t polyline(int32_t font, int32_t segments, const double* x, const double* y, const double* z) {
  GraphicsOutput* d = oxu_drawing_state().current_device;
  const DrawAttributes& a = frame();
  return z != nullptr ? record_of_device(d)->polyline_3d(d, font, a.line_width, a.color, segments, x, y, z)
                      : record_of_device(d)->polyline_2d(d, font, a.line_width, a.color, segments, x, y);
}

int32_t line(int32_t font, const double* p, const double* q, bool three_d) {
  GraphicsOutput* d = oxu_drawing_state().current_device;
  const DrawAttributes& a = frame();
  return three_d ? record_of_device(d)->line_3d(d, font, a.line_width, a.color, p[0], p[1], p[2], q[0], q[1], q[2])
                 : record_of_device(d)->line_2d(d, font, a.line_width, a.color, p[0], p[1], q[0], q[1]);
}

int32_t lines(int32_t font, int32_t segments, const double* x, const double* y, const double* z) {
  int32_t rc = 0;
  for (int32_t k = 0; k < segments && rc == 0; ++k) {
    double p[3] = {x[k], y[k], z != nullptr ? z[k] : 0}, q[3] = {x[k + 1], y[k + 1], z != nullptr ? z[k + 1] : 0};
    rc = line(font, p, q, z != nullptr);
  }
  return rc;
}

// Steps 4 and 5: the polyline (unless the run is one segment), then single lines.
int32_t polyline_or_lines(int32_t font, int32_t segments, const double* x, const double* y, const double* z) {
  if (segments > 1) {
    int32_t rc = polyline(font, segments, x, y, z);
    if (rc <= 0) return rc;
  }
  return lines(font, segments, x, y, z);
}

// Drops points closer than the minimum spacing to the last kept one; the new segment count.
int32_t space_points(int32_t segments, double* x, double* y, double* z) {
  double limit = oxu_drawing_state().min_point_spacing_sq;
  double* normals[3] = {oxu_point_normals(0), oxu_point_normals(1), oxu_point_normals(2)};
  int32_t kept = 0;
  for (int32_t i = 1; i <= segments; ++i) {
    double dx = x[i] - x[kept], dy = y[i] - y[kept], dz = z != nullptr ? z[i] - z[kept] : 0;
    if (dx * dx + dy * dy + dz * dz < limit) continue;
    ++kept;
    x[kept] = x[i];
    y[kept] = y[i];
    if (z != nullptr) {
      z[kept] = z[i];
      for (double* n : normals) n[kept] = n[i];
    }
  }
  return kept;
}
}  // namespace

int32_t oxu_emit_run(int32_t segments, double* x, double* y, double* z) {
  if (oxu_drawing_state().current_device == nullptr) return 0;
  if (oxu_drawing_state().device_dimension == 2) z = nullptr;
  segments = space_points(segments, x, y, z);
  if (segments < 1) return 0;
  int32_t font = frame().line_font;
  int32_t rc = polyline_or_lines(font, segments, x, y, z);
  if (rc <= 0) return rc;
  rc = oxu_line_font_stroke(font, segments, x, y, z);
  if (rc <= 0) return rc;
  if (font != 0) rc = polyline_or_lines(0, segments, x, y, z);
  return rc;
}

constexpr double kMaxPatternRepeats = 100000;

int32_t oxu_line_font_stroke(int32_t line_font, int32_t segments, const double* x, const double* y, const double* z) {
  if (line_font < 1 || line_font > 4 || segments < 1) return 1;
  if (oxu_drawing_state().device_dimension == 2) z = nullptr;
  const Pattern& pattern = kPatterns[line_font];
  auto* lengths = static_cast<double*>(oxu_malloc(sizeof(double) * static_cast<size_t>(segments)));
  if (lengths == nullptr) return OXU_E_MEMORY;
  double total = 0;
  for (int32_t k = 0; k < segments; ++k) {
    double dx = x[k + 1] - x[k], dy = y[k + 1] - y[k], dz = z != nullptr ? z[k + 1] - z[k] : 0;
    total += lengths[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  double unit = frame().line_width < 0.02 ? 0.02 : frame().line_width;
  // A run too long for its pattern to be seen (or of no finite length) is drawn solid: its dashes
  // would be too many to draw.
  const double pattern_repeats = (total / unit - pattern.end) / pattern.repeat + 0.5;
  auto repeats = pattern_repeats >= 1 && pattern_repeats <= kMaxPatternRepeats ? static_cast<int32_t>(pattern_repeats) : 0;
  if (repeats < 1) {
    std::free(lengths);
    return 1;
  }
  double scale = total / (repeats * pattern.repeat + pattern.end);
  bool pen_down = true;
  int dash = 0;
  double left = pattern.dashes[0];
  double c[3] = {x[0], y[0], z != nullptr ? z[0] : 0};
  int32_t rc = 0;
  for (int32_t k = 0; k < segments && rc == 0; ++k) {
    double l = lengths[k] / scale;
    if (l <= 0) continue;
    double end[3] = {x[k + 1], y[k + 1], z != nullptr ? z[k + 1] : 0};
    double delta[3] = {(end[0] - x[k]) / l, (end[1] - y[k]) / l, z != nullptr ? (end[2] - z[k]) / l : 0};
    while (l > 0 && rc == 0) {
      double next[3];
      bool was_down = pen_down;
      if (l <= left) {
        for (int i = 0; i < 3; ++i) next[i] = end[i];
        left -= l;
        l = 0;
      } else {
        for (int i = 0; i < 3; ++i) next[i] = c[i] + delta[i] * left;
        l -= left;
        dash = pattern.dashes[dash + 1] < 0 ? 0 : dash + 1;
        left = pattern.dashes[dash];
        pen_down = !pen_down;
      }
      if (was_down) rc = line(0, c, next, z != nullptr);
      for (int i = 0; i < 3; ++i) c[i] = next[i];
    }
  }
  std::free(lengths);
  return rc;
}
