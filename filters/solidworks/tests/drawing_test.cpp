// Drawings through the filter from writer-made files: sheets as nodes named as stored, one sheet
// block per sheet and per view, the sheet items and the views' edge sets as the blocks receive them,
// and damaged streams.
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>

#include "drawing_writer.h"
#include "oleauto/error_info.h"
#include "interfaces/kv_child_walk.h"
#include "solidworks_fixture.h"

namespace lumen::solidworks::testing {
namespace {

// Writes whole drawing files from fixtures, opens them through the filter and inspects the node
// tree, its attributes and the 2D content of the sheet blocks. A test fills a DrawingFixture,
// passes it to OpenDrawing and then calls GetNode, which does the reading; the helpers Node,
// Blocks and Indexes look at what that load left in the tree. Stored lengths are metres and come
// out in hundredths of a millimetre, so 0.01 becomes 1000. SheetBlockSeen keeps a bare pointer to
// a block's content, which the tree has to keep alive.
struct SheetBlockSeen {
  LONG index;
  const kv::Content2D* content;
};

class Drawings : public SolidWorksFilterTest {
 protected:
  HRESULT OpenDrawing(const DrawingFixture& drawing, const std::string& name = "drawing.slddrw") {
    SolidWorksFile file;
    file.version = uint32_t(drawing.version);
    file.displayLists = DrawingStream(drawing);
    // From 6000 on the views' buckets are a stream of their own; without it the views would have
    // nothing to draw.
    if (drawing.version >= 6000) file.viewBucketLists = ViewBucketListStream(drawing);
    return OpenFile(name, file);
  }
  // Gives null when there are no contents or no child of that name. The result of GetChild is not
  // looked at, so a test checks the pointer itself.
  ComPtr<IDispatch> Node(const std::string& name) {
    ComPtr<IDispatch> node;
    ComPtr<IKvContents> contents;
    if (auto c = Contents()) c.As(&contents);
    if (contents) contents->GetChild(Variant(name), nullptr, nullptr, node.put());
    return node;
  }
  std::vector<SheetBlockSeen> Blocks(const std::string& name) {
    std::vector<SheetBlockSeen> blocks;
    kv::ForEachChild(Node(name).get(), [&](IKvChildren*, LONG, const VARIANT& index, LONG type, IDispatch* child) {
      // An index that is not a VT_I4 is recorded as -1, so a wrongly typed one fails the
      // comparison with the expected list.
      ComPtr<IKvBlockData> data;
      if (type == kv::kChildSheetBlock && SUCCEEDED(child->QueryInterface(IID_IKvBlockData, data.put_void())))
        blocks.push_back({index.vt == VT_I4 ? index.lVal : -1, data->Get2D()});
      // True is returned for children of other types as well, so that the walk goes on to the
      // blocks behind them.
      return true;
    });
    return blocks;
  }
  std::vector<LONG> Indexes(const std::string& name) {
    std::vector<LONG> out;
    for (const SheetBlockSeen& b : Blocks(name)) out.push_back(b.index);
    return out;
  }
  // The only sheet block of a one-sheet drawing.
  const kv::Content2D* Sheet0() {
    auto blocks = Blocks("Default");
    return blocks.empty() ? nullptr : blocks[0].content;
  }
};

// The points are a flat run of x and y, while first and count are in points: first 3 and count 2
// take the doubles at 6 to 9.
std::vector<double> PointsOf(const kv::Content2D& c, const kv::Record2D& r) {
  return {c.points.begin() + 2 * r.first, c.points.begin() + 2 * (r.first + r.count)};
}

TEST_F(Drawings, SheetsAreNodesNamedAsStoredWithABlockPerSheetAndView) {
  DrawingFixture d;
  d.sheets = {{"A", {}}, {"", {}}, {"C", {}}};
  d.sheets[0].items.Add(18, NoteItem({0.01, 0.01}, 0, "N"));
  ViewFixture onFirst, onSecond, outside, empty;
  onFirst.sets[0] = {{{0.01, 0.01}, {0.02, 0.02}}};
  // The comma makes one statement of the copy and the change, so the views differ in their sheet
  // alone.
  onSecond = onFirst, onSecond.sheetIndex = 1;
  // There are three sheets, so index 7 belongs to none and the view must leave no block.
  outside = onFirst, outside.sheetIndex = 7;
  empty.bucket = false;
  d.views = {onFirst, empty, onSecond, outside};
  ASSERT_EQ(OpenDrawing(d), S_OK);
  // One call with an empty name loads all the sheets, as the kLoaded checks below require.
  ASSERT_EQ(GetNode(Variant(), true), S_OK);

  EXPECT_EQ(Indexes("Default"), (std::vector<LONG>{0, 1}));
  // The numbers fit sheet index plus view position plus one: 0 + 0 + 1 gives 1 for the first view,
  // 1 + 2 + 1 gives 4 for the third. The view without a bucket draws no block but still takes up a
  // position.
  EXPECT_EQ(Indexes("Sheet 2"), (std::vector<LONG>{1, 4}));
  EXPECT_EQ(Indexes("C"), (std::vector<LONG>{2}));
  EXPECT_FALSE(Node("A")) << "sheet 0 is the node that was asked for";
  for (const char* name : {"Default", "Sheet 2", "C"})
    EXPECT_EQ(Attribute(Node(name).get(), kv::kLoaded), Variant(true)) << name;
  // Text was drawn on sheet 0: the flag goes on each sheet left for the next, and on the node the
  // last view was drawn on.
  for (const char* name : {"Default", "Sheet 2"})
    EXPECT_EQ(Attribute(Node(name).get(), kv::kSearchAble), Variant(true)) << name;
  LONG flags = 0;
  Attribute(Node("Default").get(), kv::kLoaded, &flags);
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(Attribute(Node("Sheet 2").get(), kv::kNodeID), Variant(std::string("Sheet 2")));
  EXPECT_EQ(Attribute(Contents().get(), kv::kTotalNodes), Variant(int32_t{3}));

  // Loaded nodes are not read again.
  for (const char* name : {"Default", "Sheet 2", "C"}) ASSERT_EQ(GetNode(Variant(name), true), S_OK);
  // Three sheet blocks and two view blocks; a second reading would have added to them.
  EXPECT_EQ(Indexes("Default").size() + Indexes("Sheet 2").size() + Indexes("C").size(), 5u);
}

TEST_F(Drawings, OneSheetIsLoadedAndOldFilesNumberTheirSheets) {
  DrawingFixture one;
  one.sheets = {{"Only", {}}};
  ASSERT_EQ(OpenDrawing(one), S_OK);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  EXPECT_EQ(Indexes("Default"), (std::vector<LONG>{0}));
  EXPECT_EQ(Attribute(Node("Default").get(), kv::kLoaded), Variant(true));
  // Asking again for the loaded sheet must leave its one block as it is.
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  EXPECT_EQ(Indexes("Default").size(), 1u);

  DrawingFixture old;
  old.version = 1330;
  old.sheets = {{"", {}}, {"", {}}, {"", {}}};
  ASSERT_EQ(OpenDrawing(old, "old.slddrw"), S_OK);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  // The name made for an unnamed sheet is its position counted from one, while the block index
  // counts from zero.
  EXPECT_EQ(Indexes("Sheet 2"), (std::vector<LONG>{1}));
  EXPECT_EQ(Indexes("Sheet 3"), (std::vector<LONG>{2}));
}

// Each sheet's node has the sheet's paper as its page, from the origin: an upright A4 sheet (stored
// 0.297, 0.21) is 21000 units wide and 29700 high, a landscape A2 59400 by 42000, whatever the sheet
// draws. A size that cannot be paper, or a file too old to store one, leaves the page to the drawing.
TEST_F(Drawings, SheetsHaveTheirPaperAsTheirPage) {
  struct Case {
    const char* what;
    double height, width;
    std::optional<std::pair<double, double>> page;  // MediaMaxX, MediaMaxY
  };
  // NaN makes every ordered comparison false, so a test that only rejects sizes too small or too
  // large would let it through. The kilometre is finite and positive and is caught only by an
  // upper limit.
  const Case cases[] = {{"upright A4", 0.297, 0.21, std::pair{21000.0, 29700.0}},
                        {"landscape A2", 0.42, 0.594, std::pair{59400.0, 42000.0}},
                        {"none stored", 0, 0, std::nullopt},
                        {"negative", -0.297, 0.21, std::nullopt},
                        {"not a number", NAN, 0.21, std::nullopt},
                        {"a kilometre", 1000, 0.21, std::nullopt}};
  DrawingFixture d;
  for (const Case& c : cases) {
    SheetFixture& sheet = d.sheets.emplace_back();
    sheet.name = c.what;
    sheet.height = c.height, sheet.width = c.width;
    // The line reaches no further than 5000 by 4000 units, so a page taken from the drawn extent
    // could not be mistaken for the paper.
    sheet.items.Add(4, LineItem({0.01, 0.02}, {0.05, 0.04}));
  }
  ASSERT_EQ(OpenDrawing(d), S_OK);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The first sheet is found under "Default" whatever its stored name; the others keep theirs.
    const ComPtr<IDispatch> node = Node(i == 0 ? "Default" : c.what);
    ASSERT_TRUE(node) << c.what;
    // VT_EMPTY means that the attribute was not set, which differs from a page of size zero.
    if (!c.page) {
      EXPECT_EQ(Attribute(node.get(), kv::kMediaMaxX).vt, VT_EMPTY) << c.what;
      continue;
    }
    EXPECT_EQ(Attribute(node.get(), kv::kMediaMinX), Variant(0.0)) << c.what;
    EXPECT_EQ(Attribute(node.get(), kv::kMediaMinY), Variant(0.0)) << c.what;
    EXPECT_EQ(Attribute(node.get(), kv::kMediaMaxX), Variant(c.page->first)) << c.what;
    EXPECT_EQ(Attribute(node.get(), kv::kMediaMaxY), Variant(c.page->second)) << c.what;
  }

