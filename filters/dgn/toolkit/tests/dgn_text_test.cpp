// Texts and text nodes: the parameter block read from V8 and V7 records, the multiplier fallbacks,
// blank texts, drawing through the output (screen-flag brackets, symbology only for what draws),
// layout and write-back, the range from the font's box, transforms, dumps and refused records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "dgn_element_checks.h"
#include "dgn_glyph_range.h"
#include "dgn_graphic_records.h"
#include "dgn_owned.h"
#include "elements/dgn_text_elements.h"
#include "elements/dgn_text_style_linkage.h"
#include "fonts/dgn_font.h"
#include "fonts/dgn_font_table.h"
#include "core/dgn_element_iterator.h"
#include "geometry/dgn_transform_stack.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::Owned;
using testing::PutDoubles;
using testing::PutLe;
using testing::RecordingOutput;

struct TextSpec {
  bool three_d = false;
  std::string text = "AB";
  double lm = 1000, hm = 1000, width = 100, height = 21;
  double origin[3] = {0, 0, 0};
  uint16_t descriptors = 0;
  uint16_t properties = 0;
  int32_t font = 0;
  uint16_t justification = 0;
  Bytes linkages;
  int length = -1;  // the stored text length; -1: the text's
};

Bytes TextRecord(const TextSpec& s) {
  Bytes body = testing::DisplayHeader(static_cast<uint16_t>(s.properties | (s.three_d ? 0x0800 : 0)));
  PutLe(body, static_cast<uint32_t>(s.font), 4);
  PutLe(body, s.justification, 2);
  PutLe(body, s.length >= 0 ? s.length : s.text.size(), 2);
  PutDoubles(body, {s.lm, s.hm, s.width, s.height});
  if (s.three_d) PutDoubles(body, {1, 0, 0, 0, s.origin[0], s.origin[1], s.origin[2]});
  else PutDoubles(body, {0, s.origin[0], s.origin[1]});
  PutLe(body, s.descriptors, 2);
  body.insert(body.end(), s.text.begin(), s.text.end());
  for (int i = 0; i < 3 * s.descriptors; ++i) body.push_back(static_cast<uint8_t>(i + 1));
  if (body.size() & 1) body.push_back(0);
  return testing::Record({.type = 17, .flags = 0x1000, .level = 1, .id = 7, .body = body, .linkages = s.linkages});
}

DgnElement* ReadText(DgnFile& file, const TextSpec& s) {
  const Bytes record = TextRecord(s);
  return file.NewElement(record.data(), static_cast<uint32_t>(record.size()), s.three_d);
}

std::string DrawnText(DgnElement* element, int32_t kind = kOutputDrawing) {
  RecordingOutput out(kind);
  element->Draw(nullptr, &out);
  return out.Text();
}

TEST(DgnTextTest, MultipliersStandInForSizesTheRecordLacks) {
  DgnFile file;
  const struct {
    bool three_d;
    double width, height;
    double want_width, want_height;
  } kCases[] = {
      {true, 100, 0, 24, 6},   // two characters: 2 x 2000 x 0.006 wide, 1000 x 0.006 high
      {false, 0, 21, 24, 6},
      {false, 100, 21, 100, 21},
  };
  for (const auto& c : kCases) {
    TextSpec s;
    s.three_d = c.three_d, s.width = c.width, s.height = c.height, s.lm = 2000, s.hm = 1000;
    const Bytes record = TextRecord(s);
    Owned<DgnElement> e(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), c.three_d));
    ASSERT_TRUE(e);
    double width = 0, height = 0;
    if (auto* t3 = dynamic_cast<DgnText3D*>(e.get())) width = t3->GetGeometry()->width, height = t3->GetGeometry()->height;
    if (auto* t2 = dynamic_cast<DgnText2D*>(e.get())) width = t2->GetGeometry()->width, height = t2->GetGeometry()->height;
    EXPECT_DOUBLE_EQ(width, c.want_width);
    EXPECT_DOUBLE_EQ(height, c.want_height);
    EXPECT_EQ(testing::WriteBack(e.get()), record);  // the record's own values go back
  }
  // A vertical style replaces sizes the record has.
  Bytes style(8, 0);
  style[0] = 0x10, style[2] = 0x2A, style[3] = 0x01;  // vertical, text style 298
  TextSpec s;
  s.lm = 2000, s.hm = 1000, s.linkages = testing::Linkage(kTextStyleLinkage, style);
  Owned<DgnText2D> vertical(dynamic_cast<DgnText2D*>(ReadText(file, s)));
  ASSERT_TRUE(vertical);
  EXPECT_DOUBLE_EQ(vertical->GetGeometry()->height, 6);
  ASSERT_TRUE(vertical->GetGeometry()->style);
  EXPECT_TRUE(static_cast<const DgnTextStyleAttribute*>(vertical->GetGeometry()->style)->IsVertical());
  EXPECT_EQ(vertical->GetTextStyleId(), 298);
  EXPECT_EQ(vertical->GetTextStyleId(), 298);
  Owned<DgnElement> plain(ReadText(file, TextSpec{}));
  EXPECT_EQ(dynamic_cast<DgnText2D&>(*plain).GetTextStyleId(), 0);
}

