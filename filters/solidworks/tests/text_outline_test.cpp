// Texts as glyph outlines in sheet blocks of the engine: the polygons of Liberation Sans (the face
// that stands for Arial and Tahoma) against the glyph oracle, which reads the font file with fontTools
// and flattens the curves itself; line breaks, tags and their marks, centring and the outline box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/activation.h"
#include "engine/document_tree/testing/server_registration.h"
#include "glyph_oracle.h"
#include "interfaces/kv_block_content.h"
#include "oleauto/variant.h"
#include "sheet_items.h"
#include "testing/test_support.h"
#include "text_outline.h"

namespace lumen::solidworks {
namespace {

using testing::ExpectSamePolygons;
using testing::GlyphOracle;
using testing::Polygons;

class SheetText : public ::testing::Test {
 protected:
  void SetUp() override {
    lumen::testing::RegisterServers({LUMEN_VEM_ENGINE_PATH});
    ASSERT_EQ(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_INPROC_SERVER, &document_), S_OK);
    auto contents = Make<IKvContents>(document_.get(), Variant("Contents"), kv::kChildContents);
    node_ = Make<IKvNode>(contents.get(), Variant("Default"), kv::kChildNode);
    ASSERT_TRUE(node_);
  }
  void TearDown() override {
    if (document_) document_->Close();
  }

  template <class I, class Parent>
  ComPtr<I> Make(Parent* parent, const Variant& index, LONG type) {
    ComPtr<IDispatch> child;
    parent->CreateChild(index, Variant(static_cast<int16_t>(type)), VARIANT_FALSE, nullptr, child.put());
    ComPtr<I> typed;
    if (child) child.As(&typed);
    return typed;
  }
  ComPtr<IKvSheetBlock> NewBlock() { return Make<IKvSheetBlock>(node_.get(), Variant(int32_t(next_++)), kv::kChildSheetBlock); }
  static const kv::Content2D& Content(IKvSheetBlock* block) {
    ComPtr<IKvBlockData> data;
    block->QueryInterface(IKvBlockData::kIid, data.put_void());
    return *data->Get2D();
  }
  static Polygons FilledOf(IKvSheetBlock* block) { return testing::FilledOf(Content(block)); }
  static size_t CountOf(IKvSheetBlock* block, kv::Record2DKind kind) {
    size_t n = 0;
    for (const kv::Record2D& r : Content(block).records) n += r.kind == kind;
    return n;
  }

  static CTTF::Box Draw(IKvSheetBlock* block, const std::string& text, double x = 0, double y = 0, double h = 1000,
                        bool centre = false, const std::string& face = "Arial") {
    CTTF outline;
    outline.SetFace(face);
    outline.DrawText(x, y, h, 0.0, text, 1.0, block, centre);
    return outline.OutlineBox();
  }

