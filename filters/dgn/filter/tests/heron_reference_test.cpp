// Reference attachments as Heron draws them: the search beside the master file and in the reference
// folders, the host's say through XrefPath, and names read from the drawing that lead elsewhere,
// which open only with the host's approval. Files written with the toolkit's fixture writer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dgn_reference_fixture.h"
#include "dgn_reference_search.h"
#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_child_walk.h"
#include "kernel/files.h"
#include "kv_filter_microstation_v8.h"
#include "net/testing/loopback_server.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using dgn::testing::AttachmentRecord;
using dgn::testing::Line2DRecord;
using dgn::testing::RasterReferenceRecord;
using dgn::testing::WriteDesign;

using testing::XrefSink;

// The drawing scale of a load: the main block's far end of the line (100, 50) over 100.
double OriginalScale(IDispatch* node) {
  double scale = 0;
  kv::ForEachChild(node, [&](IKvChildren*, LONG, const VARIANT& index, LONG type, IDispatch* child) {
    ComPtr<IKvBlockData> data;
    if (type == kv::kChild2DBlock && index.vt == VT_I4 && index.lVal == 10000 &&
        SUCCEEDED(child->QueryInterface(IID_IKvBlockData, data.put_void())) && data->Get2D()->points.size() >= 4)
      scale = data->Get2D()->points[2] / 100;
    return true;
  });
  return scale;
}

struct ReferenceBlock {
  LONG index;
  std::string source;
  size_t records;
};

class HeronReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_HERON_PATH});
    master_ = dir_ / "master";
    std::filesystem::create_directories(master_);
    std::filesystem::create_directories(dir_ / "outside");
    WriteDesign(master_ + "/ref.dgn", {Line2DRecord(0, 0, 10, 10, 200), Line2DRecord(0, 10, 10, 0, 201)}, {});
    WriteDesign(dir_ / "outside/secret.dgn", {Line2DRecord(0, 0, 5, 5, 200)}, {});
  }
  void TearDown() override {
    if (document_) document_->Close();
  }
  // Loads the master holding attachments of `names`, with the sink advised when given; the
  // reference blocks of its node.
  std::vector<ReferenceBlock> Load(const std::vector<std::string>& names, XrefSink* sink = nullptr,
                                   const std::string& folders = "") {
    std::vector<dgn::testing::Bytes> controls;
    uint64_t id = 300;
    for (const std::string& name : names) controls.push_back(AttachmentRecord({.file_name = name, .id = id++}));
    WriteDesign(master_ + "/master.dgn", {Line2DRecord(0, 0, 100, 50, 100)}, controls);
    EXPECT_EQ(testing::OpenWithFilter("Heron.KvFilterMicrostationV8", master_ + "/master.dgn", &document_, &filter_), S_OK);
    if (!folders.empty()) {
      ComPtr<IKvFilterSetup> setup;
      filter_->QueryInterface(IKvFilterSetup::kIid, setup.put_void());
      ComPtr<IKvAttributes> set;
      CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &set);
      set->PutAttribute(Bstr("ReferenceFolders").get(), Variant(folders), 0);
      setup->PutSettings(set.get());
    }
    ComPtr<IDispatch> node;
    {
      std::optional<testing::AdvisedSink> advised;
      if (sink) advised.emplace(filter_.get(), sink);
      EXPECT_EQ(testing::GetFilterNode(filter_.get(), Variant(), true, &node), S_OK);
    }
    std::vector<ReferenceBlock> blocks;
    if (!node) return blocks;
    kv::ForEachChild(node.get(), [&](IKvChildren*, LONG, const VARIANT& index, LONG type, IDispatch* child) {
      ComPtr<IKvBlockData> data;
      if (type == kv::kChild2DBlock && index.vt == VT_I4 && index.lVal >= 1000 && index.lVal < 10000 &&
          SUCCEEDED(child->QueryInterface(IID_IKvBlockData, data.put_void()))) {
        Variant source = testing::NodeAttribute(child, kv::kBlockSource);
        blocks.push_back({index.lVal, source.vt == VT_BSTR ? Utf8FromBstr(source.bstrVal) : "?",
                          data->Get2D()->records.size()});
      }
      return true;
    });
    return blocks;
  }

  lumen::testing::TempDir dir_;
  std::string master_;
  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
};