TEST(DgnTextTest, BlankTextsDrawNothing) {
  DgnFile file;
  const struct {
    std::string text;
    double hm;
    bool blank;
  } kCases[] = {
      {"   ", 1000, true},
      {"ab", 0, true},
      {"ab", 5e-12, true},
      {" a ", 1000, false},
      {std::string("\xFF\xFE \0\0\0", 6), 1000, false},  // a wide text never is blank
      {"", 1000, true},
  };
  for (const auto& c : kCases) {
    TextSpec s;
    s.text = c.text, s.hm = c.hm;
    Owned<DgnElement> e(ReadText(file, s));
    ASSERT_TRUE(e);
    auto* text = dynamic_cast<DgnText*>(e.get());
    EXPECT_EQ(text->IsBlank(), c.blank) << c.text;
    EXPECT_EQ(DrawnText(e.get()).empty(), c.blank) << c.text;
  }
}

// 8-bit characters that begin like the wide marker reach the font and the output behind the 8-bit
// marker, so neither reads them as UTF-16 past their end.
TEST(DgnTextTest, NarrowTextsThatLookWideReachTheOutputAsNarrow) {
  DgnFile file;
  TextSpec s;
  s.text = std::string("\xFF\xFE\x01\x00\xFF\xFE" "A", 7);
  Owned<DgnElement> e(ReadText(file, s));
  ASSERT_TRUE(e);
  auto* text = dynamic_cast<DgnText*>(e.get());
  EXPECT_FALSE(text->GetText()->IsWide());
  EXPECT_GE(text->MeasureWidth(), 0.0);
  EXPECT_FALSE(text->IsBlank());
  struct TextCapture : RecordingOutput {
    std::string got;
    void Text2D(const DgnTextParams2D*, const uint8_t* t, int32_t) override {
      got.assign(reinterpret_cast<const char*>(t), 4 + std::strlen(reinterpret_cast<const char*>(t) + 4));
    }
  } out;
  e->Draw(nullptr, &out);
  EXPECT_EQ(out.got, s.text);
}

TEST(DgnTextTest, ScreenTextsOfKindOneAreBracketed) {
  DgnFile file;
  TextSpec s;
  s.three_d = true, s.properties = 0x1000, s.origin[0] = 5;
  Owned<DgnElement> screen(ReadText(file, s));
  const std::string recorded = DrawnText(screen.get(), kOutputRecording);
  const size_t on = recorded.find("SetScreenFlag(1)"), text = recorded.find("Text3D("), off = recorded.find("SetScreenFlag(0)");
  ASSERT_NE(on, std::string::npos) << recorded;
  EXPECT_LT(on, recorded.find("SetColorIndex"));
  EXPECT_LT(recorded.find("SetFile(file)"), text);
  EXPECT_LT(text, off);
  EXPECT_NE(recorded.find("Text3D(font 0, height 21.0000, origin 5.0000, 0.0000, 0.0000, flag 0)"), std::string::npos);
  EXPECT_EQ(DrawnText(screen.get()).find("SetScreenFlag"), std::string::npos);
  s.three_d = false;
  Owned<DgnElement> flat(ReadText(file, s));
  EXPECT_EQ(DrawnText(flat.get(), kOutputRecording).find("SetScreenFlag"), std::string::npos);
}

