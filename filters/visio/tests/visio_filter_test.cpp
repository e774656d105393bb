// The Visio filter's format test, page loads, metafile blocks and summary properties, driven as the
// engine drives it, with the drawing viewer registered (or, for one case, missing).
#include "kernel/unicode.h"
#include "storage/property_storage.h"
#include "storage/storage.h"
#include "ui/modal.h"
#include "visio_fixture.h"

namespace lumen::visio::testing {
namespace {

class VisioFilter : public VisioFilterTest {
 protected:
  void SetUp() override {
    lumen::testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_DUNLIN_PATH, LUMEN_VISIO_VIEWER_PATH});
  }

  std::string WriteDrawing(const std::string& name, const std::string& xml) {
    const std::string path = dir_ / name;
    lumen::testing::WriteText(path, xml);
    return path;
  }

  // A compound file with a "VisioDocument" stream of junk and, when `title` is given, a summary
  // information set holding only that title.
  std::string WriteCompoundFile(const std::string& name, const char* title, const char* stream = "VisioDocument") {
    const std::string path = dir_ / name;
    const std::u16string wide = Utf8ToUtf16(path);
    ComPtr<IStorage> root;
    EXPECT_EQ(StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.put()), S_OK);
    ComPtr<IStream> drawing;
    const std::u16string streamName = Utf8ToUtf16(stream);
    EXPECT_EQ(root->CreateStream(streamName.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, drawing.put()),
              S_OK);
    drawing->Write("not a drawing", 13, nullptr);
    drawing = nullptr;
    if (title) {
      ComPtr<IPropertySetStorage> sets;
      EXPECT_EQ(root->QueryInterface(IPropertySetStorage::kIid, sets.put_void()), S_OK);
      ComPtr<IPropertyStorage> summary;
      EXPECT_EQ(sets->Create(FMTID_SummaryInformation, nullptr, PROPSETFLAG_ANSI,
                             STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, summary.put()),
                S_OK);
      PROPSPEC spec{PRSPEC_PROPID, {PIDSI_TITLE}};
      PROPVARIANT value{};
      value.vt = VT_LPSTR;
      value.pszVal = const_cast<LPSTR>(title);
      EXPECT_EQ(summary->WriteMultiple(1, &spec, &value, PID_FIRST_USABLE), S_OK);
      summary->Commit(0);
    }
    root->Commit(0);
    return path;
  }
};

TEST_F(VisioFilter, RecognisesBinaryAndXmlDrawingsOnly) {
  struct Case {
    const char* what;
    std::string path;
    HRESULT result;
  };
  const std::string padding = "<!--" + std::string(200, '-') + "-->\n";
  const Case cases[] = {
      {"XML drawing", WriteDrawing("a.vdx", XmlDrawing({{8.5, 11}})), S_OK},
      {"XML drawing whose root is named past byte 199", WriteDrawing("b.vdx", XmlDrawing({{8.5, 11}}, padding)), E_FAIL},
      {"compound file with a VisioDocument stream", WriteCompoundFile("c.vsd", nullptr), S_OK},
      {"compound file without one", WriteCompoundFile("d.vsd", nullptr, "WordDocument"), E_FAIL},
      {"zipped drawing", lumen::testing::CorpusDir() + "/visio/lv_color-boxes.vsdx", E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Open(c.path), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(Attribute(document_.get(), "DocType").lVal, 0);
      EXPECT_EQ(Attribute(document_.get(), "Format").Utf8(), "Visio Drawing");
      ASSERT_TRUE(Contents());
      EXPECT_EQ(Attribute(Contents().get(), "TotalNodes").vt, VT_EMPTY);
    } else {
      EXPECT_EQ(Attribute(document_.get(), "Format").vt, VT_EMPTY);
      EXPECT_FALSE(Contents());
    }
  }
  EXPECT_EQ(filter_->OpenDocument(nullptr, document_.get(), nullptr), E_POINTER);
}