TEST(DgnReferenceSearch, CandidatesComeInTheirOrderAndOnlyAllowedFoldersAreConfined) {
  const auto candidates = ReferenceCandidates("old/ref.dgn", "/m", "/last/", "/abs/folder;./sub");
  std::vector<std::string> paths;
  for (const auto& c : candidates) paths.push_back(c.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"old/ref.dgn", "/m/old/ref.dgn", "/m/ref.dgn", "/last/old/ref.dgn",
                                             "/abs/folder/ref.dgn", "/m/./sub/ref.dgn"}));
  EXPECT_EQ(FileTitle("C:\\refs\\a.dgn"), "a.dgn");
  EXPECT_EQ(JoinPath("http://host/x", "a.dgn"), "http://host/x/a.dgn");
  const struct {
    const char* path;
    bool confined;
  } cases[] = {
      {"/m/ref.dgn", true},         {"/m/deeper/ref.dgn", true},   {"/m/../etc/passwd", false},
      {"/etc/passwd", false},       {"/abs/folder/a.dgn", true},   {"/m/sub/a.dgn", true},
      {"/mm/a.dgn", false},         {"http://host/m/a.dgn", false}, {"\\\\server\\share\\a.dgn", false},
      {"C:\\refs\\a.dgn", false},   {"/m", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsConfinedPath(c.path, "/m", "/abs/folder;./sub"), c.confined) << c.path;
}

TEST_F(HeronReferenceTest, ABareNameBesideTheMasterAndAForeignFolderAreFoundThere) {
  const auto blocks = Load({"ref.dgn", "/drawings/elsewhere/ref.dgn"});
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].index, 1000);
  EXPECT_EQ(blocks[0].source, master_ + "/ref.dgn");
  EXPECT_EQ(blocks[0].records, 2u);
  EXPECT_EQ(blocks[1].index, 1001);
  EXPECT_EQ(blocks[1].source, master_ + "/ref.dgn");
}

TEST_F(HeronReferenceTest, TheHostSkipsOrRenamesAReference) {
  XrefSink skip;
  skip.answer = 2;
  EXPECT_TRUE(Load({"ref.dgn"}, &skip).empty());
  EXPECT_EQ(skip.offered, (std::vector<std::string>{master_ + "/ref.dgn"}));
  XrefSink rename;
  rename.answer = 4;
  rename.replacement = "/somewhere/else.dgn";
  const auto blocks = Load({"ref.dgn"}, &rename);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].source, "/somewhere/else.dgn");
}

TEST_F(HeronReferenceTest, NamesLeadingOutOfTheAllowedFoldersOpenOnlyWithTheHostsApproval) {
  const std::string outside = std::filesystem::canonical(dir_ / "outside/secret.dgn");
  for (const std::string& name : {std::string("../outside/secret.dgn"), outside}) {
    SCOPED_TRACE(name);
    auto blocks = Load({name});
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].source, name) << "not found by the search";
    EXPECT_EQ(blocks[0].records, 0u) << "not opened";
    XrefSink keep;  // action 3: the filter's own path, still not opened
    blocks = Load({name}, &keep);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].records, 0u);
    XrefSink approve;
    approve.answer = 4;
    approve.replacement = outside;
    blocks = Load({name}, &approve);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].source, outside);
    EXPECT_EQ(blocks[0].records, 1u) << "opened once approved";
  }
  // A reference folder makes the folder one the drawing may read from.
  const auto blocks = Load({"secret.dgn"}, nullptr, std::string(dir_ / "outside"));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].source, std::string(dir_ / "outside") + "/secret.dgn");
}

TEST_F(HeronReferenceTest, FilesAttachingEachOtherOrThemselvesEnd) {
  WriteDesign(master_ + "/a.dgn", {Line2DRecord(0, 0, 1, 1, 200)}, {AttachmentRecord({.file_name = "b.dgn"})});
  WriteDesign(master_ + "/b.dgn", {Line2DRecord(0, 0, 2, 2, 200)}, {AttachmentRecord({.file_name = "a.dgn"})});
  const auto blocks = Load({"a.dgn", "master.dgn"});
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_GE(blocks[0].records, 1u);
}