TEST(DgnTextTest, LayoutAndTheRangeOfTheFontsBox) {
  DgnFile file;
  for (bool three_d : {false, true}) {
    TextSpec s;
    s.three_d = three_d, s.text = "ABCDE", s.descriptors = 2;
    s.origin[0] = 100, s.origin[1] = 50;
    Owned<DgnElement> e(ReadText(file, s));
    ASSERT_TRUE(e);
    const Bytes before = testing::WriteBack(e.get());
    EXPECT_EQ(before, TextRecord(s));
    e->Prepare();
    // (104 + 66 + 5 + 6 + 1) / 2 and (104 + 98 + 5 + 6 + 1) / 2.
    EXPECT_EQ(e->GetLinkageOffset(), three_d ? 107u : 91u);
    // Measured by the stroke font: A, B, C, D and E are 18, 21, 21, 21 and 19 units at 1 unit a
    // storage unit (height 21 is the font's cell height).
    int64_t low[3], extent[3];
    ASSERT_TRUE(e->GetStoredRange(low, extent));
    EXPECT_EQ(low[0], 100);
    EXPECT_EQ(low[1], 50);
    EXPECT_EQ(extent[0], 100);
    EXPECT_EQ(extent[1], 21);
  }
  // The descriptor count written is that of the bytes kept.
  TextSpec s;
  s.descriptors = 2;
  Owned<DgnElement> e(ReadText(file, s));
  const Bytes written = testing::WriteBack(e.get());
  EXPECT_EQ(written[36 + 72 + 64], 2);
}

TEST(DgnTextTest, RecordsAnnouncingMoreThanTheyHoldAreRefused) {
  DgnFile file;
  TextSpec s;
  s.length = 200;
  EXPECT_EQ(ReadText(file, s), nullptr);
  TextSpec d;
  d.descriptors = 2;
  Bytes record = TextRecord(d);
  record[36 + 72 + 64] = 0xFF;  // 255 descriptors
  EXPECT_EQ(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false), nullptr);
  // A text running into its linkages.
  TextSpec l;
  l.linkages = testing::StringLinkage(1, "abcd");
  record = TextRecord(l);
  record[36 + 72 + 6] = 20;
  EXPECT_EQ(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false), nullptr);
}

// A V7 text: font 3, justification 1, multipliers 1000 and 2000, angle 0, origin (10, 20), 3
// characters and 2 descriptors, whose bytes the reader does not keep.
TEST(DgnTextTest, V7TextsTakeTheirSizesFromTheMultipliers) {
  Bytes out = {1, 17};
  Bytes body = {3, 1};
  for (uint32_t v : {1000u, 2000u, 0u, 10u, 20u}) PutLe(body, v >> 16, 2), PutLe(body, v & 0xFFFF, 2);
  body.insert(body.end(), {3, 2, 'a', 'b', 'c', 0});
  const uint32_t length = 36 + static_cast<uint32_t>(body.size());
  PutLe(out, (length - 4) / 2, 2);
  out.resize(36, 0);
  out[30] = static_cast<uint8_t>((length - 32) / 2);
  out.insert(out.end(), body.begin(), body.end());
  DgnFile file;
  Owned<DgnElement> e(file.NewElementV7(out.data(), static_cast<uint32_t>(out.size())));
  auto* text = dynamic_cast<DgnText2D*>(e.get());
  ASSERT_TRUE(text);
  const DgnTextParams2D& p = *text->GetGeometry();
  EXPECT_EQ(p.font, 3);
  EXPECT_EQ(p.justification, 1);
  EXPECT_DOUBLE_EQ(p.height, 12);
  EXPECT_DOUBLE_EQ(p.width, 18);
  EXPECT_DOUBLE_EQ(p.origin.x, 10);
  EXPECT_DOUBLE_EQ(p.origin.y, 20);
  EXPECT_EQ(text->GetText()->ToUtf8(), "abc");
  EXPECT_EQ(text->GetStoredDescriptorCount(), 2);
  const Bytes written = testing::WriteBack(e.get());
  EXPECT_EQ(written[36 + 72 + 64], 0);  // no descriptor bytes kept, none announced
  EXPECT_EQ(written.size(), 36 + 72 + 66 + 4u);
}

