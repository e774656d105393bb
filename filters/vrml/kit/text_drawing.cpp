// Text strings: offered to the device whole (a 3D placement matrix or a projected 2D box), then, as
// the device asks, stroked with the stroke fonts into the point buffer and outlined by their box.
#include <numbers>
#include <cmath>
#include <cstring>
#include <vector>

#include "oxu_drawing.h"

namespace {

int32_t character_count(const char* text, int32_t font) {
  int32_t n = static_cast<int32_t>(std::strlen(text));
  return font == 2001 ? n / 4 : font == 3001 ? n / 2 : n;
}

int32_t push_diagonal(double a, double b, double c) {
  OxuMatrix m{};
  m.m[0][0] = a, m.m[1][1] = b, m.m[2][2] = c;
  return oxu_transform_push(&m);
}

// The placement, mirror and shear of the layout, pushed; the depth after the mirror in *mirrored.
int32_t push_placement(const TextLayout* t, int32_t* mirrored) {
  OxuMatrix m;
  oxu_matrix_identity(&m);
  m.m[0][3] = t->start[0], m.m[1][3] = t->start[1];
  if (oxu_drawing_state().device_dimension == 3) m.m[2][3] = t->start[2];
  if (t->rotation != 0) {
    double c = std::cos(t->rotation), s = std::sin(t->rotation);
    m.m[0][0] = c, m.m[0][1] = -s, m.m[1][0] = s, m.m[1][1] = c;
  }
  int32_t rc = oxu_transform_push(&m);
  if (rc == 0 && t->mirror == 1) rc = push_diagonal(-1, 1, -1);
  if (rc == 0 && t->mirror == 2) rc = push_diagonal(1, -1, -1);
  *mirrored = oxu_transform_depth();
  double sine = std::sin(t->slant);
  if (rc == 0 && sine != 0.0 && sine != 1.0) {
    oxu_matrix_identity(&m);
    m.m[0][1] = std::cos(t->slant) / sine;
    rc = oxu_transform_push(&m);
  }
  return rc;
}

struct TextBox {
  double left = 0, bottom = 0, right = 0, top = 0;
  double x[4], y[4], z[4];  // projected lower left, lower right, upper left, upper right
  int32_t visibility = 0;   // 1 inside, 0 partly, -1 outside
};

void fill_device_text(TextRecord* r, const TextLayout* t, const char* text) {
  std::memset(r, 0, sizeof *r);
  size_t n = std::strlen(text);
  if (n > sizeof r->text - 1) n = sizeof r->text - 1;
  std::memcpy(r->text, text, n);
  r->count = static_cast<int32_t>(n);
  r->count16 = static_cast<int16_t>(n);
  r->font = t->font;
  r->vertical = t->vertical;
  r->string_index = t->string_index;
}

int32_t offer_3d(const TextLayout* t, const char* text, int32_t* mode) {
  DrawingState& s = oxu_drawing_state();
  TextRecord r;
  fill_device_text(&r, t, text);
  r.width = t->box_width, r.height = t->box_height;
  r.slant = t->slant, r.rotation = t->rotation, r.mirror = t->mirror;
  OxuMatrix top, placement;
  oxu_matrix_identity(&top);
  if (s.transform_top != nullptr) top = s.transform_top->composite;
  oxu_matrix_multiply(&top, &s.view_matrix, &placement);
  const DrawAttributes& a = oxu_current_attributes();
  int32_t answer = oxu_record_of<GraphicsOutputRecord>(s.current_device)
                       ->text_3d(s.current_device, 0, a.line_width, a.color, &placement, &r);
  if (answer < 0) return *mode = 0, answer;
  *mode |= answer;
  return 0;
}

int32_t offer_2d(const TextLayout* t, const char* text, const TextBox& box, int32_t* mode) {
  DrawingState& s = oxu_drawing_state();
  const DrawAttributes& a = oxu_current_attributes();
  auto text_2d = oxu_record_of<GraphicsOutputRecord>(s.current_device)->text_2d;
  double dx = box.x[1] - box.x[0], dy = box.y[1] - box.y[0];
  double ux = box.x[2] - box.x[0], uy = box.y[2] - box.y[0];
  double width = std::sqrt(dx * dx + dy * dy);
  double height = width > 0 ? std::fabs(uy * dx - ux * dy) / width : 0.0;
  TextRecord r;
  if (box.visibility == 0) {
    std::memset(&r, 0, sizeof r);
    r.string_index = t->string_index;
    r.width = width, r.height = height, r.x = box.x[0], r.y = box.y[0], r.z = box.z[0];
    text_2d(s.current_device, 0, a.line_width, a.color, &r, 0.0);
    *mode |= 2;
    return 0;
  }
  if (!(width > 0 && height > 0)) {
    *mode &= ~2;
    return 0;
  }
  fill_device_text(&r, t, text);
  r.width = width, r.height = height, r.x = box.x[0], r.y = box.y[0], r.z = box.z[0];
  r.rotation = std::atan2(dy, dx);
  double up = std::atan2(uy, ux);
  if (up < r.rotation) up += (2 * std::numbers::pi);
  double delta = up - r.rotation;
  r.mirror = delta > M_PI ? 2 : 0;
  r.slant = delta > M_PI ? (2 * std::numbers::pi) - delta : delta;
  int32_t answer = text_2d(s.current_device, 0, a.line_width, a.color, &r, r.rotation);
  if (answer < 0) return *mode = 0, answer;
  *mode |= answer;
  return 0;
}

int32_t stroke_string(const TextLayout* t, const char* text, double cell_width, double local_z, bool inside) {
  DrawingState& s = oxu_drawing_state();
  const StrokeFont* font = nullptr;
  oxu_font_find(t->font, &font);
  if (font == nullptr) return 0;  // no fonts loaded: nothing to stroke with
  std::vector<GlyphHeader*> glyphs;
  double sum = 0;
  for (const char* at = text; *at != '\0';) {
    GlyphHeader* g;
    int32_t used;
    oxu_glyph_lookup(font, at, &g, &used);
    glyphs.push_back(g);
    sum += static_cast<double>(g->advance) / g->height;
    at += used;
  }
  const double spacing = s.char_spacing / 100;
  double k = sum > 0 ? (t->box_width / t->box_height - (static_cast<double>(glyphs.size()) - 1) * spacing) / sum : 1.0;
  const int32_t saved_clip = s.clip_slots_enabled;
  if (inside) s.clip_slots_enabled = 0;
  double pen_x = 0, pen_y = 0;
  int32_t rc = 0;
  for (GlyphHeader* g : glyphs) {
    const PenMove* moves;
    if ((rc = oxu_glyph_strokes(g, &moves)) < 0) break;
    double y_scale = t->box_height / g->height, x_scale = y_scale * k;
    double x = t->vertical ? pen_x + (cell_width - g->advance * x_scale) / 2 : pen_x;
    if ((rc = oxu_stroke_glyph(x, pen_y, local_z, g->moves, moves, y_scale, x_scale, t->slant)) < 0) break;
    if (t->vertical)
      pen_y -= 1.5 * t->box_height;
    else
      pen_x += spacing * t->box_height + g->advance * x_scale;
  }
  s.clip_slots_enabled = saved_clip;
  return rc;
}

void draw_outline(const TextBox& b, double z) {
  const double xs[5] = {b.left, b.right, b.right, b.left, b.left};
  const double ys[5] = {b.bottom, b.bottom, b.top, b.top, b.bottom};
  for (int i = 0; i < 5; ++i) oxu_add_point(xs[i], ys[i], z);
  oxu_flush_points();
}
}  // namespace

