// Multilines: profile lines offset from the nodes and mitred, breaks, caps, closed multilines and
// joint lines, worked out by hand; write-back and layout; damaged break indices and counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "dgn_element_checks.h"
#include "dgn_graphic_records.h"
#include "dgn_owned.h"
#include "elements/dgn_multiline.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::Owned;
using testing::PutDoubles;
using testing::PutLe;
using testing::RecordingOutput;

constexpr double kHalfPi = 1.5707963267948966;

struct Cap {
  uint32_t flags = 0;
};
struct BreakSpec {
  uint32_t mask, flags;
  double offset, length;
};
struct MultilineSpec {
  std::vector<double> offsets = {-1, 1};
  std::vector<DgnPoint3> nodes = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  std::vector<std::pair<uint16_t, uint16_t>> node_breaks;  // first break, count per node
  std::vector<BreakSpec> breaks;
  double start_angle = kHalfPi, end_angle = kHalfPi;
  bool closed = false;
  uint32_t start_cap = 0, end_cap = 0, joint_cap = 0;
};

Bytes MultilineRecord(const MultilineSpec& s) {
  Bytes body = testing::DisplayHeader(0x0800, 0, 2, 5);
  PutDoubles(body, {s.start_angle, s.end_angle});
  PutLe(body, 0xABCD, 4);
  PutLe(body, s.nodes.size(), 2);
  body.push_back(9);
  body.push_back(static_cast<uint8_t>(s.offsets.size()));
  body.push_back(static_cast<uint8_t>(s.breaks.size()));
  body.push_back(0);
  PutLe(body, s.closed ? 1 : 0, 2);
  PutLe(body, 0x01020304, 4);
  PutDoubles(body, {0.5, 0.25, 0.125});
  for (uint32_t flags : {s.start_cap, s.end_cap, s.joint_cap}) {
    PutLe(body, flags, 4);
    PutLe(body, 1, 4), PutLe(body, 3, 4), PutLe(body, 7, 4), PutLe(body, 0, 4);
  }
  body.resize(body.size() + 12, 0);
  PutDoubles(body, {0, 0, 1});
  for (double o : s.offsets) {
    PutDoubles(body, {o});
    PutLe(body, 0, 4), PutLe(body, 0, 4);
    PutLe(body, 0, 4), PutLe(body, 0, 4), PutLe(body, 0, 4), PutLe(body, 1, 4);
  }
  for (size_t i = 0; i < s.nodes.size(); ++i) {
    PutDoubles(body, {s.nodes[i].x, s.nodes[i].y, s.nodes[i].z});
    PutLe(body, 0, 4);
    const auto b = i < s.node_breaks.size() ? s.node_breaks[i] : std::pair<uint16_t, uint16_t>{0, 0};
    PutLe(body, b.first, 2), PutLe(body, b.second, 2);
    PutLe(body, 0, 8);
  }
  for (const BreakSpec& b : s.breaks) {
    PutLe(body, b.mask, 4), PutLe(body, b.flags, 4);
    PutDoubles(body, {b.offset, b.length});
    PutLe(body, 0, 8);
  }
  return testing::Record({.type = 36, .flags = 0x1000, .level = 1, .id = 9, .body = body});
}

// The lines and arcs a multiline draws, without its symbology.
std::string DrawnLines(const MultilineSpec& s) {
  DgnFile file;
  const Bytes record = MultilineRecord(s);
  Owned<DgnElement> e(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), true));
  EXPECT_TRUE(e);
  if (!e) return "";
  RecordingOutput out;
  e->Draw(nullptr, &out);
  std::string lines;
  for (const std::string& line : out.Log())
    if (line.rfind("Line3D", 0) == 0 || line.rfind("Arc3D", 0) == 0) lines += line + "\n";
  return lines;
}

TEST(DgnMultilineTest, ProfileLinesMeetAtTheMitre) {
  // Offset -1 lies right of the path (y -1, then x 11), offset 1 left of it (y 1, then x 9).
  EXPECT_EQ(DrawnLines({}),
            "Line3D(0.0000, -1.0000, 0.0000, 11.0000, -1.0000, 0.0000)\n"
            "Line3D(11.0000, -1.0000, 0.0000, 11.0000, 10.0000, 0.0000)\n"
            "Line3D(0.0000, 1.0000, 0.0000, 9.0000, 1.0000, 0.0000)\n"
            "Line3D(9.0000, 1.0000, 0.0000, 9.0000, 10.0000, 0.0000)\n");
  // A start angle of 0 moves each line's start by its offset along the path.
  MultilineSpec angled;
  angled.start_angle = 0;
  EXPECT_EQ(DrawnLines(angled).substr(0, 58), "Line3D(-1.0000, -1.0000, 0.0000, 11.0000, -1.0000, 0.0000)");
}

