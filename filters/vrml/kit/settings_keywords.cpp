// The drawing's settings lines (RENDER, SCREEN, SYSTEM, BACKGROUND and BASE), read after their
// keyword and written in a fixed order, and the system and background colours with their hooks.
#include <cstdio>
#include <cstring>
#include <string>

#include "oxu_drawing.h"
#include "settings_words.h"

namespace {
using oxu_settings::read_integer;
using oxu_settings::read_word;
using oxu_settings::rest_of_line;
const char* const kColorNames[] = {"BLACK", "RED", "GREEN", "BLUE", "YELLOW", "MAGENTA", "CYAN", "WHITE"};

void read_segments(FILE* in, int32_t* a, int32_t* b) {
  int32_t n;
  if (!read_integer(in, &n)) return;
  if (n < 2) n = 2;
  *a = n;
  if (b != nullptr) *b = n;
}

int32_t read_color_line(FILE* in, void (*set)(int32_t, int32_t, int32_t)) {
  if (read_word(in) != "COLOR") return 1;
  int32_t rgb[3];
  for (int32_t& v : rgb)
    if (!read_integer(in, &v)) return 0;
  set(rgb[0], rgb[1], rgb[2]);
  return 0;
}

void set_color(int32_t target[3], const char* hook_name, int32_t r, int32_t g, int32_t b) {
  target[0] = r, target[1] = g, target[2] = b;
  HookList* hooks = nullptr;
  if (oxu_hook_find_or_create(hook_name, &hooks) == 0 && hooks != nullptr) oxu_hook_call(hooks, target);
}

int32_t read_base(FILE* in) {
  if (read_word(in) != "COLOR") return 1;
  std::string name = read_word(in);
  if (name == "NORMAL") return oxu_drawing_state().base_color = 0, 0;
  for (int32_t i = 0; i < 8; ++i)
    if (name == kColorNames[i]) return oxu_drawing_state().base_color = i + 1, 0;
  return 1;
}

int32_t read_render(FILE* in) {
  DrawingState& s = oxu_drawing_state();
  std::string word = read_word(in);
  if (word == "METHOD") {
    std::string method = read_word(in);
    if (method == "WIREFRAME") s.render_method = 0;
    if (method == "TESSELLATE") s.render_method = 1;
  } else if (word == "UMAX") {
    read_segments(in, &s.u_segments, nullptr);
  } else if (word == "VMAX") {
    read_segments(in, &s.v_segments, nullptr);
  } else if (word == "QUALITY") {
    read_segments(in, &s.u_segments, &s.v_segments);
  } else if (word == "SEGMENTS") {
    read_segments(in, &s.max_segments, nullptr);
  } else {
    return 1;
  }
  return 0;
}
}  // namespace

void oxu_set_system_color(int32_t r, int32_t g, int32_t b) {
  set_color(oxu_drawing_state().system_color, "After Sys Color Change", r, g, b);
}
void oxu_set_background_color(int32_t r, int32_t g, int32_t b) {
  set_color(oxu_drawing_state().background_color, "After Back Color Change", r, g, b);
}
void oxu_get_system_color(int32_t rgb[3]) { std::memcpy(rgb, oxu_drawing_state().system_color, 3 * sizeof(int32_t)); }
void oxu_get_background_color(int32_t rgb[3]) {
  std::memcpy(rgb, oxu_drawing_state().background_color, 3 * sizeof(int32_t));
}

int32_t oxu_settings_read(const char* keyword, FILE* in) {
  if (keyword == nullptr || in == nullptr) return 1;
  if (std::strcmp(keyword, "BASE") == 0) return read_base(in);
  if (std::strcmp(keyword, "RENDER") == 0) return read_render(in);
  if (std::strcmp(keyword, "BACKGROUND") == 0) return read_color_line(in, oxu_set_background_color);
  if (std::strcmp(keyword, "SYSTEM") == 0) return read_color_line(in, oxu_set_system_color);
  if (std::strcmp(keyword, "SCREEN") == 0) {
    if (read_word(in) != "POINT") return 1;
    std::string value = rest_of_line(in);
    if (value == "DISPLAY") oxu_drawing_state().screen_points = 1;
    if (value == "DON'T DISPLAY") oxu_drawing_state().screen_points = 0;
    return 0;
  }
  return 1;
}

int32_t oxu_settings_write(FILE* out) {
  const DrawingState& s = oxu_drawing_state();
  if (s.base_color >= 1 && s.base_color <= 8)
    std::fprintf(out, "BASE COLOR %s\n", kColorNames[s.base_color - 1]);
  else
    std::fprintf(out, "BASE COLOR NORMAL\n");
  std::fprintf(out, "SCREEN POINT %s\n", s.screen_points == 1 ? "DISPLAY" : "DON'T DISPLAY");
  std::fprintf(out, "RENDER METHOD %s\n", s.render_method != 0 ? "TESSELLATE" : "WIREFRAME");
  std::fprintf(out, "RENDER QUALITY %d\n", s.u_segments);
  std::fprintf(out, "RENDER SEGMENTS %d\n", s.max_segments);
  std::fprintf(out, "SYSTEM COLOR %d %d %d\n", s.system_color[0], s.system_color[1], s.system_color[2]);
  std::fprintf(out, "BACKGROUND COLOR %d %d %d\n", s.background_color[0], s.background_color[1], s.background_color[2]);
  return 0;
}