TEST(DgnTextTest, DumpsEndWithTheFontLine) {
  DgnFile file;
  TextSpec s;
  s.font = 3, s.justification = 2, s.text = "Ab";
  Owned<DgnElement> e(ReadText(file, s));
  const std::vector<std::string> lines = testing::DumpOf(e.get());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "2d Text");
  EXPECT_EQ(lines[lines.size() - 2], "font 3: *unknown*, justification: 2");
  EXPECT_EQ(lines[lines.size() - 3], "angle: 0");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Ab"), lines.end());
  s.three_d = true;
  Owned<DgnElement> e3(ReadText(file, s));
  const std::vector<std::string> lines3 = testing::DumpOf(e3.get());
  EXPECT_EQ(lines3[lines3.size() - 3], "| 0.0000 0.0000 1.0000 |");
  EXPECT_EQ(lines3[lines3.size() - 6], "rotation: 1, 0, 0, 0");
}

TEST(DgnTextTest, TransformsScaleTheHeightAndTurnTheAngle) {
  DgnFile file;
  TextSpec s;
  s.origin[0] = 10;
  Owned<DgnText2D> e(dynamic_cast<DgnText2D*>(ReadText(file, s)));
  // A quarter turn and a scale of 2 about the origin.
  const DgnMatrix m{{0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
  ASSERT_TRUE(e->Transform(&m));
  EXPECT_NEAR(e->GetGeometry()->height, 42, 1e-9);
  EXPECT_NEAR(e->GetGeometry()->rotation, M_PI / 2, 1e-9);
  EXPECT_NEAR(e->GetGeometry()->origin.x, 0, 1e-9);
  EXPECT_NEAR(e->GetGeometry()->origin.y, 20, 1e-9);
}

Bytes NodeRecord(double x, double y, uint32_t components) {
  Bytes body = testing::DisplayHeader(0);
  PutLe(body, components, 4);
  PutLe(body, 9, 4);
  PutLe(body, 3, 4);
  PutLe(body, 255, 2);
  PutLe(body, 2, 2);
  PutDoubles(body, {5000, 1000, 1000, 0, x, y});
  return testing::Record({.type = 7, .flags = 0x1000, .level = 1, .id = 8, .body = body});
}

TEST(DgnTextNodeTest, ComponentsDrawAndGiveTheRange) {
  DgnFile file;
  const Bytes lone = NodeRecord(100, -200, 0);
  Owned<DgnElement> empty(file.NewElement(lone.data(), static_cast<uint32_t>(lone.size()), false));
  ASSERT_TRUE(dynamic_cast<DgnTextNode2D*>(empty.get()));
  EXPECT_EQ(testing::WriteBack(empty.get()), lone);
  empty->Prepare();
  const DgnRangeBlock& r = static_cast<DgnTextNode2D*>(empty.get())->GetCachedRange();
  EXPECT_DOUBLE_EQ(r.low[0], 95);
  EXPECT_DOUBLE_EQ(r.high[0], 105);
  EXPECT_DOUBLE_EQ(r.low[1], -210);
  EXPECT_DOUBLE_EQ(r.high[1], -190);
  EXPECT_EQ(empty->GetLinkageOffset(), 84u);
  const std::vector<std::string> dump = testing::DumpOf(empty.get());
  EXPECT_EQ(dump[dump.size() - 2], "font 3: *unknown*, justification: 2, node id: 9");

  DgnFile grouped;
  const Bytes node = NodeRecord(0, 0, 2);
  DgnElement* header = grouped.NewElement(node.data(), static_cast<uint32_t>(node.size()), false);
  TextSpec first, second;
  first.text = "A", second.text = "B", second.origin[1] = -30;
  ReadText(grouped, first);
  ReadText(grouped, second);
  dgn_group_complex_elements(&grouped);
  ASSERT_TRUE(header->GetEndMarker());
  std::string texts;
  for (const std::string& line : [&] { RecordingOutput out; header->Draw(nullptr, &out); return out.Log(); }())
    if (line.rfind("Text2D", 0) == 0) texts += line + "\n";
  EXPECT_EQ(texts,
            "Text2D(font 0, height 21.0000, rotation 0.0000, origin 0.0000, 0.0000, flag 0)\n"
            "Text2D(font 0, height 21.0000, rotation 0.0000, origin 0.0000, -30.0000, flag 0)\n");
  header->Prepare();
  const DgnRangeBlock& range = static_cast<DgnTextNode2D*>(header)->GetCachedRange();
  EXPECT_DOUBLE_EQ(range.low[1], -30);
  EXPECT_DOUBLE_EQ(range.high[1], 21);
  EXPECT_DOUBLE_EQ(range.high[0], 100);  // the box takes the width the texts hold
  // A transform moves the node's origin and its texts.
  const DgnMatrix shift{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1}};
  static_cast<DgnTextNode2D*>(header)->Transform(&shift);
  EXPECT_DOUBLE_EQ(static_cast<DgnTextNode2D*>(header)->GetGeometry()->origin.x, 7);
  auto* component = dynamic_cast<DgnText2D*>(static_cast<DgnElement*>(header->GetNext()));
  ASSERT_TRUE(component);
  EXPECT_DOUBLE_EQ(component->GetGeometry()->origin.x, 7);
}

}  // namespace
}  // namespace dgn