// A reference at an internet address is read from a local "kva" copy in the temporary folder, which
// the load removes at its end; an address comes from the user's reference folders or from the host's
// answer, never from the drawing alone.
TEST_F(HeronReferenceTest, UrlReferencesAreCopiedLocallyOnlyWithTheUsersOrHostsSay) {
  lumen::testing::LoopbackServer server;
  const std::string served = dir_ / "served.dgn";
  WriteDesign(served, {Line2DRecord(0, 0, 3, 3, 200)}, {});
  ASSERT_TRUE(server.Start("{\"routes\": [{\"method\": \"GET\", \"path\": \"/refs/far.dgn\", \"body_file\": \"" + served +
                           "\"}, {\"path\": \"*\", \"status\": 404, \"body\": \"no\"}]}"))
      << server.error();
  auto requests = [&] {
    size_t n = 0;
    for (const auto& r : server.Requests()) n += r.path == "/refs/far.dgn";
    return n;
  };
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  auto is_copy = [&](const std::string& path) {
    return path.rfind(std::string(folder) + "kva", 0) == 0 && !std::filesystem::exists(path);
  };

  // Found in a reference folder that is an address: copied, recorded, removed after the load.
  auto blocks = Load({"far.dgn"}, nullptr, server.Url("/refs"));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(is_copy(blocks[0].source)) << blocks[0].source;
  EXPECT_EQ(requests(), 1u);

  // An address named by the drawing is not fetched without the host.
  const std::string url = server.Url("/refs/far.dgn");
  document_->Close();
  blocks = Load({url});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].source, url);
  EXPECT_EQ(requests(), 1u);

  // The host's answer (action 4 with the address) fetches it.
  document_->Close();
  XrefSink approve;
  approve.answer = 4;
  approve.replacement = url;
  blocks = Load({"far.dgn"}, &approve);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(is_copy(blocks[0].source)) << blocks[0].source;
  EXPECT_EQ(requests(), 2u);
}

// A raster reference's image opens as a nested document through the registered filters (the test
// filter's pictures here); its node is attached to the drawing's node from child 0 on and placed on
// the reference's rectangle, turned by the picture's rotation. A picture without crop values, and a
// reference naming the drawing itself, are not placed.
TEST_F(HeronReferenceTest, RasterReferencesArePlacedOnTheirRectangles) {
  testing::RegisterServers({LUMEN_TEXT_FILTER_PATH});
  lumen::testing::WriteText(master_ + "/flat.ltx", "LUMENTEXT\n@picture 200 100 0 ff0000\n");
  lumen::testing::WriteText(master_ + "/turned.ltx", "LUMENTEXT\n@picture 100 50 90 00ff00\n");
  lumen::testing::WriteText(master_ + "/bare.ltx", "LUMENTEXT\n@picture 100 50\n");
  const struct {
    const char* name;
    bool placed;
    double scale_width;  // the crop extent the rectangle's width is fitted to
  } cases[] = {{"flat.ltx", true, 200}, {"turned.ltx", true, 50}, {"bare.ltx", false, 0}, {"master.dgn", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDesign(master_ + "/master.dgn", {Line2DRecord(0, 0, 100, 50, 100)},
                {RasterReferenceRecord(c.name, 10, 20, 60, 30)});
    if (document_) document_->Close();
    ASSERT_EQ(testing::OpenWithFilter("Heron.KvFilterMicrostationV8", master_ + "/master.dgn", &document_, &filter_), S_OK);
    ComPtr<IDispatch> node;
    ASSERT_EQ(testing::GetFilterNode(filter_.get(), Variant(), true, &node), S_OK);
    ComPtr<IKvNode> drawing;
    ASSERT_EQ(node->QueryInterface(IKvNode::kIid, drawing.put_void()), S_OK);
    ComPtr<IDispatch> picture;
    Variant descriptor;
    drawing->GetChild(Variant(int32_t{0}), &descriptor, nullptr, picture.put());
    EXPECT_EQ(picture != nullptr, c.placed);
    if (!c.placed) continue;
    ASSERT_EQ(descriptor.vt, VT_DISPATCH);
    ComPtr<IKvBlockPlacement> placement;
    ASSERT_EQ(descriptor.pdispVal->QueryInterface(IKvBlockPlacement::kIid, placement.put_void()), S_OK);
    // The drawing scale from the main block's line end (100, 50).
    const double s = OriginalScale(node.get());
    LONG mode = -1;
    double left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(placement->GetClip(&mode, &left, &top, &right, &bottom), S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_DOUBLE_EQ(left, std::trunc(10 * s));
    EXPECT_DOUBLE_EQ(top, std::trunc(20 * s));  // the clip's top is the rectangle's bottom
    EXPECT_DOUBLE_EQ(right, std::trunc(70 * s));
    EXPECT_DOUBLE_EQ(bottom, std::trunc(50 * s));
    double m[16] = {};
    ASSERT_EQ(placement->GetMatrix(m), S_OK);
    const double sx = (std::trunc(70 * s) - std::trunc(10 * s) + 1) / c.scale_width;
    // The length a unit of the picture's x takes on the drawing.
    EXPECT_NEAR(std::hypot(m[0], m[4]), sx, 1e-9 * sx);
    ComPtr<IDispatch> raster;
    ComPtr<IKvNode> pictureNode;
    ASSERT_EQ(picture->QueryInterface(IKvNode::kIid, pictureNode.put_void()), S_OK);
    ASSERT_EQ(pictureNode->GetChild(Variant(int32_t{0}), nullptr, nullptr, raster.put()), S_OK);
    EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(raster.get(), kv::kBlockSource).bstrVal), master_ + "/" + c.name);
    EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(raster.get(), kv::kBlockName).bstrVal), c.name);
  }
}