  ComPtr<IKvDocument> document_;
  ComPtr<IKvNode> node_;
  int next_ = 0;
};

TEST_F(SheetText, TagsAndTextsAreTheOutlinesOfTheFontFile) {
  struct Case {
    const char* text;
    const char* drawn;  // what the oracle is given
    const char* face;
    double height, x, y;
  };
  const Case cases[] = {
      {"A<MOD-DIAM>B", "A\u00D8B", "Arial", 1000, 0, 0},
      {"<MOD-PM>0.1", "\u00B10.1", "Arial", 1000, 500, -300},
      {"Mg", "Mg", "Arial", -2000, 0, 0},  // an em height
      // The dimension texts of the corpus drawings, in Tahoma at 3.5 mm.
      {" 34,800 ", " 34,800 ", "Tahoma", 350, 19269, 15811},
      {" 2,34\u00B0 ", " 2,34\u00B0 ", "Tahoma", 350, 8865, 2338},
  };
  for (const Case& c : cases) {
    auto block = NewBlock();
    Draw(block.get(), c.text, c.x, c.y, c.height, false, c.face);
    // The platform's table of Windows faces gives Liberation Sans for both names.
    ExpectSamePolygons(FilledOf(block.get()), GlyphOracle("Liberation Sans", c.height, c.x, c.y, c.drawn), c.text);
  }
}

TEST_F(SheetText, LinesBreakAtCrLfLfOrCrEachOneHeightLower) {
  auto alone = NewBlock();
  const CTTF::Box b = Draw(alone.get(), "B");
  struct Case {
    const char* text;
    int linesDown;  // of the B
  };
  for (const Case& c : {Case{"A\r\nB", 1}, Case{"A\nB", 1}, Case{"A\rB", 1}, Case{"A\r\n\r\nB", 2}, Case{"A\n\nB", 1},
                        Case{"A\r\rB", 1}, Case{"\nB", 0}}) {
    auto block = NewBlock();
    const CTTF::Box box = Draw(block.get(), c.text);
    // The box is the last line's alone.
    EXPECT_EQ(box.left, b.left) << c.text;
    EXPECT_EQ(box.right, b.right) << c.text;
    EXPECT_EQ(box.bottom, b.bottom - 1000 * c.linesDown) << c.text;
    EXPECT_EQ(box.top, b.top - 1000 * c.linesDown) << c.text;
  }
}

TEST_F(SheetText, CentringMovesEachLineByHalfItsAdvanceWidth) {
  // A height at which "H" advances 101 units: the centred line starts 50 units left.
  CFontTTF font;
  font.SetFace("Arial");
  double height = 0;
  for (double h = 100; h < 400 && height == 0; ++h)
    if (font.TextWidth(U"H", h) == 101) height = h;
  ASSERT_NE(height, 0);
  auto plain = NewBlock(), centred = NewBlock();
  const CTTF::Box a = Draw(plain.get(), "H", 1000, 0, height, false);
  const CTTF::Box b = Draw(centred.get(), "H", 1000, 0, height, true);
  EXPECT_EQ(b.left, a.left - 50);
  EXPECT_EQ(b.right, a.right - 50);
}

TEST_F(SheetText, MarksAreDrawnOncePerLineFromTheFirstLinesOrigin) {
  // Two MMC tags: one circle, two letters M.
  auto block = NewBlock();
  Draw(block.get(), "<MOD-MMC><MOD-MMC>", 0, 0, 1000);
  EXPECT_EQ(CountOf(block.get(), kv::Record2DKind::Circle), 1u);
  auto ms = NewBlock();
  Draw(ms.get(), "MM", 0, 0, 1000);
  EXPECT_EQ(FilledOf(block.get()), FilledOf(ms.get()));
  const kv::Content2D& c = Content(block.get());
  for (const kv::Record2D& r : c.records)
    if (r.kind == kv::Record2DKind::Circle) {
      // Moved by (-0.2h, -0.2h), radius 0.55h, centre at the moved origin plus the radius.
      EXPECT_EQ(c.points[2 * r.first], 350);
      EXPECT_EQ(c.points[2 * r.first + 1], 350);
      EXPECT_EQ(c.points[2 * r.first + 2], 550);
    }

  // The position mark of a second line sits at the first line's origin.
  auto position = NewBlock();
  Draw(position.get(), "A\r\n<GTOL-POSI>", 1000, 2000, 1000);
  const kv::Content2D& p = Content(position.get());
  ASSERT_EQ(CountOf(position.get(), kv::Record2DKind::Circle), 1u);
  ASSERT_EQ(CountOf(position.get(), kv::Record2DKind::Line), 2u);
  for (const kv::Record2D& r : p.records)
    if (r.kind == kv::Record2DKind::Circle) {
      EXPECT_EQ(p.points[2 * r.first], 1500);
      EXPECT_EQ(p.points[2 * r.first + 1], 2500);
      EXPECT_EQ(p.points[2 * r.first + 2], 400);
    }

  // Total runout: three lines and two filled arrowheads with barbs at 5π/4 ± π/16.
  auto runout = NewBlock();
  Draw(runout.get(), "<GTOL-TRUN>", 0, 0, 1000);
  EXPECT_EQ(CountOf(runout.get(), kv::Record2DKind::Line), 3u);
  const kv::Content2D& t = Content(runout.get());
  std::vector<std::vector<double>> heads;
  for (const kv::Record2D& r : t.records)
    if (r.kind == kv::Record2DKind::Polyline) {
      EXPECT_EQ(r.flags, -1);
      heads.emplace_back(t.points.begin() + 2 * r.first, t.points.begin() + 2 * (r.first + r.count));
    }
  // Worked by hand: 2000 + 600 cos(5π/4 + π/16) = 1666.66..., 1000 + 600 sin(...) = 501.12...
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0], (std::vector<double>{1666, 501, 2000, 1000, 1501, 666}));
}

