// Drawing scales from the calibration file beside the module and from the server's reply, and scales
// appended to the file. Fixture files are written here line by line from the file's format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "control/core/control_state.h"
#include "testing/test_support.h"

namespace {

using lumen::control::CControlState;
using lumen::control::CScaleTable;

// Each test owns a temporary folder. It writes the calibration file there, builds a control state
// on that folder and compares the scales it loaded, or the file's bytes after an append.
class Calibration : public ::testing::Test {
 protected:
  // Binary mode keeps "\r\n" and a missing last newline exactly as given. The temporary stream
  // closes at the end of the statement, so the content is on disk before a test loads it.
  void Write(const std::string& content) { std::ofstream(folder_ + "KvCalibrate.ini", std::ios::binary) << content; }
  std::string Read() {
    std::ifstream in(folder_ + "KvCalibrate.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::pair<std::string, double>> Scales(const CControlState& state) {
    std::vector<std::pair<std::string, double>> list;
    for (int i = 0; i < state.GetScaleCount(); ++i) {
      std::string name;
      double factor = 0;
      EXPECT_TRUE(state.GetScaleName(i, &name));
      EXPECT_TRUE(state.GetScaleFactor(i, &factor));
      list.emplace_back(name, factor);
    }
    return list;
  }
  using List = std::vector<std::pair<std::string, double>>;
  lumen::testing::TempDir dir_;
  // Declared after dir_ because it is initialised from it. The closing slash is needed since file
  // names are appended directly.
  const std::string folder_ = dir_.path() + "/";
};

const char kHeader[] = "[Kelvanto Panorel Calibration Version 9]";

TEST_F(Calibration, MissingFileOrHeaderOnlyGivesTheDefaults) {
  const List defaults{{"1:1", 1.0}, {"1:100", 0.01}};
  CControlState missing(folder_);
  missing.LoadCalibrationFile();
  EXPECT_EQ(Scales(missing), defaults);
  EXPECT_EQ(missing.CalibrationFile, folder_ + "KvCalibrate.ini");

  Write(std::string(kHeader) + "\r\n");
  CControlState header_only(folder_);
  header_only.LoadCalibrationFile();
  EXPECT_EQ(Scales(header_only), defaults);

  // The header further than 79 characters into the first line does not count.
  Write(std::string(50, ' ') + kHeader + "\n1:50\n");
  // The header is 40 characters long, so after 50 blanks it runs to character 90 and is not
  // recognised. The 1:50 line is then not read either.
  CControlState late_header(folder_);
  late_header.LoadCalibrationFile();
  EXPECT_EQ(Scales(late_header), defaults);
}

TEST_F(Calibration, LinesGiveRatiosAndNumbersInOrder) {
  // The first line need only contain the header.
  Write(std::string("x ") + kHeader + "\n1:50\n2 : 3\n; a comment 1:7\n0.5\n\n0:1\n5:0\nabc\n1e300\n4,1:8\n" +
        "99999999999:1\n" + std::string(200, '1') + "\n1:200\n");
  CControlState state(folder_);
  state.LoadCalibrationFile();
  List scales = Scales(state);
  // The comment, the blank line, a zero on either side of the colon, the word, and the values that
  // are too large each yield no scale and do not stop the reading of later lines.
  ASSERT_EQ(scales.size(), 5u);
  EXPECT_EQ(scales[0], (std::pair<std::string, double>{"1:50", 0.02}));
  EXPECT_EQ(scales[1].first, "2:3");
  EXPECT_DOUBLE_EQ(scales[1].second, 2.0 / 3.0);
  // A plain number has no ratio to be named by, so its name is the value printed with five
  // decimals.
  EXPECT_EQ(scales[2], (std::pair<std::string, double>{"0.50000", 0.5}));
  // The line "4,1:8" splits into 4, 1 and 8. The first two make the ratio and the 8 is left over.
  EXPECT_EQ(scales[3], (std::pair<std::string, double>{"4:1", 4.0}));  // ',' separates tokens too
  EXPECT_EQ(scales[4], (std::pair<std::string, double>{"1:200", 0.005}));
}

TEST_F(Calibration, AppendWritesOnlyNewScalesInLocalMode) {
  Write(std::string(kHeader) + "\n1:50");
  CControlState state(folder_);
  state.LoadCalibrationFile();
  state.AddScaleToCalibrationFile("1:75");  // not local mode
  EXPECT_EQ(Read(), std::string(kHeader) + "\n1:50");
  state.LocalMode = 1;
  state.AddScaleToCalibrationFile("1:50");
  EXPECT_EQ(Read(), std::string(kHeader) + "\n1:50");
  state.AddScaleToCalibrationFile("1:75");
  // The file had no newline after 1:50, so the append has to put one in front, or the two scales
  // would run together as "1:501:75".
  EXPECT_EQ(Read(), std::string(kHeader) + "\n1:50\n1:75");
  // Appending changes the file and not the scales in memory, so a second state has to load the
  // file to see 1:75.
  EXPECT_EQ(state.GetScaleCount(), 1);

  CControlState next(folder_);
  next.LoadCalibrationFile();
  EXPECT_EQ(Scales(next), (List{{"1:50", 0.02}, {"1:75", 1.0 / 75}}));
}

TEST(ServerCalibration, ReplyCountAndPairs) {
  struct Case {
    const char* reply;
    std::vector<std::pair<std::string, double>> scales;
  };
  // A count of 0 or 400 rejects the whole reply and leaves the defaults. A count of 3 with one
  // full pair is accepted, and the name B without a factor is dropped. Unlike in the file, a
  // factor of 0 is kept.
  const Case cases[] = {
      {"2;A;1;B;0.5", {{"A", 1.0}, {"B", 0.5}}},
      {"0;A;1", {{"1:1", 1.0}, {"1:100", 0.01}}},
      {"400;A;1", {{"1:1", 1.0}, {"1:100", 0.01}}},
      {"3;A;1;B", {{"A", 1.0}}},
      {"1;A;1;B;2;C;0", {{"A", 1.0}, {"B", 2.0}, {"C", 0.0}}},  // the count does not limit the pairs
      {"", {{"1:1", 1.0}, {"1:100", 0.01}}},
  };
  for (const Case& c : cases) {
    CControlState state(std::string("/nonexistent/"));
    state.LoadServerCalibration(c.reply);
    std::vector<std::pair<std::string, double>> got;
    for (int i = 0; i < state.GetScaleCount(); ++i) got.emplace_back(state.Scales.GetAt(i).Name, state.Scales.GetAt(i).Factor);
    EXPECT_EQ(got, c.scales) << c.reply;
  }
  CScaleTable table;
  table.AddServerReply("1;" + std::string(300, 'n') + ";2");
  // A name of 300 characters is cut to 103 and the scale is still added.
  EXPECT_EQ(table.GetAt(0).Name.size(), 103u);
}

}  // namespace
