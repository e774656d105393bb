#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kit/oxu_plot_settings.h"
#include "settings_streams.h"

namespace {

// Reads "PLOT" lines (each without its keyword) in one settings read of `version`; the unread rest.
std::string read_lines(const std::string& text, int32_t version, int32_t* last_answer = nullptr) {
  std::string copy = text;
  FILE* in = fmemopen(copy.data(), copy.size(), "r");
  oxu_plot_before_config_read();
  std::string rest;
  for (int c; (c = std::getc(in)) != EOF;) {
    std::ungetc(c, in);
    int32_t answer = oxu_plot_read("PLOT", in, version);
    if (last_answer != nullptr) *last_answer = answer;
    if (std::getc(in) == EOF) break;  // the line break
    if (answer != 0) break;
  }
  for (int c; (c = std::getc(in)) != EOF;) rest += static_cast<char>(c);
  std::fclose(in);
  oxu_plot_after_config_read();
  return rest;
}

std::string written_plot() { return WrittenBy(oxu_plot_write); }

std::string line_of(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(start, 0) == 0) return line;
  return "";
}

class PlotSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oxu_plot_init();
    oxu_plot_apply_defaults();
  }
};

TEST_F(PlotSettingsTest, DestinationTokensAndCopiesLeaveTheNextWord) {
  read_lines("DESTINATION +FILE+QUEUE\n", 4);
  EXPECT_EQ(oxu_plot_settings().destination, 3);
  EXPECT_EQ(line_of(written_plot(), "PLOT DESTINATION"), "PLOT DESTINATION +FILE+QUEUE");
  int32_t answer = 0;
  read_lines("DESTINATION +PAPER\n", 4, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(oxu_plot_settings().destination, 3);

  std::string copy = "COPIES 2 X\n";
  FILE* in = fmemopen(copy.data(), copy.size(), "r");
  EXPECT_EQ(oxu_plot_read("PLOT", in, 4), 0);
  char next[8] = {};
  EXPECT_EQ(std::fscanf(in, "%7s", next), 1);
  std::fclose(in);
  EXPECT_STREQ(next, "X");
  EXPECT_EQ(oxu_plot_settings().copies, 2);
  EXPECT_EQ(oxu_plot_settings().collated, 0);
  read_lines("COPIES 3 COLLATED\n", 4);
  EXPECT_EQ(line_of(written_plot(), "PLOT COPIES"), "PLOT COPIES 3 COLLATED");
}

TEST_F(PlotSettingsTest, OldFilesGetTheirWidthAndLengthTurnedIntoPageAndImage) {
  struct Case {
    const char* lines;
    int32_t page, image;
    double value;
  };
  for (const Case& c : {Case{"WIDTH 8.0\nLENGTH FIT\nMARGIN 0.5\n", 0, 2, 7.5},
                        Case{"WIDTH FIT\nLENGTH 10\nMARGIN 0.5\n", 0, 3, 9.5},
                        Case{"WIDTH FIT\nLENGTH FIT\n", 0, 1, 1.0}}) {
    read_lines(c.lines, 3);
    EXPECT_EQ(oxu_plot_settings().page_size, c.page) << c.lines;
    EXPECT_EQ(oxu_plot_settings().image_mode, c.image) << c.lines;
    EXPECT_DOUBLE_EQ(oxu_plot_settings().image_value, c.value) << c.lines;
  }
  read_lines("WIDTH 8\nLENGTH 10\n", 3);
  EXPECT_EQ(oxu_plot_settings().page_size, 1);
  EXPECT_EQ(oxu_plot_settings().custom_width, 8);
  EXPECT_EQ(oxu_plot_settings().custom_height, 10);
  read_lines("WIDTH 4\n", 4);  // version 4 keeps its own page settings
  EXPECT_EQ(oxu_plot_settings().page_size, 1);
}

TEST_F(PlotSettingsTest, WrittenSettingsReadBackTheSameInAnyLocale) {
  read_lines("ORIENTATION LANDSCAPE\nDATA SELECTED PICTURES\nIMAGE SCALE 2.5\nPAGE LAYOUT 2 BY 3\nMARGIN 0.125\n"
             "COLOR ALL BLACK\nTEXT +STROKE+BOX\nLINEWIDTH IGNORE\nTYPE PHL\nRANGE 1-4, 7\nQUEUE NAME plotter\n",
             4);
  const PlotSettings& p = oxu_plot_settings();
  EXPECT_EQ(p.orientation, 1);
  EXPECT_EQ(p.data, 1);
  EXPECT_EQ(p.image_mode, 1);
  EXPECT_EQ(p.image_value, 2.5);
  EXPECT_EQ(p.layout_down, 3);
  EXPECT_EQ(p.color, 3);
  EXPECT_EQ(p.text, 6);
  EXPECT_STREQ(p.range, "1-4, 7");
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  std::string text = written_plot();
  EXPECT_EQ(line_of(text, "PLOT MARGIN"), "PLOT MARGIN 0.125000");
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines += line.substr(5) + "\n";  // without "PLOT "
  oxu_plot_init();
  read_lines(lines, 4);
  EXPECT_EQ(written_plot(), text);
  std::setlocale(LC_NUMERIC, "C");
  if (german == nullptr) std::printf("no German locale here: the C locale was used\n");
}

}  // namespace

namespace {

std::vector<unsigned char> bytes_of(const ValueEntry* e) {
  int32_t count;
  std::memcpy(&count, e->data, sizeof count);
  const auto* b = static_cast<const unsigned char*>(e->data) + sizeof count;
  return std::vector<unsigned char>(b, b + count);
}

TEST(ValueLists, HexDataIsKeptAndWrittenBackSoItReadsTheSameAgain) {
  ValueEntry* list = nullptr;
  ValueEntry* a4 = oxu_value_list_add(&list, "A4@0aFF10");
  ASSERT_NE(a4, nullptr);
  EXPECT_STREQ(a4->name, "A4");
  EXPECT_EQ(a4->name_number, -255);
  EXPECT_EQ(bytes_of(a4), (std::vector<unsigned char>{0x0A, 0xFF, 0x10}));
  ASSERT_NE(oxu_value_list_add(&list, "Letter"), nullptr);
  ASSERT_NE(oxu_value_list_add(&list, "Empty@"), nullptr);
  EXPECT_EQ(oxu_value_list_add(&list, "Bad@0x12"), nullptr);  // not hexadecimal: the list as it was
  ASSERT_EQ(oxu_value_list_count(list), 3);
  EXPECT_EQ(list[1].value, 1);
  EXPECT_STREQ(static_cast<const char*>(list[1].data), "Letter");
  EXPECT_EQ(list[3].name_number, -1);
  const std::string texts[3] = {oxu_value_entry_text(&list[0]), oxu_value_entry_text(&list[1]),
                                oxu_value_entry_text(&list[2])};
  EXPECT_EQ(texts[0], "A4@0AFF10");
  EXPECT_EQ(texts[1], "Letter");
  EXPECT_EQ(texts[2], "Empty@");
  ValueEntry* again = nullptr;
  for (const std::string& t : texts) ASSERT_NE(oxu_value_list_add(&again, t.c_str()), nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(again[i].name, list[i].name);
    EXPECT_EQ(oxu_value_entry_text(&again[i]), texts[i]);
  }
  EXPECT_EQ(bytes_of(&again[0]), bytes_of(&list[0]));
  oxu_value_list_free(&list);
  oxu_value_list_free(&again);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