namespace dgn {
namespace {

// A tiny raster output for a person to look at: lines through the transform stack into a grey
// canvas, written as a PPM file.
class PictureOutput : public testing::RecordingOutput {
 public:
  PictureOutput(int width, int height, double scale) : w_(width), h_(height), scale_(scale), pixels_(width * height, 255) {}
  void Line2D(const DgnSegment2* s) override { Draw({s->x0, s->y0}, {s->x1, s->y1}); }
  void Line(const DgnSegment2* s) override { Line2D(s); }
  void LineString2D(uint32_t n, const DgnPoint2* p) override {
    for (uint32_t i = 1; i < n; ++i) Draw(p[i - 1], p[i]);
  }
  void Arc2D(const DgnArcParams2D* a) override {
    DgnPoint2 previous{};
    for (int i = 0; i <= 32; ++i) {
      const double t = a->start + a->sweep * i / 32;
      const DgnPoint2 p{a->cx + a->primary * std::cos(t), a->cy + a->primary * std::sin(t)};
      if (i) Draw(previous, p);
      previous = p;
    }
  }
  bool Save(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", w_, h_);
    std::fwrite(pixels_.data(), 1, pixels_.size(), f);
    return std::fclose(f) == 0;
  }

 private:
  void Draw(DgnPoint2 a, DgnPoint2 b) {
    GetTransformStack()->TransformPoint2D(&a);
    GetTransformStack()->TransformPoint2D(&b);
    const int steps = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * scale_);
    for (int i = 0; i <= steps; ++i) {
      const int x = static_cast<int>((a.x + (b.x - a.x) * i / steps) * scale_);
      const int y = h_ - 1 - static_cast<int>((a.y + (b.y - a.y) * i / steps) * scale_);
      if (x >= 0 && x < w_ && y >= 0 && y < h_) pixels_[static_cast<size_t>(y) * w_ + x] = 0;
    }
  }
  int w_, h_;
  double scale_;
  std::vector<uint8_t> pixels_;
};

// Sample texts in the built-in stroke font, turned and justified, for a person to look at.
TEST(DgnTextPictureTest, SampleTextsInTheStrokeFont) {
  DgnFile file;
  PictureOutput picture(900, 420, 2.0);
  const struct {
    const char* text;
    double x, y, angle, height;
    uint16_t justification;
  } kTexts[] = {
      {"The quick brown fox jumps over the lazy dog.", 10, 180, 0, 12, 0},
      {"THE QUICK BROWN FOX 0123456789 +-*/=()", 10, 155, 0, 10, 0},
      {"myT\xE9xt \xC0\xC7\xD1\xDC \xE0\xE7\xF1\xFC 25\xB0 \xB1" "0.5 \xD8" "12 m\xB2 m\xB3", 10, 130, 0, 12, 0},
      {"turned 30 degrees", 250, 20, 30, 10, 0},
      {"centred", 300, 100, 0, 14, 7},
      {"right", 440, 60, 0, 10, 14},
  };
  for (const auto& t : kTexts) {
    DgnTextParams2D p;
    p.height = t.height;
    p.length_multiplier = p.height_multiplier = 1000;
    p.rotation = t.angle * kDegToRad;
    p.origin = {t.x, t.y};
    p.justification_index = dgn_justification_index(t.justification);
    DgnFont* font = file.GetFont(0);
    ASSERT_TRUE(font);
    font->DrawText2D(&picture, &p, testing::U(t.text));
    font->Release();
  }
  const std::string path = lumen::testing::PictureFolder("dgn_fonts") + "/stroke_font.pgm";
  EXPECT_TRUE(picture.Save(path)) << path;
}

}  // namespace
}  // namespace dgn

