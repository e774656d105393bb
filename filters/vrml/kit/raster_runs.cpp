// The kit's own drawing of one-bit raster pictures: the visible part of the picture in pixels, and a
// filled rectangle for each visible run of colour.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "oxu_drawing.h"
#include "oxu_raster.h"

namespace {
double g_window[4] = {0, 0, 0, 0};

bool window_unset(const double w[4]) { return w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0; }

OxuMatrix orientation_matrix(const RasterImage* picture, bool transposed) {
  OxuMatrix o;
  oxu_matrix_identity(&o);
  const int32_t* m = picture->orientation;
  o.m[0][0] = m[0], o.m[1][1] = m[3];
  o.m[0][1] = transposed ? m[2] : m[1];
  o.m[1][0] = transposed ? m[1] : m[2];
  return o;
}

void apply(const OxuMatrix& m, double x, double y, double* ox, double* oy) {
  *ox = m.m[0][0] * x + m.m[0][1] * y + m.m[0][3];
  *oy = m.m[1][0] * x + m.m[1][1] * y + m.m[1][3];
}

int32_t rounded(double v) { return static_cast<int32_t>(v + 0.5); }
}  // namespace

void oxu_raster_window_set(const double window[4]) { std::copy(window, window + 4, g_window); }
void oxu_raster_window_get(double window[4]) { std::copy(g_window, g_window + 4, window); }

void oxu_raster_visible_range(const double window[4], const OxuMatrix* placement, const RasterImage* picture,
                              OxuMatrix* pixel_to_device, int32_t* first_column, int32_t* first_row,
                              int32_t* last_column, int32_t* last_row, double* scale) {
  *scale = std::sqrt(placement->m[0][0] * placement->m[0][0] + placement->m[0][1] * placement->m[0][1] +
                     placement->m[0][2] * placement->m[0][2]);
  const OxuMatrix o = orientation_matrix(picture, false);
  oxu_matrix_multiply(&o, placement, pixel_to_device);
  const double res = picture->resolution;
  double corners[2][2] = {{picture->origin_x, picture->origin_y - picture->height / res},
                          {picture->origin_x + picture->width / res, picture->origin_y}};
  OxuMatrix back;
  oxu_matrix_invert_similarity(*scale, placement, &back);
  const OxuMatrix o_back = orientation_matrix(picture, true);
  for (auto& c : corners) {
    double x, y;
    apply(*pixel_to_device, c[0], c[1], &x, &y);
    if (!window_unset(window)) {
      x = std::clamp(x, window[0], window[2]);
      y = std::clamp(y, window[1], window[3]);
    }
    double bx, by;
    apply(back, x, y, &bx, &by);
    apply(o_back, bx, by, &c[0], &c[1]);
    c[0] -= picture->origin_x, c[1] -= picture->origin_y;
  }
  *first_column = rounded(corners[0][0] * res), *last_column = rounded(corners[1][0] * res);
  *first_row = rounded(-corners[1][1] * res), *last_row = rounded(-corners[0][1] * res);
}

int32_t MonoImage_draw_runs(const MonoImage* picture, int32_t colour, int32_t inverted, const OxuMatrix* placement) {
  const RasterImage* r = &picture->raster;
  OxuMatrix to_device;
  int32_t first_column, first_row, last_column, last_row;
  double scale;
  oxu_raster_visible_range(g_window, placement, r, &to_device, &first_column, &first_row, &last_column, &last_row,
                           &scale);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) to_device.m[i][j] /= r->resolution;
  GraphicsOutput* device = oxu_drawing_state().current_device;
  if (device == nullptr || picture->rows == nullptr) return 0;
  auto fill = oxu_record_of<GraphicsOutputRecord>(device)->fill_rectangle;
  for (int32_t row = std::max(first_row, 0); row < std::min(last_row, r->height); ++row) {
    const MonoImageRow& runs = picture->rows[row];
    bool on = inverted == 0;
    int32_t start = 0;
    for (int32_t i = 0; i <= runs.count; ++i) {
      const int32_t end = i < runs.count ? runs.columns[i] : last_column;
      on = !on;
      if (on && end >= first_column) {
        double corners[4];
        apply(to_device, std::max(start, first_column), -row, &corners[0], &corners[1]);
        apply(to_device, std::min(end, last_column), -row - 1, &corners[2], &corners[3]);
        fill(device, colour, corners);
      }
      if (end >= last_column) break;
      start = end;
    }
  }
  return 0;
}

int32_t MonoImage_invert_runs(MonoImage* picture) {
  const int32_t width = picture->raster.width;
  for (int32_t r = 0; picture->rows != nullptr && r < picture->raster.height; ++r) {
    MonoImageRow& row = picture->rows[r];
    const int32_t* old = row.columns;
    const int32_t n = old != nullptr ? row.count : 0;
    std::vector<int32_t> inverted;
    if (n == 0) {
      inverted = {0, width};
    } else if (!(n == 2 && old[0] == 0 && old[1] == width)) {
      if (old[0] != 0) inverted.push_back(0);
      for (int32_t i = old[0] == 0 ? 1 : 0; i < n; ++i)
        if (!(i == n - 1 && old[i] == width)) inverted.push_back(old[i]);
      if (old[n - 1] != width) inverted.push_back(width);
    }
    int32_t* columns = nullptr;
    if (!inverted.empty()) {
      columns = static_cast<int32_t*>(std::malloc(inverted.size() * sizeof(int32_t)));
      if (columns == nullptr) return OXU_E_MEMORY;
      std::copy(inverted.begin(), inverted.end(), columns);
    }
    std::free(row.columns);
    row.columns = columns;
    row.count = static_cast<int32_t>(inverted.size());
  }
  return 0;
}
