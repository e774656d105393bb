// Layouts and the progressive loading of pages from content-stream files: what LoadPage reads, the
// slices of ContinueLoading, the blocks that receive the data records, pages that end too soon, and
// switching layouts and pages while a page is still loading.
#include <gmock/gmock.h>

#include "control/content/grid_block.h"
#include "control/content/metafile_block.h"
#include "control/content/raster_block.h"
#include "control/content/tests/content_stream_fixture.h"
#include "control/content/text_block.h"
#include "control/content/triangle_block.h"
#include "control/content/vector_block.h"
#include "interfaces/engine_types.h"

namespace content_test {
namespace {

using lumen::control::CGridBlock;
using lumen::control::CMetafileBlock;
using lumen::control::CRasterBlock;
using lumen::control::CTextBlock;
using lumen::control::CTriangleBlock;
using lumen::control::CVectorBlock;
using ::testing::ElementsAre;

const CVectorBlock& VectorAt(const CContentPage& page, size_t index) {
  return static_cast<const CVectorBlock&>(*page.Blocks.at(index).second);
}

// A small enhanced metafile recorded by platform/gdi, for the data of metafile blocks.
std::vector<uint8_t> MetafileBits() {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  std::vector<uint8_t> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bits.size()), bits.data());
  DeleteEnhMetaFile(metafile);
  return bits;
}

using PageLoadingTest = ContentStreamTest;

TEST_F(PageLoadingTest, EmptyDefaultPageIsCompleteAtOnce) {
  cs::Page empty;
  empty.type = 514;
  auto doc = Open(OneLayout({empty}));
  EXPECT_EQ(doc->IsPageLoaded(0), 1);
  EXPECT_EQ(doc->PageWidth, 4801);
  EXPECT_EQ(doc->PageHeight, 6601);
  EXPECT_EQ(doc->Resolution, 600);
  EXPECT_EQ(doc->UnitScale, 1.0);
  EXPECT_EQ(doc->PageCompression, "None");
  EXPECT_EQ(doc->ContinueLoading(), 1);
}

TEST_F(PageLoadingTest, LoadPageTakesTheHeaderIntoTheDocument) {
  cs::Page page = VectorPage("Ground floor");
  page.page_rect = {10, 20, 1009, 2019};
  page.vert_resolution = 400;
  page.unit_scale = 0.0;  // read as 1.0
  page.origin_x = 12.5;
  page.origin_y = -3.0;
  page.direction_y = 0;
  page.initial_rotation = 90.0;
  page.crop = {{1, 2, 3, 4}};
  auto doc = Open(OneLayout({page}));
  EXPECT_EQ(doc->PageName, "Ground floor");
  EXPECT_EQ(doc->PageWidth, 1000);
  EXPECT_EQ(doc->PageHeight, 2000);
  EXPECT_EQ(doc->PageDepth, 1.0);
  EXPECT_EQ(doc->Resolution, 400);
  EXPECT_EQ(doc->UnitScale, 1.0);
  EXPECT_EQ(doc->OriginX, 12.5);
  EXPECT_EQ(doc->OriginY, -3.0);
  EXPECT_EQ(doc->DirectionY, 0);
  EXPECT_EQ(doc->InitialRotation, 90.0);
  // The crop area is stored x1, y1, x2, y2 and kept x1, x2, y1, y2.
  EXPECT_THAT(doc->CurrentContentPage()->CropArea, ElementsAre(1, 3, 2, 4));
  EXPECT_EQ(doc->ContinueLoading(), 1);
}

TEST_F(PageLoadingTest, StreamsBeforeTheExtensionHaveNoCropAreaNorModelBox) {
  cs::Page page = VectorPage("old");
  page.crop = {{1, 2, 3, 4}};  // not written: the version has no extension
  for (int doc_type : {lumen::kv::Vector_2D, lumen::kv::Vector_3D}) {
    cs::Document d = OneLayout({page});
    d.version = 0x0100000F;
    d.doc_type = doc_type;
    auto doc = Open(d);
    ASSERT_NE(doc->CurrentContentPage(), nullptr);
    EXPECT_EQ(doc->CurrentContentPage()->HasCropArea, 0);
    EXPECT_EQ(doc->CurrentContentPage()->HasModelBox, 0);
    EXPECT_EQ(doc->PageDepth, 1.0) << doc_type;
    EXPECT_EQ(doc->ContinueLoading(), 1);
  }
}

