#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/oxu_drawing.h"
#include "settings_streams.h"
#include "testing/test_support.h"

namespace {

using lumen::testing::ScopedEnv;

// Reads one settings line after its keyword; the rest of the stream in *left.
int32_t read_line(const char* keyword, const std::string& rest, std::string* left = nullptr) {
  std::string text = rest;
  FILE* in = fmemopen(text.data(), text.size(), "r");
  int32_t rc = oxu_settings_read(keyword, in);
  std::string remainder;
  for (int c; (c = std::getc(in)) != EOF;) remainder += static_cast<char>(c);
  std::fclose(in);
  if (left != nullptr) *left = remainder;
  return rc;
}

std::string written_settings() { return WrittenBy(oxu_settings_write); }

class DrawingStart : public ::testing::Test {
 protected:
  void SetUp() override { oxu_drawing_state_start(); }
  void TearDown() override { oxu_drawing_shutdown(); }
};

TEST_F(DrawingStart, StartUpAnswersTheFontLoadAndSetsUpTheRestAllTheSame) {
  lumen::testing::TempDir empty;
  {
    ScopedEnv font("OXU_FONT_DATA", nullptr);
    ScopedEnv root("OXU_ROOT", empty.path().c_str());
    EXPECT_EQ(oxu_drawing_init(), OXU_E_NOT_FOUND);
  }
  EXPECT_EQ(oxu_fonts_loaded(), 0);
  EXPECT_EQ(oxu_color_find(0, 255, 255), 6);  // the standard colours
  AttributeList frames = nullptr;
  EXPECT_EQ(oxu_attributes_push(&frames), 0);
  oxu_attributes_pop(&frames);
  EXPECT_STREQ(oxu_drawing_state().pending_label, " ");
  EXPECT_EQ(oxu_drawing_state().extent_box.v[0], 1e30);
  oxu_drawing_shutdown();
  std::string fonts = std::string(LUMEN_BINARY_DIR) + "/lib/Vezuvov/ETC/win/oxufonts.dat";
  ScopedEnv font("OXU_FONT_DATA", fonts.c_str());
  EXPECT_EQ(oxu_drawing_init(), 0);
  EXPECT_EQ(oxu_fonts_loaded(), 1);
  oxu_drawing_shutdown();
  EXPECT_EQ(oxu_fonts_loaded(), 0);
}

TEST_F(DrawingStart, SettingsLinesSetTheirValuesAndLeaveTheNextWord) {
  DrawingState& s = oxu_drawing_state();
  struct Case {
    const char* keyword;
    const char* rest;
    int32_t answer;
    const char* left;
  };
  const Case cases[] = {{"BASE", "COLOR CYAN\n", 0, "\n"},
                        {"BASE", "COLOR PURPLE\n", 1, "\n"},
                        {"BASE", "COLOUR RED\n", 1, " RED\n"},
                        {"RENDER", "QUALITY 1\n", 0, "\n"},
                        {"RENDER", "SEGMENTS X\n", 0, "X\n"},
                        {"RENDER", "METHOD TESSELLATE\n", 0, "\n"},
                        {"RENDER", "SPEED 3\n", 1, " 3\n"},
                        {"SCREEN", "POINT DON'T DISPLAY  \nNEXT", 0, "\nNEXT"},
                        {"SYSTEM", "COLOR 1 2 3\n", 0, "\n"},
                        {"BACKGROUND", "COLOR 9 x\n", 0, "x\n"},
                        {"LIGHTS", "ON\n", 1, "ON\n"}};
  for (const Case& c : cases) {
    std::string left;
    EXPECT_EQ(read_line(c.keyword, c.rest, &left), c.answer) << c.keyword << " " << c.rest;
    EXPECT_EQ(left, c.left) << c.keyword << " " << c.rest;
  }
  EXPECT_EQ(s.base_color, 7);  // CYAN, and PURPLE left it
  EXPECT_EQ(s.u_segments, 2);
  EXPECT_EQ(s.v_segments, 2);
  EXPECT_EQ(s.max_segments, 50);
  EXPECT_EQ(s.render_method, 1);
  EXPECT_EQ(s.screen_points, 0);
  EXPECT_EQ(s.background_color[0], 128);  // an incomplete colour changes nothing
  EXPECT_EQ(written_settings(),
            "BASE COLOR CYAN\nSCREEN POINT DON'T DISPLAY\nRENDER METHOD TESSELLATE\nRENDER QUALITY 2\n"
            "RENDER SEGMENTS 50\nSYSTEM COLOR 1 2 3\nBACKGROUND COLOR 128 128 128\n");
  std::string left;
  EXPECT_EQ(read_line("RENDER", std::string(60, 'U') + " 5\n", &left), 1);
  EXPECT_EQ(left, std::string(11, 'U') + " 5\n");  // a word stops at 49 characters
  EXPECT_EQ(read_line("RENDER", "UMAX 7\n"), 0);
  EXPECT_EQ(s.u_segments, 7);
  EXPECT_EQ(s.v_segments, 2);
}

TEST_F(DrawingStart, TheStartValuesAreWrittenInTheirOrder) {
  EXPECT_EQ(written_settings(),
            "BASE COLOR NORMAL\nSCREEN POINT DISPLAY\nRENDER METHOD WIREFRAME\nRENDER QUALITY 6\n"
            "RENDER SEGMENTS 50\nSYSTEM COLOR 0 128 128\nBACKGROUND COLOR 128 128 128\n");
}

TEST_F(DrawingStart, ABackgroundChangeCallsEachHookOnceWithTheColour) {
  HookList* hooks = nullptr;
  ASSERT_EQ(oxu_hook_find_or_create("After Back Color Change", &hooks), 0);
  std::vector<std::vector<int32_t>> first, second;
  auto record = [](HookList*, void* user, void* argument) {
    auto* rgb = static_cast<const int32_t*>(argument);
    static_cast<std::vector<std::vector<int32_t>>*>(user)->push_back({rgb[0], rgb[1], rgb[2]});
  };
  oxu_hook_add(hooks, record, &first);
  oxu_hook_add(hooks, record, &second);
  oxu_set_background_color(10, 20, 30);
  oxu_hook_clear(hooks);
  const std::vector<std::vector<int32_t>> want = {{10, 20, 30}};
  EXPECT_EQ(first, want);
  EXPECT_EQ(second, want);
  int32_t rgb[3];
  oxu_get_background_color(rgb);
  EXPECT_EQ(rgb[2], 30);
  oxu_set_system_color(1, 2, 3);
  oxu_get_system_color(rgb);
  EXPECT_EQ(rgb[0], 1);
  EXPECT_EQ(oxu_drawing_state().background_color[0], 10);
}

}  // namespace