TEST_F(VisioFilter, LoadsEachPageIntoAMetafileOfItsArea) {
  ASSERT_EQ(Open(WriteDrawing("four.vdx", XmlDrawing({{8.5, 11}, {11, 8.5}, {8.5, 11}, {8.5, 11}}))), S_OK);
  ComPtr<IDispatch> first;
  ASSERT_EQ(GetNode(Variant(), true, &first), S_OK);
  LONG flags = -1;
  EXPECT_EQ(Attribute(Contents().get(), "TotalNodes", &flags).lVal, 4);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(Attribute(first.get(), "Default", &flags).boolVal, VARIANT_TRUE);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(Attribute(first.get(), "NodeID").lVal, 1);
  EXPECT_EQ(Attribute(first.get(), "Loaded", &flags).boolVal, VARIANT_TRUE);
  EXPECT_EQ(flags, 2);
  // The page is its paper at the lines per inch it is fitted at: 8.5 x 11 inches into 1500 x 2200 fit
  // by the width, 1500 / 8.5 lines an inch, 11 inches down.
  constexpr double kFitted = 1500.0 / 8.5;
  EXPECT_DOUBLE_EQ(Attribute(first.get(), "LpiX").dblVal, kFitted);
  EXPECT_DOUBLE_EQ(Attribute(first.get(), "LpiY").dblVal, kFitted);
  EXPECT_DOUBLE_EQ(Attribute(first.get(), "MediaMaxX").dblVal, 1500.0);
  EXPECT_DOUBLE_EQ(Attribute(first.get(), "MediaMaxY").dblVal, 11 * kFitted);
  const kv::ContentMetafile* metafile = Metafile(first.get());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(metafile->format, 8);
  EXPECT_EQ(metafile->flags, 1);
  // The page is drawn on its own paper, whole pixels up: 1500 x 1942.
  EXPECT_EQ(metafile->bounds.right, 1500);
  EXPECT_EQ(metafile->bounds.bottom, 1942);
  EXPECT_EQ(MetafileTexts(*metafile), std::vector<std::string>{"Box"});

  // The box of 2 x 1 inches whose centre is 2 inches from the left and 2 from the bottom of an 8.5 x
  // 11 inch page fitted into 1500 x 2200 pixels (1500 / 8.5 pixels an inch).
  HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(metafile->bytes.size()), metafile->bytes.data());
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(handle, sizeof header, &header);
  DeleteEnhMetaFile(handle);
  EXPECT_EQ(header.rclBounds.left, 0);
  EXPECT_EQ(header.rclBounds.right, 1499);

  // A landscape page is fitted into 2200 x 1500 by its height.
  ComPtr<IDispatch> second;
  ASSERT_EQ(GetNode(Variant(int32_t{2}), true, &second), S_OK);
  EXPECT_DOUBLE_EQ(Attribute(second.get(), "LpiX").dblVal, kFitted);
  EXPECT_DOUBLE_EQ(Attribute(second.get(), "MediaMaxX").dblVal, 11 * kFitted);
  EXPECT_DOUBLE_EQ(Attribute(second.get(), "MediaMaxY").dblVal, 1500.0);
  EXPECT_EQ(Metafile(second.get())->bounds.right, 1942);
  EXPECT_EQ(Attribute(second.get(), "Default").vt, VT_EMPTY);

  // Not loaded when not asked to; a loaded page returns at once with its one block; no fifth page.
  ComPtr<IDispatch> fourth;
  ASSERT_EQ(GetNode(Variant(int32_t{4}), false, &fourth), S_OK);
  EXPECT_EQ(Attribute(fourth.get(), "Loaded").vt, VT_EMPTY);
  EXPECT_EQ(Metafile(fourth.get()), nullptr);
  ASSERT_EQ(GetNode(Variant(int16_t{1}), true, &first), S_OK);
  LONG blocks = 0;
  ComPtr<IKvChildren> children;
  first->QueryInterface(IKvChildren::kIid, children.put_void());
  children->ChildCount(&blocks);
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(GetNode(Variant(int32_t{5}), true), E_FAIL);
  EXPECT_EQ(GetNode(Variant(2.0), true), E_FAIL);
}

TEST_F(VisioFilter, PageAskedFirstOpensTheViewerToo) {
  ASSERT_EQ(Open(WriteDrawing("two.vdx", XmlDrawing({{8.5, 11}, {8.5, 11}}))), S_OK);
  ComPtr<IDispatch> second;
  ASSERT_EQ(GetNode(Variant(int32_t{2}), true, &second), S_OK);
  EXPECT_EQ(Attribute(Contents().get(), "TotalNodes").lVal, 2);
  EXPECT_EQ(Attribute(second.get(), "Loaded").boolVal, VARIANT_TRUE);
  EXPECT_TRUE(MetafileTexts(*Metafile(second.get())).empty());
}

TEST_F(VisioFilter, SummaryHoldsWhatTheCompoundFileHas) {
  ASSERT_EQ(Open(WriteCompoundFile("titled.vsd", "Floor plan")), S_OK);
  // The drawing itself cannot be read, so no page is drawn; the summary is read all the same.
  EXPECT_EQ(GetNode(Variant(), true), E_FAIL);
  Variant summary = Attribute(document_.get(), "SummaryInformation");
  ASSERT_EQ(summary.vt, VT_DISPATCH);
  ComPtr<IKvAttributes> set;
  summary.pdispVal->QueryInterface(IKvAttributes::kIid, set.put_void());
  LONG count = 0;
  set->Count(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Attribute(set.get(), "Title").Utf8(), "Floor plan");

  ASSERT_EQ(Open(WriteCompoundFile("plain.vsd", nullptr)), S_OK);
  GetNode(Variant(), true);
  EXPECT_EQ(Attribute(document_.get(), "SummaryInformation").vt, VT_EMPTY);
}

TEST(VisioFilterWithoutViewer, SaysTheViewerIsMissing) {
  lumen::testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_DUNLIN_PATH});
  std::vector<ui::ModalRequest> shown;
  ui::SetModalHook([&](const ui::ModalRequest& request) {
    shown.push_back(request);
    return ui::ModalAnswer{.answered = true, .result = IDOK};
  });
  struct Fixture : VisioFilterTest {
    void TestBody() override {}
  } fixture;
  lumen::testing::TempDir dir;
  const std::string path = dir / "a.vdx";
  lumen::testing::WriteText(path, XmlDrawing({{8.5, 11}}));
  ASSERT_EQ(fixture.Open(path), S_OK);
  ComPtr<IDispatch> node;
  EXPECT_EQ(fixture.GetNode(Variant(), true, &node), E_FAIL);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "The Visio Viewer is not installed on this system!");
  EXPECT_EQ(shown[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_NE(VisioFilterTest::Attribute(node.get(), "Loaded").boolVal, VARIANT_TRUE);
  fixture.TearDown();
  ui::SetModalHook(nullptr);
}

}  // namespace
}  // namespace lumen::visio::testing