int32_t oxu_stroke_glyph(double x0, double y0, double z, int32_t count, const PenMove* moves, double y_scale,
                         double x_scale, double slant) {
  const double lean = std::cos(slant);
  for (int32_t i = 0; i < count; ++i) {
    double X = moves[i].x * x_scale, Y = moves[i].y * y_scale;
    if (moves[i].code == 1) oxu_flush_points();
    oxu_add_point(x0 + X + Y * lean, y0 + Y, z);
  }
  oxu_flush_points();
  return 0;
}

double oxu_text_width(const char* text, double height, double width_factor, double spacing, int32_t font_code) {
  const StrokeFont* font = nullptr;
  oxu_font_find(font_code, &font);
  if (font == nullptr) return 0.0;
  double sum = 0;
  int32_t glyphs = 0;
  for (const char* at = text; *at != '\0'; ++glyphs) {
    GlyphHeader* g;
    int32_t used;
    oxu_glyph_lookup(font, at, &g, &used);
    sum += static_cast<double>(g->advance) / g->height;
    at += used;
  }
  return (sum * width_factor + (glyphs - 1) * spacing) * height;
}

int32_t oxu_draw_text(const TextLayout* t, const char* text) {
  DrawingState& s = oxu_drawing_state();
  const int32_t d0 = oxu_transform_depth();
  const int32_t nc = character_count(text, t->font);
  const double cell = nc > 0 ? (t->box_width - (nc - 1) * s.char_spacing / 100 * t->box_height) / nc : 0.0;
  const double local_z = s.device_dimension == 3 ? 0.0 : t->start[2];
  int32_t d1 = d0;
  int32_t result = push_placement(t, &d1);
  TextBox box;
  box.right = t->box_width, box.top = t->box_height;
  if (t->vertical) box.right = cell, box.bottom = t->box_height - (1.5 * nc - 0.5) * t->box_height;
  const double cx[4] = {box.left, box.right, box.left, box.right}, cy[4] = {box.bottom, box.bottom, box.top, box.top};
  for (int i = 0; i < 4; ++i) oxu_transform_point(cx[i], cy[i], local_z, &box.x[i], &box.y[i], &box.z[i], 0);
  box.visibility = oxu_clip_test_points(4, box.x, box.y, box.z);
  int32_t mode = result == 0 && box.visibility != -1 ? s.text_mode : 0;
  if ((mode & 1) && s.device_dimension == 3) result = offer_3d(t, text, &mode);
  else if (mode & 1) result = offer_2d(t, text, box, &mode);
  if (mode & 2) {
    oxu_transform_pop_to(d1);
    result = stroke_string(t, text, cell, local_z, box.visibility == 1);
  }
  if ((mode & 4) && result >= 0) draw_outline(box, local_z);
  oxu_transform_pop_to(d0);
  return result;
}