TEST_F(SheetText, SpacesSendNothingAndLongTextsAreDrawnWhole) {
  auto spaces = NewBlock();
  const CTTF::Box box = Draw(spaces.get(), "     ");
  EXPECT_EQ(Content(spaces.get()).records.size(), 0u);
  EXPECT_GT(box.left, box.right) << "the box keeps its reset values";

  // 10,000 characters: every glyph is drawn, none cut.
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "AB<>";
  auto longText = NewBlock();
  Draw(longText.get(), text, 0, 0, 100);
  EXPECT_EQ(FilledOf(longText.get()).size(), 10000u);

  // Far outside the 32-bit range, coordinates stop at its ends.
  auto far = NewBlock();
  const CTTF::Box farBox = Draw(far.get(), "A", 1e14, -1e14, 1000);
  EXPECT_EQ(farBox.left, INT32_MAX);
  EXPECT_EQ(farBox.bottom, INT32_MIN);
}

TEST_F(SheetText, TallTextsAreAskedForSmallerAndScaledBack) {
  // 60000 units is asked for at 7500 and its 16.16 values scaled by 8 before they are cut: the outline
  // is the oracle's at 60000.
  auto block = NewBlock();
  Draw(block.get(), "O", 0, 0, 60000);
  const Polygons ours = FilledOf(block.get()), oracle = GlyphOracle("Liberation Sans", 60000, 0, 0, "O");
  ExpectSamePolygons(ours, oracle, "O at 60000");
}

TEST(SheetTextHeight, FontItemsSetTheHeightTextsAreDrawnAt) {
  struct Case {
    double height;
    int32_t size;
    bool diameter;
    double expected;
  };
  for (const Case& c : {Case{0.0035, 0, false, 350}, Case{0, 12, false, 12 * double(0.00046296295f) * 100000},
                        Case{0, 12, true, 12 * double(0.00034722223f) * 100000}, Case{-1.0, 0, false, -100000}}) {
    SheetTextState state;
    state.height = c.height, state.size = c.size;
    EXPECT_DOUBLE_EQ(EffectiveTextHeight(state, c.diameter), c.expected);
  }
  // Font items: height -1.0 with a size takes the size; -1.0 without one is the height itself.
  auto font = [](double height, int32_t size, const char* face) {
    uoDisplayItem_c item;
    item.kind_ = 10;
    item.reals_ = {height, 0, 0, 1, 0};
    item.integers_ = {size, 0};
    item.texts_ = {face};
    return item;
  };
  suDynList list;
  list.items_.push_back(font(-1.0, 12, "Tahoma"));
  SheetTextState state;
  DrawSheetItems(list, nullptr, SheetMode::kSheet, &state);  // fonts draw nothing
  EXPECT_EQ(state.face, "Tahoma");
  EXPECT_NEAR(EffectiveTextHeight(state, false), 555.6, 0.05);
  list.items_.clear();
  list.items_.push_back(font(-1.0, 0, "Arial"));
  DrawSheetItems(list, nullptr, SheetMode::kSheet, &state);
  EXPECT_EQ(state.size, 12) << "the size is kept";
  EXPECT_DOUBLE_EQ(EffectiveTextHeight(state, false), -100000);
}

}  // namespace
}  // namespace lumen::solidworks