  DrawingFixture old;
  old.version = 766;
  old.sheets.emplace_back().height = 0.297;
  ASSERT_EQ(OpenDrawing(old, "old.slddrw"), S_OK);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  EXPECT_EQ(Attribute(Node("Default").get(), kv::kMediaMaxX).vt, VT_EMPTY);
}

TEST_F(Drawings, SheetItemsBecomeLinesArcsPolylinesAndPens) {
  DrawingFixture d;
  Items& items = d.sheets.emplace_back().items;
  // Conversion cuts towards zero and clamps: 0.1234567 is 12345.67 units and gives 12345,
  // -0.0000099 is -0.99 and gives 0, and 1e9 metres end at the int32 limits.
  items.Add(4, LineItem({0.1234567, -0.0000099}, {1e9, -1e9}));
  struct ArcCase {
    Xy from, to;
    double normalZ;
    float start, sweep;
  };
  // Sweeps come out counter-clockwise. With the normal turned over, the arc from 0 to 90 degrees
  // runs the other way round, so it is given from its end: start 90, sweep 270. Equal end points
  // mean a full circle of 360, not an empty arc.
  const ArcCase arcs[] = {{{1, 0}, {0, 1}, 1, 0, 90}, {{1, 0}, {0, 1}, -1, 90, 270}, {{1, 0}, {1, 0}, 1, 0, 360}};
  for (const ArcCase& a : arcs) items.Add(2, ArcItem(a.from, a.to, {0, 0}, a.normalZ));
  items.Add(2, ArcItem({0, 0}, {0, 1}, {0, 0}, 1));  // starts at its centre: nothing
  items.Add(9, ColourItem(0x123456));
  // The lower-case name has to match just as "PHANTOM" does, and the line type's colour replaces
  // that of the colour item before it.
  items.Add(12, LineTypeItem(0x00FF00, "center"));
  items.Add(5, PolylineItem({{0, 0}, {0.01, 0}, {0.01, 0.01}}, false));
  items.Add(12, LineTypeItem(0x0000FF, "PHANTOM"));
  items.Add(6, PolylineItem({{0, 0}, {0.01, 0}, {0.01, 0.01}}, true));
  items.Add(12, LineTypeItem(0, "DOTTED"));
  items.Add(4, LineItem({0, 0}, {0.001, 0}));
  items.Add(25, ArchiveWriter().Long(1).Long(2));  // a kind outside 1 to 20: passed over
  ASSERT_EQ(OpenDrawing(d), S_OK);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  const kv::Content2D* c = Sheet0();
  ASSERT_TRUE(c);
  // One line, three arcs, two polylines and the last line. The arc at its centre, the four colour
  // and line type items and kind 25 add no record.
  ASSERT_EQ(c->records.size(), 7u);
  EXPECT_EQ(PointsOf(*c, c->records[0]), (std::vector<double>{12345, 0, INT32_MAX, INT32_MIN}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(c->records[1 + i].kind, kv::Record2DKind::Arc);
    EXPECT_EQ(c->records[1 + i].start, arcs[i].start) << i;
    EXPECT_EQ(c->records[1 + i].sweep, arcs[i].sweep) << i;
    // An arc's two points are its centre and its radius in x and y, so the three arcs of radius 1
    // m agree here and differ only in their angles.
    EXPECT_EQ(PointsOf(*c, c->records[1 + i]), (std::vector<double>{0, 0, 100000, 100000}));
  }
  const kv::Pen2D& center = c->pens[c->records[4].pen];
  EXPECT_EQ(center.color, 0x00FF00u);
  EXPECT_EQ(center.fillColor, 0x00FF00u);
  EXPECT_EQ(center.dashes, (std::vector<double>{800, 100, 10, 100}));
  // Kind 5 gives flags 0 and kind 6 gives 1, though both polylines have the same points.
  EXPECT_EQ(c->records[4].flags, 0);
  EXPECT_EQ(c->pens[c->records[5].pen].dashes, (std::vector<double>{100, 100, 10, 100, 10, 100}));
  EXPECT_EQ(c->records[5].flags, 1);
  EXPECT_EQ(c->pens[c->records[6].pen].lineStyle, 0) << "a line type of another name is solid";
  EXPECT_EQ(c->pens[c->records[0].pen].color, 0u) << "the colour item comes after the first line";
}

TEST_F(Drawings, ViewsDrawTheirEdgeSetsGreyDashedAndPlaced) {
  // Set k holds one polyline at x = k m; its block's polylines show which sets were drawn.
  auto view = [](int32_t displayMode, int32_t extraEdges, bool bucketTransform) {
    ViewFixture v;
    // Giving set k its own x lets a drawn coordinate be traced back to its set: 475000 is 4.75 m,
    // and less a shift of 0.75 that is set 4.
    for (int k = 1; k <= 11; ++k) v.sets[size_t(k - 1)] = {{{double(k), 0}, {double(k), 0.5}}};
    v.displayMode = displayMode, v.extraEdges = extraEdges;
    v.greyValue = 2, v.dashValue = 1;
    v.bucketTransform = bucketTransform;
    // The shifts add up: set 1 lands at 1 + 0.5 + 0.25 = 1.75 m, or 175000. A bucket with its own
    // transform does not take the view's shift, which leaves 1.25 m, or 125000.
    v.viewShiftX = 0.5, v.placementShiftX = 0.25;
    return v;
  };
  DrawingFixture d;
  d.sheets.emplace_back();
  d.views = {view(0, 1, false), view(2, 0, false), view(0, 1, true)};
  ASSERT_EQ(OpenDrawing(d), S_OK);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  const auto blocks = Blocks("Default");
  ASSERT_EQ(blocks.size(), 4u);
  struct Expected {
    std::vector<double> xs;
  };
  // Moved by the view and the placement transforms, or by the placement alone.
  const Expected expected[] = {{{175000, 275000, 375000, 475000, 575000, 675000, 775000, 875000}},
                               {{175000, 275000, 375000, 575000, 675000}},
                               {{125000, 225000, 325000, 425000, 525000, 625000, 725000, 825000}}};
  // Views 0 and 2 draw sets 1 to 8. View 1, with display mode 2 and no extra edges, leaves out 4,
  // 7 and 8. Sets 9 to 11 are stored but appear in none of them.
  for (size_t v = 0; v < 3; ++v) {
    const kv::Content2D& c = *blocks[v + 1].content;
    EXPECT_EQ(blocks[v + 1].index, LONG(v + 1));
    std::vector<double> xs;
    for (const kv::Record2D& r : c.records) {
      ASSERT_EQ(r.kind, kv::Record2DKind::Polyline);
      EXPECT_EQ(r.flags, 0);
      xs.push_back(c.points[2 * r.first]);
      const kv::Pen2D& pen = c.pens[r.pen];
      // Both numbers are set 4, under the shifts of 0.75 and 0.25 m; it is the one set that takes
      // the grey and dash values.
      const bool hidden = xs.back() == 475000 || xs.back() == 425000;
      EXPECT_EQ(pen.color, hidden ? 0xC0C0C0u : 0u) << xs.back();
      EXPECT_EQ(pen.dashes, hidden ? (std::vector<double>{50, 1, 50}) : (std::vector<double>{})) << xs.back();
    }
    EXPECT_EQ(xs, expected[v].xs) << "view " << v;
  }
}

TEST_F(Drawings, TextsArePlacedByTheirCodesAndSearchable) {
  // Placement code 3 ends a sheet text at its anchor; in a view the text starts there.
  DrawingFixture d;
  d.sheets.emplace_back().items.Add(10, FontItem(0.005, 0, "Arial")).Add(7, TextItem({0.1, 0.1}, 0, 3, "HI"));
  ViewFixture view;
  // Order matters here: the font of height 1.0 comes after the text and the symbols, so it affects
  // only the note that follows it.
  view.annotations.Add(7, TextItem({0.1, 0.1}, 0, 3, "HI"))
      .Add(19, SymbolItem({0.2, 0.1}, 0, "DIAM"))
      .Add(19, SymbolItem({0.3, 0.1}, 0, "diam"))
      .Add(10, FontItem(1.0, 0, "Arial"))
      .Add(18, NoteItem({0.1, 0.1}, 0, "too tall"));
  d.views = {view};
  ASSERT_EQ(OpenDrawing(d), S_OK);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  const auto blocks = Blocks("Default");
  ASSERT_EQ(blocks.size(), 2u);
  auto texts = [](const kv::Content2D& c) {
    // The four doubles kept per text are the x and y of its first point, then of its second.
    std::vector<std::pair<std::string, std::vector<double>>> out;
    for (const kv::Record2D& r : c.records)
      if (r.kind == kv::Record2DKind::Text) out.emplace_back(c.texts[size_t(r.text)], PointsOf(c, r));
    return out;
  };
  const auto sheet = texts(*blocks[0].content), inView = texts(*blocks[1].content);
  ASSERT_EQ(sheet.size(), 1u);
  // With code 3 on a sheet the second x must lie at most 100 units, or 1 mm, left of the anchor at
  // 10000. The width is left open, as it depends on the font.
  EXPECT_LE(sheet[0].second[2], 10000);
  EXPECT_GT(sheet[0].second[2], 10000 - 100);
  EXPECT_LT(sheet[0].second[3], 10000) << "placed below its anchor";
  ASSERT_EQ(inView.size(), 2u) << "the text and the DIAM symbol; not the lower-case one, nor the metre-tall note";
  // The same item in a view is checked by its first x instead, which must lie just right of the
  // anchor.
  EXPECT_GE(inView[0].second[0], 10000);
  EXPECT_LT(inView[0].second[0], 10000 + 100);
  // The symbol name is replaced by the diameter sign. Its case counts, unlike that of the line
  // type names.
  EXPECT_EQ(inView[1].first, "\u00D8");
  EXPECT_EQ(Attribute(Node("Default").get(), kv::kSearchAble), Variant(true));
}

// Files of version 6000 and 7000 keep the views' buckets in "VBLists", in the order of the view records.
DrawingFixture LaterDrawing(int32_t version) {
  DrawingFixture d;
  d.version = version;
  d.sheets = {{"A", {}}, {"", {}}};
  ViewFixture onFirst, empty, onSecond;
  // Points that floats hold exactly.
  onFirst.sets[0] = {{{0.125, 0.125}, {0.25, 0.25}}};
  // A view without a bucket stands between the other two, so a reader that loses its place there
  // would hand the third view the wrong bucket.
  empty.bucket = false;
  // Three points here against two in the first view make a mix-up of the buckets visible.
  onSecond.sets[0] = {{{0.25, 0.125}, {0.375, 0.25}, {0.5, 0.125}}};
  onSecond.sets[3] = {{{0.625, 0.125}, {0.75, 0.25}}};
  onSecond.sheetIndex = 1, onSecond.greyValue = 2, onSecond.placementShiftX = 0.5;
  d.views = {onFirst, empty, onSecond};
  return d;
}

TEST_F(Drawings, ViewsOfLaterFilesTakeTheirBucketsFromTheViewBucketList) {
  // Both versions are read because a bucket of 7000 ends with one section more than a bucket of
  // 6000.
  for (int32_t version : {6000, 7000}) {
    ASSERT_EQ(OpenDrawing(LaterDrawing(version), "later" + std::to_string(version) + ".slddrw"), S_OK);
    ASSERT_EQ(GetNode(Variant(), true), S_OK) << version;
    EXPECT_EQ(Indexes("Default"), (std::vector<LONG>{0, 1})) << version;
    const auto second = Blocks("Sheet 2");
    ASSERT_EQ(second.size(), 2u) << version;
    EXPECT_EQ(second[1].index, 4) << version;
    const kv::Content2D& c = *second[1].content;
    ASSERT_EQ(c.records.size(), 2u) << version;
    // The placement shift of 0.5 m is added to x only: 0.25 becomes 0.75 m, or 75000, while y
    // stays at 0.125 m, or 12500.
    EXPECT_EQ(PointsOf(c, c.records[0]), (std::vector<double>{75000, 12500, 87500, 25000, 100000, 12500})) << version;
    // The second record comes from set 4, which takes the grey value.
    EXPECT_EQ(c.pens[c.records[1].pen].color, 0xC0C0C0u) << version;
    const kv::Content2D& first = *Blocks("Default")[1].content;
    ASSERT_EQ(first.records.size(), 1u) << version;
    EXPECT_EQ(PointsOf(first, first.records[0]), (std::vector<double>{12500, 12500, 25000, 25000})) << version;
  }
}

// A view-bucket list that is cut fails the load and names its stream; a file without one draws
// its sheets and no views.
TEST_F(Drawings, ADamagedViewBucketListFailsTheLoadAndAMissingOneDrawsNoViews) {
  const DrawingFixture d = LaterDrawing(7000);
  const std::vector<uint8_t> list = ViewBucketListStream(d);
  // The cuts begin at one byte because an empty vector stands for a file without the list, as
  // below. Steps of five move the end through different fields.
  for (size_t size = 1; size < list.size(); size += 5) {
    SolidWorksFile file;
    file.version = 7000;
    file.displayLists = DrawingStream(d);
    file.viewBucketLists.assign(list.begin(), list.begin() + ptrdiff_t(size));
    // Opening still succeeds, since the list is not read until GetNode asks for the sheets.
    ASSERT_EQ(OpenFile("cut" + std::to_string(size) + ".slddrw", file), S_OK);
    EXPECT_EQ(GetNode(Variant(), true), E_FAIL) << size;
    const std::optional<ErrorDetails> why = TakeErrorDetails();
    ASSERT_TRUE(why) << size;
    EXPECT_NE(why->description.find("view buckets: VBLists: "), std::string::npos) << why->description;
  }
  SolidWorksFile file;
  file.version = 7000;
  file.displayLists = DrawingStream(d);
  ASSERT_EQ(OpenFile("nolist.slddrw", file), S_OK);
  EXPECT_EQ(GetNode(Variant(), true), S_OK);
  // Just the sheets' own blocks remain, with none for the views.
  EXPECT_EQ(Indexes("Default"), (std::vector<LONG>{0}));
  EXPECT_EQ(Indexes("Sheet 2"), (std::vector<LONG>{1}));
}

TEST_F(Drawings, DamagedDrawingsFailTheLoadWithoutHarm) {
  DrawingFixture d;
  d.sheets = {{"A", {}}, {"B", {}}};
  d.sheets[1].items.Add(7, TextItem({0.1, 0.1}, 0, 0, "T"));
  d.views.emplace_back().sets[0] = {{{0.01, 0.01}, {0.02, 0.02}}};
  const auto whole = DrawingStream(d);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto cut = whole;
  cut.resize(whole.size() - 40);
  auto hugeSheets = whole;
  // The sheet count follows the drawing flag, the transforms, the line-style count, the null font
  // manager and the number list.
  const size_t sheetCount = 4 + 2 * 34 + 4 + 2 + 4;
  // The offset comes to 82. Finding the low byte of the count, 2, there guards the next step: if
  // the stream's layout changes, the test stops here instead of altering some other field.
  ASSERT_EQ(hugeSheets[sheetCount], 2);
  // Setting the top byte of the little-endian count turns 2 into 0x40000002 sheets, far more than
  // the stream can hold.
  hugeSheets[sheetCount + 3] = 0x40;
  for (const Case& c : {Case{"cut", cut}, Case{"sheet count", hugeSheets}}) {
    SolidWorksFile file;
    file.displayLists = c.bytes;
    // Damage shows up at the load, not at the opening, so the two results are checked apart.
    ASSERT_EQ(OpenFile(std::string(c.what) + ".slddrw", file), S_OK) << c.what;
    EXPECT_EQ(GetNode(Variant(), true), E_FAIL) << c.what;
  }
}

}  // namespace
}  // namespace lumen::solidworks::testing