TEST_F(HeronReferenceTest, KvdumpListsTwoReferenceBlocksAndLumenrenderDrawsThem) {
  WriteDesign(master_ + "/square.dgn",
              {Line2DRecord(0, 0, 40, 0, 200), Line2DRecord(40, 0, 40, 40, 201), Line2DRecord(40, 40, 0, 40, 202),
               Line2DRecord(0, 40, 0, 0, 203)},
              {});
  WriteDesign(master_ + "/two.dgn", {Line2DRecord(0, 0, 100, 50, 100)},
              {AttachmentRecord({.file_name = "ref.dgn", .id = 300}),
               AttachmentRecord({.file_name = "square.dgn", .master_origin = {50, 5, 0}, .id = 301})});
  const auto dump = lumen::testing::RunCommand({LUMEN_KVDUMP_PATH, master_ + "/two.dgn"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  for (const std::string& line : std::vector<std::string>{"[1000] 2D block", "BlockSource = \"" + master_ + "/ref.dgn\"", "[1001] 2D block",
                                  "BlockSource = \"" + master_ + "/square.dgn\""})
    EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
  for (const char* modules : {LUMEN_MODULE_PATH, LUMEN_ENGINE_MODULES})
    ASSERT_EQ(lumen::testing::RegisterModules(LUMEN_REGSVR_PATH, modules).status, 0) << modules;
  const std::string pictures = lumen::testing::PictureFolder("heron_references");
  const auto render = lumen::testing::RunCommand({LUMEN_RENDER_PATH, "--out", pictures, master_ + "/two.dgn"});
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_FALSE(std::filesystem::is_empty(pictures));
}

// The corpus sheet shows models of its own file through clipped references: a clip boundary cuts what
// the reference draws and is no shape of its own. Drawn as one, it covered most of the page in black.
TEST_F(HeronReferenceTest, AReferencesClipCutsItsDrawingAndFillsNothing) {
  for (const char* modules : {LUMEN_MODULE_PATH, LUMEN_ENGINE_MODULES})
    ASSERT_EQ(lumen::testing::RegisterModules(LUMEN_REGSVR_PATH, modules).status, 0) << modules;
  const std::string pictures = lumen::testing::PictureFolder("heron_reference_clip");
  const std::string file = lumen::testing::CorpusDir() + "/dgn/bsi_AnnotationAttachment_Section_Plan_Elevation.dgn";
  const auto render = lumen::testing::RunCommand({LUMEN_RENDER_PATH, "--out", pictures, "--size", "600x800", file});
  ASSERT_EQ(render.status, 0) << render.err;
  const auto dark = lumen::testing::RunCommand(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom PIL import Image\nh = Image.open(sys.argv[1]).convert('L').histogram()\n"
       "print(sum(h[:100]) / sum(h))",
       pictures + "/bsi_AnnotationAttachment_Section_Plan_Elevation-1.png"});
  ASSERT_EQ(dark.status, 0) << dark.err;
  // The lines of the drawing take about 1% of the page.
  EXPECT_LT(std::stod(dark.out), 0.05);
}

}  // namespace
}  // namespace lumen