namespace dgn {
namespace {

// An output that draws the texts it receives with their fonts, as a drawing output does.
class FontDrawingOutput : public testing::RecordingOutput {
 public:
  void SetFile(DgnFile* file) override { file_ = file; }
  void Text2D(const DgnTextParams2D* p, const uint8_t* text, int32_t flag) override {
    RecordingOutput::Text2D(p, text, flag);
    if (DgnFont* font = FontFor(p->font, text)) font->DrawText2D(this, p, text), font->Release();
  }
  void Text3D(const DgnTextParams3D* p, const uint8_t* text, int32_t flag) override {
    RecordingOutput::Text3D(p, text, flag);
    if (DgnFont* font = FontFor(p->font, text)) font->DrawText3D(this, p, text), font->Release();
  }

 private:
  DgnFont* FontFor(int32_t number, const uint8_t* text) {
    if (!file_) return nullptr;
    return text[0] == 0xFF ? file_->GetSubstituteFont(number) : file_->GetFont(number);
  }
  DgnFile* file_ = nullptr;
};

// A corpus drawing opened with the font settings the DGN filter makes: TrueType off.
DgnFile* OpenWithTrueTypeOff(const char* name) {
  dgn_reset_font_settings();
  dgn_disable_truetype_fonts();
  const std::string path = lumen::testing::CorpusDir() + "/dgn/" + name;
  const std::u16string wide(path.begin(), path.end());
  return dgn_open_file_wide(wide.c_str());
}

// The texts of a V8 drawing draw their glyphs in the stroke font once TrueType is off, as the DGN
// filter has it: the segments of the Hershey glyphs (m 13, y 6, T 2, e 16 and its accent 1, x 2,
// t 5; z 3).
TEST(DgnTextCorpusTest, TextsOfAV8DrawingDrawTheirGlyphs) {
  DgnFile* file = OpenWithTrueTypeOff("gdal_test_dgnv8.dgn");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> drawn;
  std::vector<DgnElement*> texts;
  for (DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext())
    if (auto* e = dynamic_cast<DgnElement*>(node); e && e->GetType() == 17) texts.push_back(e);
  ASSERT_EQ(texts.size(), 4u);
  for (DgnElement* e : texts) {
    FontDrawingOutput out;
    e->Draw(nullptr, &out);
    size_t strokes = 0;
    for (const std::string& line : out.Log()) strokes += line.rfind("Line", 0) == 0 || line.rfind("Arc2D", 0) == 0;
    drawn.push_back(dynamic_cast<DgnText*>(e)->GetText()->ToUtf8() + " " + std::to_string(strokes));
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"myT\xC3\xA9xt 45", "x 2", "z 3", "z 3"}));
  EXPECT_EQ(file->Close(), 0);
  dgn_reset_font_settings();
}

using testing::GlyphRange;

