// The document's questions about the current page: names, layers, blocks and their attributes, pens,
// extents, crop area and hyperlinks; on content pages read from fixture streams, and on engine
// documents through the test engine.
#include <gmock/gmock.h>

#include "control/content/tests/content_stream_fixture.h"
#include "control/content/vector_block.h"
#include "control/testing/test_engine_client.h"
#include "gdi/gdi.h"
#include "interfaces/engine_types.h"
#include "oleauto/bstr.h"

namespace content_test {
namespace {

using lumen::testing::TestEngine;
using lumen::testing::engine::Answer;
using ::testing::ElementsAre;

using PageQueriesTest = ContentStreamTest;

// Open leaves page 0 read, so "Plan" is known without a load call. Other pages learn their names
// when they are read, and until then FindPage can't match them. A page with an empty name answers
// with its index plus one: index 2 gives "Page 3".
TEST_F(PageQueriesTest, PageNamesAndFindingPagesByName) {
  cs::Page unnamed = VectorPage("");
  auto doc = Open(OneLayout({VectorPage("Plan"), VectorPage("Section A"), unnamed}));
  // Loading page 2 directly skips page 1, which stays unread. The -1 for "SECTION a" further down
  // depends on this order.
  ASSERT_EQ(doc->LoadPageAndWait(2), 0);
  std::string name = "left";
  doc->GetPageName(0, &name);
  EXPECT_EQ(name, "Plan");
  doc->GetPageName(2, &name);
  EXPECT_EQ(name, "Page 3");
  // The search ignores letter case: "plan" finds "Plan", and "SECTION a" finds "Section A" once
  // that page is read.
  EXPECT_EQ(doc->FindPage("plan"), 0);
  EXPECT_EQ(doc->FindPage("SECTION a"), -1);  // page 1 has not been read: it has no name yet
  ASSERT_EQ(doc->LoadPageAndWait(1), 0);
  EXPECT_EQ(doc->FindPage("SECTION a"), 1);
  EXPECT_EQ(doc->FindPage("Elevation"), -1);
  int value = -1;
  // A return of 0 is success here, and the page index comes back through the pointer. It is 1
  // because page 1 was loaded last; the failed searches did not move the current page.
  EXPECT_EQ(doc->GetCurrentPage(&value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(doc->GetCurrentLayoutPageCount(&value), 0);
  EXPECT_EQ(value, 3);
}

// For a raster document FindPage doesn't compare names. It takes the number in the text and
// subtracts one: "Sheet 12" gives 11 and "7b" gives 6, while text without digits gives -1. The
// result is not checked against the page count, as this document has a single page.
TEST_F(PageQueriesTest, FindPageOfRasterAndTextDocumentsReadsTheNumber) {
  cs::Document d = OneLayout({VectorPage("x")});
  d.doc_type = lumen::kv::Raster;
  auto doc = Open(d);
  EXPECT_EQ(doc->FindPage("Sheet 12"), 11);
  EXPECT_EQ(doc->FindPage("Sheet"), -1);
  EXPECT_EQ(doc->FindPage("7b"), 6);
}

// Layers are addressed by position in the list, but their on/off states are kept in a table
// indexed by layer number. Two layers with the same number therefore share one state.
TEST_F(PageQueriesTest, LayerStatesFollowTheLayerNumbers) {
  cs::Page page = VectorPage("p");
  page.layers = {{.number = 2, .state = 1, .color = 0x0000FF, .name = "walls"},
                 {.number = 5, .state = 0, .color = 0x00FF00, .name = "Doors"},
                 {.number = 5, .state = 0, .color = 0xFF0000, .name = "frames"},  // shares its state with doors
                 {.number = -1, .state = 1, .name = "broken"},                    // no place in the table
                 {.number = 1, .state = 1, .name = std::string(200, 'n')}};
  auto doc = Open(OneLayout({page}));
  const CContentPage& p = *doc->CurrentContentPage();
  // The table runs from 0 to the highest number, 5, so it has six entries. Numbers 0, 3 and 4
  // belong to no layer and start as 1. Entry 5 is 0, from the two layers numbered 5.
  EXPECT_THAT(p.LayerStates, ElementsAre(1, 1, 1, 1, 1, 0));
  // The record numbered -1 is dropped, not kept as a gap. The five records leave four layers, and
  // the one with the long name moves up to position 3.
  ASSERT_EQ(doc->GetLayerCount(), 4);
  std::string name;
  COLORREF color = 0;
  ASSERT_EQ(doc->GetLayer(1, &name, &color), 1);
  EXPECT_EQ(name, "Doors");
  EXPECT_EQ(color, 0x00FF00u);
  ASSERT_EQ(doc->GetLayer(3, &name, &color), 1);
  EXPECT_EQ(name.size(), 127u);  // long names are cut
  // Position 4 equals the count, so it is the first invalid one.
  EXPECT_EQ(doc->GetLayer(4, &name, &color), 0);

  EXPECT_EQ(doc->FindLayer("DOORS"), 1);
  EXPECT_EQ(doc->FindLayer("roof"), -1);
  int on = -1;
  // The argument is a position: 1 is "Doors", whose number 5 selects the table entry. Position 2,
  // "frames", reads the same entry.
  ASSERT_EQ(doc->SetLayerState(1, 1), 1);
  ASSERT_EQ(doc->GetLayerState(2, &on), 1);
  EXPECT_EQ(on, 1);  // frames switched with doors
  // Turning off "walls" as well gives RestoreLayers one change in each direction to undo.
  // Afterwards both layers have the states from the stream again, 1 and 0.
  ASSERT_EQ(doc->SetLayerState(0, 0), 1);
  doc->RestoreLayers();
  EXPECT_EQ(doc->GetLayerState(0, &on), 1);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(doc->GetLayerState(1, &on), 1);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(doc->GetLayerState(9, &on), 0);
}

// Pens can be reached in two ways. SetPenAt takes the pen's number, while GetPenInfo and
// SetPenInfo take its position in the list. PenPosition maps a number to a position, or to -1 when
// no pen bears it.
TEST_F(PageQueriesTest, PensByPositionAndByNumber) {
  cs::Page page = VectorPage("p");
  // The fields are number, colour, style and width. Numbers may repeat and need not ascend: 9
  // stands before 8 so that a position can't be mistaken for a rank by number.
  page.pens = {{1, 0x111111, 0, 0.25}, {3, 0x222222, 1, 0.5}, {3, 0x333333, 2, 0.7},
               {-4, 0, 0, 0.1},  // no place in the index: passed over
               {6, 0x444444, 0, 1.0}, {9, 0x555555, 0, 1.0}, {8, 0x666666, 0, 1.4}};
  auto doc = Open(OneLayout({page}));
  const CContentPage& p = *doc->CurrentContentPage();
  EXPECT_EQ(p.PenPosition(3), 2);  // the last record bearing a number wins
  EXPECT_EQ(p.PenPosition(2), -1);
  // Seven records less the one numbered -4 leave six pens, in stream order. Number 8 therefore
  // sits at position 5 and the second pen numbered 3 at position 2.
  ASSERT_EQ(doc->GetPenCount(), 6);

  int number = 0, style = 0;
  double width = 0;
  COLORREF color = 0;
  ASSERT_EQ(doc->SetPenAt(8, 4, 2.0, 0x00ABCDEF), 1);  // the pen at position 5
  ASSERT_EQ(doc->GetPenInfo(5, &number, &style, &width, &color), 1);
  EXPECT_EQ(number, 8);
  EXPECT_EQ(style, 4);
  EXPECT_EQ(width, 2.0);
  EXPECT_EQ(color, 0x00ABCDEFu);

  // Numbers no pen bears change no pen (0 and 2 lie inside the table, 1000 beyond it).
  for (int absent : {0, 2, 1000, -1}) EXPECT_EQ(doc->SetPenAt(absent, 9, 9.0, 9), 0) << absent;
  // No pen in the fixture has style 9, so finding it anywhere would mean that a refused call had
  // still written to a pen.
  for (size_t i = 0; i < p.Pens.size(); ++i) EXPECT_NE(p.Pens[i].Style, 9);

  // Position 2 holds the later pen numbered 3. Position 6 on the next line equals the count and is
  // refused.
  ASSERT_EQ(doc->SetPenInfo(2, 7, 3.5, 0x10), 1);
  EXPECT_EQ(doc->SetPenInfo(6, 7, 3.5, 0x10), 0);
  // Restoring undoes edits made by either route: position 2 was changed through SetPenInfo and
  // position 5 through SetPenAt. Both return to the values in the page's records.
  doc->RestorePenTable();
  ASSERT_EQ(doc->GetPenInfo(2, &number, &style, &width, &color), 1);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(width, 0.7);
  EXPECT_EQ(color, 0x333333u);
  ASSERT_EQ(doc->GetPenInfo(5, &number, &style, &width, &color), 1);
  EXPECT_EQ(style, 0);
}

// Covers five kinds of block on one page, since each kind fills in name, file and kind
// differently. Visibility and attributes are then asked of the same blocks by position.
TEST_F(PageQueriesTest, BlocksTheirTextsVisibilityAndAttributes) {
  cs::Page page;
  // Block headers alternate with the data that follows them. Only the headers count as blocks, so
  // ten records give five blocks.
  page.records = {
      cs::TextBlock(),
      cs::Data(18, Pattern(8)),
      cs::VectorBlock({.name = "Title block",
                       .font = std::array<uint8_t, 60>{},
                       .file = "C:\\refs\\title.dwg",
                       .kind = "Reference",
                       .attributes = std::vector<std::pair<std::string, std::string>>{
                           {"REV", "C"}, {"DRAWN", "anna"}, {"Approved", "yes"}, {"SHEET", std::string(600, 'v')}}}),
      cs::Data(16, Pattern(8)),
      cs::MetafileBlock(),
      cs::Data(19, Pattern(8)),
      cs::RasterBlock({.width = 2, .height = 2, .bits_per_pixel = 24}),
      cs::RasterData(2, 0, Pattern(16)),
      cs::TriangleBlock("Shaft"),
      cs::Data(22, Pattern(8)),
  };
  auto doc = Open(OneLayout({page}));
  ASSERT_EQ(doc->LoadPageAndWait(0), 0);
  ASSERT_EQ(doc->GetBlockCount(), 5);

  // The outputs are preset to "-". An expected "-" thus means that no other text was stored, while
  // the empty strings for "Shaft" mean that the preset was overwritten. Position 0, the text
  // block, is counted but answers 0, just like position 5, which lies past the end.
  struct Expected {
    int result;
    const char *name, *file, *kind;
  } expected[] = {
      {0, "-", "-", "-"},
      {1, "Title block", "C:\\refs\\title.dwg", "Reference"},
      {1, "Metafile Image", "Embedded", "-"},
      {1, "Raster Image", "unknown", "-"},
      {1, "Shaft", "", ""},
      {0, "-", "-", "-"},
  };
  for (int i = 0; i < 6; ++i) {
    std::string name = "-", file = "-", kind = "-";
    EXPECT_EQ(doc->GetBlockInfo(i, &name, &file, &kind), expected[i].result) << i;
    EXPECT_EQ(name, expected[i].name) << i;
    EXPECT_EQ(file, expected[i].file) << i;
    EXPECT_EQ(kind, expected[i].kind) << i;
  }

  // Attributes come back in ascending byte order of their names; values are cut at 519 bytes.
  int count = -1;
  ASSERT_EQ(doc->GetBlockAttributeCount(1, &count), 1);
  ASSERT_EQ(count, 4);
  std::vector<std::string> names;
  // The index follows the sorted order, not the order in the stream, where REV comes first.
  // "Approved" is therefore attribute 0.
  for (int a = 0; a < count; ++a) {
    std::string name, value;
    ASSERT_EQ(doc->GetBlockAttribute(1, a, &name, &value), 1);
    names.push_back(name);
    // The stored value has 600 characters, so this one shows the cut to 519.
    if (name == "SHEET") {
      EXPECT_EQ(value.size(), 519u);
    }
  }
  EXPECT_THAT(names, ElementsAre("Approved", "DRAWN", "REV", "SHEET"));
  std::string name, value;
  EXPECT_EQ(doc->GetBlockAttribute(1, 4, &name, &value), 0);
  // Block 3 is the raster image, which has no attributes. The call returns 0 but still stores 0 in
  // count, replacing the 4 from before.
  EXPECT_EQ(doc->GetBlockAttributeCount(3, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(doc->HasBlockAttributes(), 1);

  int shown = -1;
  ASSERT_EQ(doc->SetBlockVisible(3, 0), 1);
  ASSERT_EQ(doc->GetBlockVisible(3, &shown), 1);
  EXPECT_EQ(shown, 0);
  // Visibility is kept in the block object itself, so the setter's effect can be seen in Enabled
  // as well as through the getter.
  EXPECT_EQ(doc->CurrentContentPage()->Blocks[3].second->Enabled, 0);
  // Unlike GetBlockAttributeCount, a failed GetBlockVisible leaves its output alone. The preset 7
  // has to survive.
  shown = 7;
  EXPECT_EQ(doc->GetBlockVisible(5, &shown), 0);  // no block there
  EXPECT_EQ(shown, 7);
  EXPECT_EQ(doc->SetBlockVisible(5, 0), 0);
}

// The same page, whose block does carry an attribute, is opened under three document types. Only
// Vector_2D answers 1, so the document type decides as well as the block.
TEST_F(PageQueriesTest, HasBlockAttributesOnlyForTwoDimensionalDrawings) {
  cs::Page page;
  page.records = {cs::VectorBlock({.name = "v", .attributes = std::vector<std::pair<std::string, std::string>>{{"A", "1"}}}),
                  cs::Data(16, Pattern(4))};
  for (int doc_type : {lumen::kv::Raster, lumen::kv::Vector_3D, lumen::kv::Vector_2D}) {
    cs::Document d = OneLayout({page});
    d.doc_type = doc_type;
    auto doc = Open(d);
    EXPECT_EQ(doc->HasBlockAttributes(), doc_type == lumen::kv::Vector_2D ? 1 : 0) << doc_type;
  }
}

// These queries answer for the current page. The first page has no crop area and a zero y
// direction; the second has a crop area, direction 1 and two links, so loading it has to change
// the answers.
TEST_F(PageQueriesTest, ExtentsCropAreaAndHyperlinks) {
  cs::Page empty;
  empty.type = 514;
  empty.direction_y = 0;
  cs::Page page = VectorPage("p");
  page.crop = {{10, 20, 30, 40}};
  page.links = {{.kind = 0, .target = "http://example.org/spec.pdf", .hot_area = {500, 90, 100, 10}},
                {.kind = 1, .page = 2, .destination = {1, 2, 3, 4}, .hot_area = {0, 0, 5, 5}}};
  auto doc = Open(OneLayout({empty, page}));

  // Presetting -1 shows that all six values are written, including those that come out as 0.
  double box[6] = {-1, -1, -1, -1, -1, -1};
  doc->GetMediaBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
  EXPECT_THAT(box, ElementsAre(0, 0, 0, 4800, 6600, 0));
  // Without a crop area GetCropArea returns 0 and must leave the caller's four numbers as they
  // were.
  double crop[4] = {-7, -7, -7, -7};
  EXPECT_EQ(doc->HasCropArea(), 0);
  EXPECT_EQ(doc->GetCropArea(&crop[0], &crop[1], &crop[2], &crop[3]), 0);
  EXPECT_THAT(crop, ElementsAre(-7, -7, -7, -7));
  int x = -1, y = -1, third = -1;
  doc->GetAxisDirections(&x, &y, &third);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(third, 0);

  ASSERT_EQ(doc->LoadPageAndWait(1), 0);
  EXPECT_EQ(doc->HasCropArea(), 1);
  ASSERT_EQ(doc->GetCropArea(&crop[0], &crop[1], &crop[2], &crop[3]), 1);
  EXPECT_THAT(crop, ElementsAre(10, 20, 30, 40));
  doc->GetAxisDirections(&x, &y, &third);
  EXPECT_EQ(y, 1);
  int count = 0, kind = -1, link_page = -1;
  doc->GetLinkCount(&count);
  ASSERT_EQ(count, 2);
  doc->GetLinkType(0, &kind);
  EXPECT_EQ(kind, 0);
  RECT rect{};
  // The hot area is stored with its larger corner first, {500, 90, 100, 10}, and comes back
  // ordered so that left is below right and top below bottom: 100, 10, 500, 90. The page reported
  // here is 1, the current page, whereas GetLinkDestination reports the link's target page, 2.
  ASSERT_EQ(doc->GetLinkRect(0, &link_page, &rect), 1);
  EXPECT_EQ(link_page, 1);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 10);
  EXPECT_EQ(rect.right, 500);
  EXPECT_EQ(rect.bottom, 90);
  std::string target;
  ASSERT_EQ(doc->GetLinkTarget(0, &target), 1);
  EXPECT_EQ(target, "http://example.org/spec.pdf");
  double d[4] = {};
  ASSERT_EQ(doc->GetLinkDestination(1, &link_page, &d[0], &d[1], &d[2], &d[3]), 1);
  EXPECT_EQ(link_page, 2);
  EXPECT_THAT(d, ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(doc->GetLinkRect(2, &link_page, &rect), 0);

  // Entity queries on a content page give neutral results: zero area, no first entity and an empty
  // handle.
  EXPECT_EQ(doc->EntityArea(1), 0.0);
  EXPECT_EQ(doc->FirstEntityByLayer(-1, "walls"), 0);
  BSTR handle = doc->EntityHandle(1);
  // SysStringLen also gives 0 for a null BSTR, so the pointer needs its own check. The caller owns
  // the string and frees it.
  EXPECT_NE(handle, nullptr);
  EXPECT_EQ(SysStringLen(handle), 0u);
  SysFreeString(handle);
}

// An overlay has no pens, layers or blocks, yet it reports pages as loaded, whatever their index.
// With no stored name, index 4 yields "Page 5".
TEST_F(PageQueriesTest, OverlayWindowAnswersNothing) {
  CDocumentFile overlay;
  overlay.SetOwner(&state_);
  overlay.InitOverlayWindow();
  int number = 0, style = 0;
  double width = 0;
  COLORREF color = 0;
  std::string name;
  EXPECT_EQ(overlay.GetPenCount(), 0);
  EXPECT_EQ(overlay.GetPenInfo(0, &number, &style, &width, &color), 0);
  EXPECT_EQ(overlay.GetLayerCount(), 0);
  EXPECT_EQ(overlay.GetBlockCount(), 0);
  EXPECT_EQ(overlay.IsPageLoaded(0), 1);
  EXPECT_EQ(overlay.LoadPage(3), 1);
  overlay.GetPageName(4, &name);
  EXPECT_EQ(name, "Page 5");
}

// The same questions on an engine document go to the engine, and its failures are not taken as answers.
TEST_F(PageQueriesTest, EngineDocumentsAnswerThroughTheEngine) {
  // The answers are scripted before the document is opened, because opening it and activating the
  // layout already call the engine.
  TestEngine engine;
  engine.script().Set("KvEngineDocument.GetLayoutCount", Answer{1});
  engine.script().Set("KvEngineDocument.GetLayout", Answer{"Model", 3});
  engine.script().Set("KvEngineDocument.GetDocType", Answer{lumen::kv::Vector_2D});
  engine.script().Set("KvEngineDocument.GetFormatName", Answer{"DWG Filter"});
  engine.script().Set("KvEngineDocument.GetLayerCount", Answer{3});
  // Queued answers are used up one per call: the first layer reads as "Walls" and the next read
  // fails, although the engine reports three layers.
  engine.script().Queue("KvEngineDocument.GetLayer", Answer{"Walls", 255});
  engine.script().Queue("KvEngineDocument.GetLayer", Answer::Result(E_FAIL));
  engine.script().Set("KvEngineDocument.GetBlockState", Answer::Result(E_FAIL));
  engine.script().Set("KvEngineDocument.SetBlockState", Answer::Result(E_FAIL));
  engine.script().Set("KvEngineDocument.GetPen", Answer{7, 2, 0.35, 0x00FF00});
  engine.script().Set("KvEngineDocument.GetPageInfo", Answer{"Sheet 1", "CCITT G4", 300, 2.0, 0.0, 0.0, 840.0, 590.0});

  CDocumentFile doc;
  doc.SetOwner(&state_);
  ASSERT_EQ(doc.OpenEngineDocument("a.dwg"), 1);
  ASSERT_EQ(doc.SetActiveLayout(0), 1);
  // The page fields are filled from the scripted GetPageInfo answer once the layout is active.
  EXPECT_EQ(doc.PageName, "Sheet 1");
  EXPECT_EQ(doc.PageCompression, "CCITT G4");
  EXPECT_EQ(doc.Resolution, 300);
  EXPECT_EQ(doc.PageWidth, 840.0);
  EXPECT_EQ(doc.ContinueLoading(), 1);

  EXPECT_EQ(doc.FindLayer("roof"), -1);  // the second layer cannot be read: no valid index
  int shown = 5;
  // The engine's E_FAIL becomes a plain 0, and the preset 5 shows that no state was stored.
  EXPECT_EQ(doc.GetBlockVisible(0, &shown), 0);
  EXPECT_EQ(shown, 5);
  EXPECT_EQ(doc.SetBlockVisible(0, 1), 0);
  int number = 0, style = 0;
  double width = 0;
  COLORREF color = 0;
  ASSERT_EQ(doc.GetPenInfo(0, &number, &style, &width, &color), 1);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(width, 0.35);
  EXPECT_EQ(doc.SetPenAt(7, 1, 0.5, 0), 1);
  // SetPenAt has no scripted answer, so the call log is what proves that number, style, width and
  // colour reached the engine unchanged and in this order.
  EXPECT_THAT(engine.Calls(), ::testing::Contains("KvEngineDocument.SetPenAt(7, 1, 0.5, 0)"));
}

}  // namespace
}  // namespace content_test