TEST_F(PageLoadingTest, ModelBoxGivesTheExtentsOfA3DPage) {
  cs::Page page;
  page.records = {cs::TriangleBlock("body"), cs::Data(22, Pattern(64))};
  page.model_box = {-1, -2, -3, 9, 8, 7};
  cs::Document d = OneLayout({page});
  d.doc_type = lumen::kv::Vector_3D;
  auto doc = Open(d);
  EXPECT_EQ(doc->PageWidth, 10);
  EXPECT_EQ(doc->PageHeight, 10);
  EXPECT_EQ(doc->PageDepth, 10);
  double box[6] = {};
  doc->GetMediaBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
  EXPECT_THAT(box, ElementsAre(-1, -2, -3, 9, 8, 7));
  // Every standard view shows the one model page; view 1 looks straight along z.
  EXPECT_EQ(doc->LoadPage(1), 1);
  EXPECT_THAT(doc->ViewMatrix, ElementsAre(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  EXPECT_EQ(doc->CurrentPage, 1);
  EXPECT_EQ(doc->CurrentContentPage(), doc->ContentPage(0, 0));
}

TEST_F(PageLoadingTest, FiveLargeRecordsLoadAsFourThenComplete) {
  cs::Page page = VectorPage("p", 100);
  for (int i = 0; i < 5; ++i) page.records.push_back(cs::Data(16, Pattern(5000, uint8_t(i))));
  auto doc = Open(OneLayout({page}));
  const CContentPage& loaded = *doc->CurrentContentPage();
  EXPECT_EQ(VectorAt(loaded, 0).Chunks().size(), 1u);  // LoadPage's first data record
  EXPECT_EQ(doc->ContinueLoading(), 0);
  EXPECT_EQ(VectorAt(loaded, 0).Chunks().size(), 5u);
  EXPECT_EQ(doc->IsPageLoaded(0), 0);
  EXPECT_EQ(doc->ContinueLoading(), 1);
  EXPECT_EQ(VectorAt(loaded, 0).Chunks().size(), 6u);
  EXPECT_EQ(VectorAt(loaded, 0).Chunks()[5], Pattern(5000, 4));
  EXPECT_EQ(doc->IsPageLoaded(0), 1);
}

TEST_F(PageLoadingTest, SlicesEndAtMarker772AndAfterMetafileData) {
  cs::Page page = VectorPage("p");
  for (int i = 0; i < 10; ++i) page.records.push_back(cs::Data(16, Pattern(4000)));  // small: never a slice
  page.records.push_back(cs::Marker(769));
  page.records.push_back(cs::Marker(772));
  page.records.push_back(cs::MetafileBlock(1, 5));
  page.records.push_back(cs::Data(19, MetafileBits()));
  page.records.push_back(cs::Marker(775));
  auto doc = Open(OneLayout({page}));
  EXPECT_EQ(doc->ContinueLoading(), 0);  // up to the marker 772
  EXPECT_EQ(VectorAt(*doc->CurrentContentPage(), 0).Chunks().size(), 11u);
  EXPECT_EQ(doc->ContinueLoading(), 0);  // the metafile data ends its slice
  const auto& metafile = static_cast<const CMetafileBlock&>(*doc->CurrentContentPage()->Blocks.at(1).second);
  EXPECT_EQ(metafile.ExtraValue, 5);
  EXPECT_TRUE(metafile.HasPicture());
  EXPECT_EQ(doc->ContinueLoading(), 1);
}

TEST_F(PageLoadingTest, DataRecordsReachTheLastBlockOfTheirTypeOnly) {
  cs::Page page;
  page.records = {
      cs::TextBlock(),
      cs::Data(18, Pattern(10)),
      cs::Data(16, Pattern(20)),  // vector data while the last block is a text block: dropped
      cs::VectorBlock({.type = 263, .name = "precise"}),
      cs::Data(23, Pattern(30), {.compress = true}),
      cs::Data(16, Pattern(40)),  // type 257 data for a 263 block: dropped
      cs::GridBlock({10, 20}, {5}),
      cs::Data(21, Pattern(50)),
      cs::RasterBlock({.width = 4, .height = 2, .bits_per_pixel = 24}),
      cs::RasterData(2, 0, Pattern(24)),
      cs::Data(22, Pattern(60)),  // triangle data without a triangle block: dropped
      cs::TriangleBlock("t"),
      cs::Data(22, Pattern(70)),
  };
  auto doc = Open(OneLayout({page}));
  EXPECT_EQ(doc->ContinueLoading(), 1);
  const CContentPage& p = *doc->CurrentContentPage();
  ASSERT_EQ(p.Blocks.size(), 5u);
  std::vector<int32_t> types;
  for (const auto& [type, block] : p.Blocks) types.push_back(type);
  EXPECT_THAT(types, ElementsAre(259, 263, 261, 258, 262));
  EXPECT_EQ(static_cast<const CTextBlock&>(*p.Blocks[0].second).Chunks().size(), 1u);
  ASSERT_EQ(VectorAt(p, 1).Chunks().size(), 1u);
  EXPECT_EQ(VectorAt(p, 1).Chunks()[0], Pattern(30));
  EXPECT_EQ(static_cast<const CGridBlock&>(*p.Blocks[2].second).ColumnCount, 2);
  EXPECT_EQ(static_cast<const CGridBlock&>(*p.Blocks[2].second).RowCount, 1);
  EXPECT_EQ(static_cast<const CRasterBlock&>(*p.Blocks[3].second).WrittenRows(), 2);
  ASSERT_EQ(static_cast<const CTriangleBlock&>(*p.Blocks[4].second).Chunks().size(), 1u);
  EXPECT_EQ(static_cast<const CTriangleBlock&>(*p.Blocks[4].second).Chunks()[0], Pattern(70));
}

TEST_F(PageLoadingTest, DataCompressedByAnotherProgramIsInflated) {
  const std::string python = lumen::testing::FindProgram("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  const std::vector<uint8_t> data = Pattern(3000, 9);
  std::string data_path = WriteFile(data), packed_path = folder_ / "packed.z";
  auto made = lumen::testing::RunCommand(
      {python, "-c", "import sys,zlib; open(sys.argv[2],'wb').write(zlib.compress(open(sys.argv[1],'rb').read(), 9))",
       data_path, packed_path});
  ASSERT_EQ(made.status, 0) << made.err;
  cs::Page page;
  page.records = {cs::VectorBlock({.name = "v"}), cs::Data(16, data, {.stored = lumen::testing::ReadBytes(packed_path)})};
  auto doc = Open(OneLayout({page}));
  ASSERT_EQ(VectorAt(*doc->CurrentContentPage(), 0).Chunks().size(), 1u);
  EXPECT_EQ(VectorAt(*doc->CurrentContentPage(), 0).Chunks()[0], data);
}

TEST_F(PageLoadingTest, FailedOrShortInflateDropsItsRecord) {
  std::vector<uint8_t> packed = cs::Compress(Pattern(1000));
  std::vector<uint8_t> damaged = packed;
  damaged[damaged.size() / 2] ^= 0x55;
  cs::Page page;
  page.records = {
      cs::VectorBlock({.name = "v"}),
      cs::Data(16, Pattern(1200), {.stored = packed}),   // inflates to 1000 of the 1200 bytes it claims
      cs::Data(16, Pattern(1000), {.stored = damaged}),  // damaged zlib data
      cs::Data(16, Pattern(800), {.stored = packed}),    // more than it claims
      cs::Data(16, Pattern(1000), {.stored = packed}),   // sound
  };
  auto doc = Open(OneLayout({page}));
  EXPECT_EQ(doc->ContinueLoading(), 1);
  const CVectorBlock& vector = VectorAt(*doc->CurrentContentPage(), 0);
  ASSERT_EQ(vector.Chunks().size(), 1u);
  EXPECT_EQ(vector.Chunks()[0], Pattern(1000));
}

TEST_F(PageLoadingTest, StreamEndingInsideAPageFailsThatPage) {
  cs::Page page = VectorPage("p");
  for (int i = 0; i < 8; ++i) page.records.push_back(cs::Data(16, Pattern(5000)));
  std::vector<uint8_t> bytes = cs::WriteContentStream(OneLayout({page})).bytes;
  bytes.resize(bytes.size() - 2600);  // inside the last data record
  int opened = 0;
  auto doc = OpenBytes(bytes, &opened);
  ASSERT_EQ(opened, 1);
  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->ContinueLoading(), 0);
  EXPECT_EQ(doc->ContinueLoading(), -1);
  EXPECT_EQ(doc->IsPageLoaded(0), -1);
  EXPECT_EQ(doc->CurrentContentPage()->IsLoaded(), 0);
  EXPECT_EQ(doc->ContinueLoading(), -1);  // and so it stays: pollers stop
  EXPECT_EQ(VectorAt(*doc->CurrentContentPage(), 0).Chunks().size(), 8u);  // what arrived is kept
  EXPECT_EQ(doc->LoadPageAndWait(0), -1);
}

TEST_F(PageLoadingTest, UnknownRecordCodeFailsThePage) {
  cs::Page page = VectorPage("p");
  page.records.push_back(cs::Marker(776));
  auto doc = Open(OneLayout({page}));
  EXPECT_EQ(doc->ContinueLoading(), -1);
  EXPECT_EQ(doc->IsPageLoaded(0), -1);
}

TEST_F(PageLoadingTest, FirstBlockWithTheWrongDataCodeFailsLoadPage) {
  cs::Page page;
  page.records = {cs::VectorBlock({.name = "v"}), cs::Data(18, Pattern(10))};
  int opened = 0;
  auto doc = OpenBytes(cs::WriteContentStream(OneLayout({page})).bytes, &opened);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(doc->SetActiveLayout(0), 0);
  ASSERT_NE(doc->ContentPage(0, 0), nullptr);  // the page stays, with its block, and is failed
  EXPECT_EQ(doc->ContentPage(0, 0)->Blocks.size(), 1u);
  EXPECT_EQ(doc->IsPageLoaded(0), -1);
  EXPECT_EQ(doc->ContinueLoading(), -1);

  // The metafile block's data code is not compared.
  cs::Page metafile;
  metafile.records = {cs::MetafileBlock(), cs::Data(16, MetafileBits())};
  auto other = Open(OneLayout({metafile}));
  EXPECT_EQ(other->ContinueLoading(), 1);
  EXPECT_TRUE(static_cast<const CMetafileBlock&>(*other->CurrentContentPage()->Blocks[0].second).HasPicture());
}

TEST_F(PageLoadingTest, SingleLayoutStreamClosesOnceEveryPageIsLoaded) {
  auto doc = Open(OneLayout({VectorPage("a"), VectorPage("b")}));
  EXPECT_EQ(doc->ContinueLoading(), 1);
  EXPECT_TRUE(doc->ByteStream.IsOpen());
  EXPECT_EQ(doc->LoadPageAndWait(1), 0);
  EXPECT_FALSE(doc->ByteStream.IsOpen());
  EXPECT_EQ(doc->LoadPage(0), 1);  // pages once loaded need no stream
  EXPECT_EQ(doc->PageName, "a");

  cs::Document two = OneLayout({VectorPage("a")});
  two.layouts.push_back({"second", {VectorPage("b")}});
  auto kept = Open(two);
  EXPECT_EQ(kept->ContinueLoading(), 1);
  EXPECT_TRUE(kept->ByteStream.IsOpen());
}

TEST_F(PageLoadingTest, SwitchingLayoutsRestoresZoomAndPage) {
  cs::Document d = OneLayout({VectorPage("a0"), VectorPage("a1")}, "Model");
  d.layouts.push_back({"Paper", {VectorPage("b0")}});
  auto doc = Open(d);
  EXPECT_EQ(doc->LayoutName, "Model");
  ASSERT_EQ(doc->LoadPage(1), 1);
  doc->Zoom = 2.5;
  doc->Rotation = 90;
  doc->OffsetX = 40;

  ASSERT_EQ(doc->SetActiveLayout(1), 1);
  EXPECT_EQ(doc->LayoutName, "Paper");
  EXPECT_EQ(doc->CurrentPage, 0);
  EXPECT_EQ(doc->Zoom, 1.0);
  EXPECT_EQ(doc->PageName, "b0");
  EXPECT_EQ(doc->LayoutPageCount, 1);
  doc->Zoom = 0.5;

  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->LayoutName, "Model");
  EXPECT_EQ(doc->CurrentPage, 1);
  EXPECT_EQ(doc->Zoom, 2.5);
  EXPECT_EQ(doc->Rotation, 90);
  EXPECT_EQ(doc->OffsetX, 40);
  EXPECT_EQ(doc->PageName, "a1");
  EXPECT_EQ(doc->LayoutPageCount, 2);
  ASSERT_EQ(doc->SetActiveLayout(1), 1);
  EXPECT_EQ(doc->Zoom, 0.5);
  EXPECT_EQ(doc->SetActiveLayout(2), 0);
}

TEST_F(PageLoadingTest, PageLeftIncompleteReadsOnFromWhereItStopped) {
  cs::Page a = VectorPage("a");
  for (int i = 0; i < 8; ++i) a.records.push_back(cs::Data(16, Pattern(5000, uint8_t(i))));
  cs::Page b = VectorPage("b");
  auto doc = Open(OneLayout({a, b}));
  EXPECT_EQ(doc->ContinueLoading(), 0);
  ASSERT_EQ(doc->LoadPage(1), 1);  // leaves page 0 with half its records
  EXPECT_EQ(doc->ContinueLoading(), 1);
  ASSERT_EQ(doc->LoadPage(0), 1);
  EXPECT_EQ(doc->LoadPageAndWait(0), 0);
  const CVectorBlock& vector = VectorAt(*doc->ContentPage(0, 0), 0);
  ASSERT_EQ(vector.Chunks().size(), 9u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(vector.Chunks()[size_t(i) + 1], Pattern(5000, uint8_t(i)));
  EXPECT_EQ(doc->ContentPage(0, 1)->Blocks.size(), 1u);
}

// Pages shown once and left: the oldest are let go beyond the document's bounds and read again,
// whole and as they were, when they are shown again.
class PageKeepingTest : public PageLoadingTest {
 protected:
  // Twelve pages "p0" to "p11", each a vector block with two data records of `size` bytes.
  std::unique_ptr<CDocumentFile> OpenTwelvePages(size_t size, cs::Document extra = {}) {
    std::vector<cs::Page> pages;
    for (int i = 0; i < 12; ++i) {
      cs::Page page = VectorPage("p" + std::to_string(i), size);
      page.layers = {{.number = 0, .state = 1, .name = "walls"}};
      page.records.push_back(cs::Data(16, Pattern(size, uint8_t(i + 10))));
      pages.push_back(std::move(page));
    }
    cs::Document d = OneLayout(pages);
    for (cs::Layout& layout : extra.layouts) d.layouts.push_back(layout);
    return Open(d);
  }
  static std::vector<int> Kept(const CDocumentFile& doc, int layout = 0) {
    std::vector<int> kept;
    for (int i = 0; i < doc.Layouts[size_t(layout)].PageCount; ++i)
      if (doc.ContentPage(layout, i)) kept.push_back(i);
    return kept;
  }
  static void ShowEveryPage(CDocumentFile& doc) {
    for (int i = 0; i < doc.LayoutPageCount; ++i) ASSERT_EQ(doc.LoadPageAndWait(i), 0) << i;
  }
};

TEST_F(PageKeepingTest, OnlyTheLatestPagesStayAndOthersAreReadAgainWhenShown) {
  auto doc = OpenTwelvePages(100);
  ShowEveryPage(*doc);
  EXPECT_THAT(Kept(*doc), ElementsAre(4, 5, 6, 7, 8, 9, 10, 11));
  // A page let go keeps its name.
  std::string name;
  doc->GetPageName(1, &name);
  EXPECT_EQ(name, "p1");
  EXPECT_EQ(doc->FindPage("P2"), 2);
  ASSERT_EQ(doc->LoadPageAndWait(1), 0);
  EXPECT_EQ(doc->PageName, "p1");
  const CVectorBlock& vector = VectorAt(*doc->CurrentContentPage(), 0);
  EXPECT_THAT(vector.Chunks(), ElementsAre(Pattern(100), Pattern(100, 11)));
  EXPECT_THAT(Kept(*doc), ElementsAre(1, 5, 6, 7, 8, 9, 10, 11));
  EXPECT_TRUE(doc->ByteStream.IsOpen());

  // By bytes: 2 x 6000 bytes a page and room for 30000 keep two pages besides the one shown.
  auto heavy = OpenTwelvePages(6000);
  heavy->KeptPageBytesLimit = 30000;
  ShowEveryPage(*heavy);
  EXPECT_THAT(Kept(*heavy), ElementsAre(9, 10, 11));
  // A shown page larger than the room alone stays.
  heavy->KeptPageBytesLimit = 1;
  ASSERT_EQ(heavy->LoadPageAndWait(0), 0);
  EXPECT_THAT(Kept(*heavy), ElementsAre(0));
  EXPECT_EQ(VectorAt(*heavy->CurrentContentPage(), 0).Chunks().back(), Pattern(6000, 10));
}

TEST_F(PageKeepingTest, ChangedPagesAndThePagesLayoutsShowStay) {
  cs::Document paper = OneLayout({VectorPage("paper")}, "Paper");
  auto doc = OpenTwelvePages(100, paper);
  ASSERT_EQ(doc->LoadPageAndWait(1), 0);
  ASSERT_EQ(doc->SetLayerState(0, 0), 1);
  ASSERT_EQ(doc->LoadPageAndWait(2), 0);
  ASSERT_EQ(doc->SetBlockVisible(0, 0), 1);
  ASSERT_EQ(doc->LoadPageAndWait(3), 0);
  ASSERT_EQ(doc->SetPenAt(0, 0, 0, 0), 0);  // no pen of that number: nothing changes
  ASSERT_EQ(doc->LoadPageAndWait(4), 0);
  ShowEveryPage(*doc);
  EXPECT_THAT(Kept(*doc), ElementsAre(1, 2, 6, 7, 8, 9, 10, 11));
  ASSERT_EQ(doc->LoadPage(1), 1);
  int on = 1;
  ASSERT_EQ(doc->GetLayerState(0, &on), 1);
  EXPECT_EQ(on, 0);
  // Put back as read, a page may go again.
  doc->RestoreLayers();
  doc->KeptPagesLimit = 2;
  ASSERT_EQ(doc->LoadPageAndWait(3), 0);
  EXPECT_THAT(Kept(*doc), ElementsAre(2, 3));

  // Layout 0 shows page 7 while layout 1 is paged; coming back finds it as it was left.
  ASSERT_EQ(doc->LoadPage(7), 1);
  ASSERT_EQ(doc->SetActiveLayout(1), 1);
  ASSERT_EQ(doc->LoadPageAndWait(0), 0);
  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->CurrentPage, 7);
  EXPECT_EQ(doc->PageName, "p7");
}

TEST_F(PageLoadingTest, RasterFirstBlockTakesItsRows) {
  cs::Page page;
  page.records = {cs::RasterBlock({.width = 3, .height = 2, .bits_per_pixel = 8, .colors = {{{1, 2, 3}}}}),
                  cs::RasterData(2, 1, Pattern(8), true)};
  auto doc = Open(OneLayout({page}));
  EXPECT_EQ(doc->ContinueLoading(), 1);
  const auto& raster = static_cast<const CRasterBlock&>(*doc->CurrentContentPage()->Blocks[0].second);
  EXPECT_EQ(raster.WrittenRows(), 2);
  ASSERT_NE(raster.Header(), nullptr);
  EXPECT_EQ(raster.Header()->bmiColors[0].rgbBlue, 3);
  EXPECT_EQ(std::vector<uint8_t>(raster.Pixels(), raster.Pixels() + 8), Pattern(8));
}

}  // namespace
}  // namespace content_test