// A text of a TrueType face (1500, which the file names no face for) is drawn by the stroke font in
// its stead: the width its record gives stays through the preparation and goes back, and its glyphs
// are stretched along the baseline to that width. A text of the stroke font itself (0) keeps the
// font's own width.
TEST(DgnTextTest, TheStrokeFontStandingInForATrueTypeFaceKeepsTheRecordsWidth) {
  DgnFile file;
  TextSpec s;
  s.text = "HI", s.width = 100, s.height = 21;
  Owned<DgnText2D> own(dynamic_cast<DgnText2D*>(ReadText(file, s)));
  ASSERT_TRUE(own);
  own->Prepare();
  const double measured = own->GetGeometry()->width;
  ASSERT_GT(measured, 10);
  ASSERT_LT(measured, 50);
  GlyphRange own_glyphs;
  own->Draw(nullptr, &own_glyphs);

  s.font = 1500;
  Owned<DgnText2D> stand_in(dynamic_cast<DgnText2D*>(ReadText(file, s)));
  ASSERT_TRUE(stand_in);
  stand_in->Prepare();
  EXPECT_DOUBLE_EQ(stand_in->GetGeometry()->width, 100);
  const Bytes written = testing::WriteBack(stand_in.get());
  Owned<DgnText2D> read_back(dynamic_cast<DgnText2D*>(file.NewElement(written.data(), static_cast<uint32_t>(written.size()), false)));
  ASSERT_TRUE(read_back);
  EXPECT_DOUBLE_EQ(read_back->GetGeometry()->width, 100);
  GlyphRange fitted_glyphs;
  stand_in->Draw(nullptr, &fitted_glyphs);
  EXPECT_NEAR(fitted_glyphs.Span() / own_glyphs.Span(), 100 / measured, 1e-9);
  EXPECT_LE(fitted_glyphs.GetRange()->high[0], 100 + 1e-9);
  // A record without a width leaves the stand-in's own letters (at the height of the multiplier,
  // 1000 x 0.006).
  s.width = 0;
  Owned<DgnText2D> unsized(dynamic_cast<DgnText2D*>(ReadText(file, s)));
  unsized->Prepare();
  EXPECT_DOUBLE_EQ(unsized->GetGeometry()->width, measured * 6 / 21);
}

// The Arial and Arial Narrow texts of a title block, drawn in the stroke font with TrueType off as the
// DGN filter has it, end inside the widths MicroStation gave them (and the thumbnail shows): the
// date of the box at the sheet's lower right, 50.847 mm wide, no longer runs to the box's edge.
TEST(DgnTextCorpusTest, TrueTypeTextsOfATitleBlockKeepTheirWidths) {
  DgnFile* file = OpenWithTrueTypeOff("bsi_ItemTypes.dgn");
  ASSERT_NE(file, nullptr);
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  it->Descend();
  int texts = 0;
  for (DgnNode* node = it->Next(); node; node = it->Next()) {
    auto* text = node->GetNodeKind() == DgnNode::kElementNode ? dynamic_cast<DgnText2D*>(static_cast<DgnElement*>(node)) : nullptr;
    if (!text || text->GetModelIndex() != 12 || text->GetGeometry()->font < kFirstTrueTypeFontNumber) continue;
    const double stored = text->GetGeometry()->width;
    const std::string value = text->GetText()->ToUtf8();
    SCOPED_TRACE(value);
    text->Prepare();
    EXPECT_DOUBLE_EQ(text->GetGeometry()->width, stored);
    GlyphRange glyphs;
    text->Draw(nullptr, &glyphs);
    EXPECT_LE(glyphs.GetRange()->high[0], text->GetGeometry()->origin.x + stored + 1e-6);
    if (value == "23/04/2024") {
      EXPECT_NEAR(stored, 50846.956, 1e-3);
      EXPECT_GT(glyphs.Span(), 0.9 * stored);
    }
    ++texts;
  }
  EXPECT_EQ(texts, 39);
  EXPECT_EQ(file->Close(), 0);
  dgn_reset_font_settings();
}

}  // namespace
}  // namespace dgn
