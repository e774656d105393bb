#include <gtest/gtest.h>

#include <clocale>
#include <cstddef>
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

namespace {

// A plotter class whose option table carries one option of every kind.
struct PlotterBlock {
  char pen_set[16];
  int32_t speed;
  double offset;
  int32_t paper, quality, extras;
};
PlotterBlock plotter;
ValueEntry quality_names[] = {{1, const_cast<char*>("DRAFT"), nullptr, 0, 0, {-1, -1}},
                              {2, const_cast<char*>("FINE"), nullptr, 1, 0, {-1, -1}},
                              {-1, nullptr, nullptr, -1, -1, {-1, -1}}};
ValueEntry extra_names[] = {{3, const_cast<char*>("Hatch"), nullptr, 0, 0, {-1, -1}},
                            {4, const_cast<char*>("Frame"), nullptr, 1, 0, {-1, -1}},
                            {5, const_cast<char*>("Label"), nullptr, 2, 0, {-1, -1}},
                            {-1, nullptr, nullptr, -1, -1, {-1, -1}}};
OptionDescriptor plotter_options[] = {
    {0, offsetof(PlotterBlock, pen_set), 0, "Pens", nullptr, sizeof plotter.pen_set},
    {1, offsetof(PlotterBlock, speed), 0, "Speed", nullptr, 0},
    {2, offsetof(PlotterBlock, offset), 0, "Offset", nullptr, 0},
    {3, offsetof(PlotterBlock, paper), 0, "Paper", nullptr, 0},
    {4, offsetof(PlotterBlock, quality), 0, "Quality", quality_names, 0},
    {5, offsetof(PlotterBlock, extras), 0, "Extras", extra_names, 0},
    {-1, 0, 0, nullptr, nullptr, 0}};
int32_t plotter_file_type(GraphicsOutput*, int32_t, char* extension, void** options) {
  std::strcpy(extension, ".plt");
  options[0] = plotter_options, options[1] = &plotter;
  return 0;
}

class PlotOptionsTest : public PlotSettingsTest {
 protected:
  void SetUp() override {
    PlotSettingsTest::SetUp();
    record = *GraphicsOutput_class();
    record.description = const_cast<char*>("Pen Plotter");
    record.file_type = plotter_file_type;
    oxu_device_class_register(&record);
    plotter = PlotterBlock{};
  }
  void TearDown() override {
    oxu_plot_exit();
    EXPECT_EQ(plotter_options[3].values, nullptr);
    oxu_device_classes_clear();
  }
  const ValueEntry* paper() const { return plotter_options[3].values; }
  GraphicsOutputRecord record;
};

TEST_F(PlotOptionsTest, TwoOldValueLinesForOneListLeaveExactlyThoseTwo) {
  read_lines("Pen Plotter Paper Roll@01\nPen Plotter Paper Sheet@0203\n", 3);
  ASSERT_EQ(oxu_value_list_count(paper()), 2);
  EXPECT_STREQ(paper()[0].name, "Roll");
  EXPECT_STREQ(paper()[1].name, "Sheet");
  EXPECT_EQ(plotter.paper, 1);  // each value line makes its value current
  read_lines("pen plotter Paper Film\n", 3);  // a new read starts the list again; the device ignores case
  ASSERT_EQ(oxu_value_list_count(paper()), 1);
  EXPECT_STREQ(paper()[0].name, "Film");
}

TEST_F(PlotOptionsTest, OptionsWrittenAndReadBackKeepTheirValuesAndData) {
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  read_lines("Pen Plotter Pens black and red\nPen Plotter Speed 40\nPen Plotter Offset 0.25\n"
             "Pen Plotter Paper CLEAR\nPen Plotter Paper ADD Roll@0aFF\nPen Plotter Paper ADD CURRENT Sheet@\n"
             "Pen Plotter Quality FINE\nPen Plotter Extras Frame+label\n",
             4);
  EXPECT_STREQ(plotter.pen_set, "black and red");
  EXPECT_EQ(plotter.speed, 40);
  EXPECT_EQ(plotter.offset, 0.25);
  EXPECT_EQ(plotter.paper, 1);
  EXPECT_EQ(plotter.quality, 1);
  EXPECT_EQ(plotter.extras, 6);
  const std::string text = written_plot();
  const std::string expected =
      "PLOT Pen Plotter Pens black and red\nPLOT Pen Plotter Speed 40\nPLOT Pen Plotter Offset 0.250000\n"
      "PLOT Pen Plotter Paper CLEAR\nPLOT Pen Plotter Paper ADD Roll@0AFF\nPLOT Pen Plotter Paper ADD CURRENT Sheet@\n"
      "PLOT Pen Plotter Quality FINE\nPLOT Pen Plotter Extras Frame+Label\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;

  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines += line.substr(5) + "\n";
  oxu_plot_free_value_lists();
  plotter = PlotterBlock{};
  read_lines(lines, 4);
  EXPECT_EQ(written_plot(), text);
  ASSERT_EQ(oxu_value_list_count(paper()), 2);
  EXPECT_EQ(bytes_of(&paper()[0]), (std::vector<unsigned char>{0x0A, 0xFF}));
  std::setlocale(LC_NUMERIC, "C");
  if (german == nullptr) std::printf("no German locale here: the C locale was used\n");
}

TEST_F(PlotOptionsTest, LinesThatMatchNoDeviceOptionOrValueAnswerOne) {
  const char* lines[] = {"Pen Printer Speed 3", "Pen Plotter Colour 3", "Pen Plotter Speed fast",
                         "Pen Plotter Quality BEST", "Pen Plotter Paper REPLACE x"};
  for (const char* line : lines) {
    int32_t answer = 0;
    read_lines(std::string(line) + "\n", 4, &answer);
    EXPECT_EQ(answer, 1) << line;
  }
  EXPECT_EQ(plotter.speed, 0);
  EXPECT_EQ(plotter.quality, 0);
  std::string overlong = "Pen Plotter Pens " + std::string(40, 'p') + "\n";
  read_lines(overlong, 4);
  EXPECT_EQ(std::string(plotter.pen_set), std::string(15, 'p'));  // cut to the field
}

}  // namespace