TEST(DgnMultilineTest, BreaksCutTheLinesTheyName) {
  const struct {
    BreakSpec b;
    const char* line1;
  } kCases[] = {
      {{0b10, 0, 2, 3}, "Line3D(0.0000, 1.0000, 0.0000, 2.0000, 1.0000, 0.0000)\n"
                        "Line3D(5.0000, 1.0000, 0.0000, 9.0000, 1.0000, 0.0000)\n"},
      {{0b10, kBreakToEnd, 2, 3}, "Line3D(0.0000, 1.0000, 0.0000, 2.0000, 1.0000, 0.0000)\n"},
      {{0b10, kBreakFromNode, 2, 3}, "Line3D(3.0000, 1.0000, 0.0000, 9.0000, 1.0000, 0.0000)\n"},
  };
  for (const auto& c : kCases) {
    MultilineSpec s;
    s.breaks = {c.b};
    s.node_breaks = {{0, 1}};
    const std::string lines = DrawnLines(s);
    // Line 0 is whole; line 1's first segment is cut, its second whole.
    EXPECT_EQ(lines,
              "Line3D(0.0000, -1.0000, 0.0000, 11.0000, -1.0000, 0.0000)\n"
              "Line3D(11.0000, -1.0000, 0.0000, 11.0000, 10.0000, 0.0000)\n" +
                  std::string(c.line1) + "Line3D(9.0000, 1.0000, 0.0000, 9.0000, 10.0000, 0.0000)\n");
  }
}

TEST(DgnMultilineTest, CapsClosedMultilinesAndJoints) {
  MultilineSpec capped;
  capped.start_cap = kCapLine | kCapArc;
  const std::string lines = DrawnLines(capped);
  // The start cap across the ends of both lines at the first node, and a half circle over them.
  EXPECT_NE(lines.find("Line3D(0.0000, -1.0000, 0.0000, 0.0000, 1.0000, 0.0000)\n"
                       "Arc3D(1.5708, 3.1416, 1.0000, 1.0000, 1.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"),
            std::string::npos)
      << lines;

  MultilineSpec closed;
  closed.nodes = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
  closed.closed = true;
  closed.start_cap = closed.end_cap = kCapLine;
  closed.offsets = {1};
  // The first segment goes last, both ends trimmed where the last and first lines meet.
  const double k = 1 + std::sqrt(2.0);  // where y = 1 meets the diagonal moved one unit inwards
  char first[96];
  std::snprintf(first, sizeof first, "Line3D(%.4f, 1.0000, 0.0000, 9.0000, 1.0000, 0.0000)\n", k);
  const std::string drawn = DrawnLines(closed);
  EXPECT_EQ(drawn.substr(drawn.size() - std::string(first).size()), first) << drawn;
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\n'), 3);  // three segments, no caps

  MultilineSpec joints;
  joints.joint_cap = kCapLine;
  const std::string joined = DrawnLines(joints);
  EXPECT_EQ(joined.substr(joined.rfind("Line3D")), "Line3D(11.0000, -1.0000, 0.0000, 9.0000, 1.0000, 0.0000)\n");
}

TEST(DgnMultilineTest, WritesBackAndLaysOut) {
  MultilineSpec s;
  s.breaks = {{1, 0, 2, 3}};
  s.node_breaks = {{0, 1}};
  const Bytes record = MultilineRecord(s);
  DgnFile file;
  Owned<DgnElement> e(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), true));
  ASSERT_TRUE(e);
  EXPECT_EQ(testing::WriteBack(e.get()), record);
  e->Prepare();
  EXPECT_EQ(e->GetLinkageOffset(), 128u + 16 * 2 + 20 * 3 + 16 * 1);
  const std::vector<std::string> dump = testing::DumpOf(e.get());
  EXPECT_EQ(dump.front(), "MultiLine element");
  EXPECT_EQ(dump[dump.size() - 2], "Nr. lines: 2, Nr nodes: 3, Nr. breaks: 1");
  // Key points are the nodes; a set flag argument or a missing node answers none.
  auto* multiline = dynamic_cast<DgnMultiline*>(e.get());
  ASSERT_TRUE(multiline);
  double key[3] = {};
  int32_t index = 1, flag = 0;
  ASSERT_TRUE(multiline->GetKeyPoint(&index, &flag, key));
  EXPECT_EQ(std::vector<double>(key, key + 3), (std::vector<double>{10, 0, 0}));
  flag = 1;
  EXPECT_FALSE(multiline->GetKeyPoint(&index, &flag, key));
  index = 3, flag = 0;
  EXPECT_FALSE(multiline->GetKeyPoint(&index, &flag, key));
  index = -1;
  EXPECT_FALSE(multiline->GetKeyPoint(&index, nullptr, key));
  // A record announcing more nodes than it holds is refused.
  Bytes cut = record;
  cut.resize(cut.size() - 40);
  cut[8] = static_cast<uint8_t>((cut.size() - 4) / 2), cut[12] = cut[8];
  EXPECT_EQ(file.NewElement(cut.data(), static_cast<uint32_t>(cut.size()), true), nullptr);
}

TEST(DgnMultilineTest, DamagedIndicesAndCountsAreBounded) {
  MultilineSpec far;
  far.breaks = {{0xFFFFFFFF, 0, 2, 3}};
  far.node_breaks = {{200, 5}, {0, 40}};
  // The first node's breaks lie beyond the array; the second node's 40 are cut to the one there is.
  const std::string bounded = DrawnLines(far);
  EXPECT_EQ(std::count(bounded.begin(), bounded.end(), '\n'), 6) << bounded;
  EXPECT_NE(bounded.find("Line3D(11.0000, 5.0000, 0.0000, 11.0000, 10.0000, 0.0000)"), std::string::npos);
  MultilineSpec many;
  many.offsets.assign(40, 0.0);
  const std::string lines = DrawnLines(many);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 32 * 2);  // two segments of the first 32 lines
  MultilineSpec lone;
  lone.nodes = {{0, 0, 0}};
  lone.start_cap = lone.end_cap = lone.joint_cap = kCapLine | kCapArc;
  EXPECT_EQ(DrawnLines(lone), "");
}

}  // namespace
}  // namespace dgn
