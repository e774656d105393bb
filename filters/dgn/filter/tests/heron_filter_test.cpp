// Heron as the engine drives it (the engine module and Heron registered in the test's registry), over
// V8 files written from the storage layout with the toolkit's fixture writer and over the corpus.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dgn_corpus_files.h"
#include "dgn_graphic_records.h"
#include "dgn_rsc_fixture.h"
#include "dgn_toolkit.h"
#include "dgn_v8_fixture.h"
#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "interfaces/kv_child_walk.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using dgn::testing::Bytes;

Bytes Line2D(uint32_t level, uint64_t id, double x0, double y0, double x1, double y1, int32_t color = 0) {
  Bytes body = dgn::testing::DisplayHeader(0, 0, 0, color);
  dgn::testing::PutDoubles(body, {x0, y0, x1, y1});
  return dgn::testing::Record({.type = 3, .flags = 0x1000, .level = level, .id = id, .body = body});
}

// A text in font `font` (0: the built-in stroke font), left-bottom justified at (x, y), `height`
// high, in colour `color`; 2D, or 3D (unrotated) at z = 0.
Bytes TextRecord(bool three_d, const std::string& text, double x, double y, double height, int32_t color, uint64_t id,
                 uint32_t font = 0) {
  Bytes body = dgn::testing::DisplayHeader(three_d ? 0x0800 : 0, 0, 0, color);
  dgn::testing::PutLe(body, font, 4);
  dgn::testing::PutLe(body, 0, 2);
  dgn::testing::PutLe(body, text.size(), 2);
  dgn::testing::PutDoubles(body, {1000, 1000, height * text.size(), height});
  if (three_d) dgn::testing::PutDoubles(body, {1, 0, 0, 0, x, y, 0});
  else dgn::testing::PutDoubles(body, {0, x, y});
  dgn::testing::PutLe(body, 0, 2);
  body.insert(body.end(), text.begin(), text.end());
  if (body.size() & 1) body.push_back(0);
  return dgn::testing::Record({.type = 17, .flags = 0x1000, .level = 1, .id = id, .body = body});
}

// One model at storage `storage` named `name` whose one element stream holds `records`, announced as
// `count` records.
void WriteOneModel(const std::string& path, const char* storage, const char* name, const std::vector<Bytes>& records,
                   uint32_t count) {
  dgn::testing::V8FixtureWriter writer(path);
  writer.Stream("Dgn~H", dgn::testing::HeaderStream(1596, false, 500));
  writer.Enter("Dgn-Md");
  writer.Enter(storage);
  writer.Stream("Dgn~Mh", dgn::testing::ModelStream(name, 100));
  writer.Enter("Dgn^G");
  writer.Stream("$1", dgn::testing::ElementStream(records, count, count));
  writer.Leave();
  writer.Leave();
  writer.Leave();
}

// Three models, "Main" (lines on levels 0, 3 and 7 over 100 x 50), "Second" (one line on level 5
// over 20000 x 30000) and "Third" (one line on level 2).
void WriteThreeModels(const std::string& path) {
  dgn::testing::V8FixtureWriter writer(path);
  writer.Stream("Dgn~H", dgn::testing::HeaderStream(1596, false, 500));
  writer.Enter("Dgn-Md");
  const std::vector<std::pair<const char*, std::vector<Bytes>>> models = {
      {"Main", {Line2D(0, 200, 0, 0, 100, 0), Line2D(3, 201, 0, 0, 0, 50), Line2D(7, 202, 100, 50, 50, 25)}},
      {"Second", {Line2D(5, 300, 0, 0, 20000, 30000)}},
      {"Third", {Line2D(2, 400, 1, 1, 2, 2)}},
  };
  for (size_t i = 0; i < models.size(); ++i) {
    const std::string storage = "#00000" + std::to_string(i);
    writer.Enter(storage.c_str());
    writer.Stream("Dgn~Mh", dgn::testing::ModelStream(models[i].first, 100 + i));
    writer.Enter("Dgn^G");
    const auto& lines = models[i].second;
    writer.Stream("$1", dgn::testing::ElementStream(lines, lines.size(), lines.size()));
    writer.Leave();
    writer.Leave();
  }
  writer.Leave();
}

std::vector<const kv::Content2D*> Blocks2D(IDispatch* node) {
  std::vector<const kv::Content2D*> blocks;
  kv::ForEachChild(node, [&](IKvChildren*, LONG, const VARIANT&, LONG type, IDispatch* child) {
    ComPtr<IKvBlockData> data;
    if (type == kv::kChild2DBlock && SUCCEEDED(child->QueryInterface(IID_IKvBlockData, data.put_void())))
      blocks.push_back(data->Get2D());
    return true;
  });
  return blocks;
}

// The layers of a node as "number name" lines.
std::vector<std::string> Layers(IDispatch* node) {
  std::vector<std::string> out;
  Variant value = testing::NodeAttribute(node, kv::kLayers);
  ComPtr<IKvLayers> layers;
  if (value.vt != VT_DISPATCH || !value.pdispVal ||
      FAILED(value.pdispVal->QueryInterface(IKvLayers::kIid, layers.put_void())))
    return out;
  LONG count = 0;
  layers->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    LONG number = 0, visible = 0;
    COLORREF color = 0;
    Bstr name;
    layers->GetLayer(i, &number, name.put(), &color, &visible);
    out.push_back(std::to_string(number) + " " + Utf8FromBstr(name.get()));
  }
  return out;
}

class HeronFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_HERON_PATH}); }
  void TearDown() override {
    if (document_) document_->Close();
  }
  HRESULT Open(const std::string& path) {
    return testing::OpenWithFilter("Heron.KvFilterMicrostationV8", path, &document_, &filter_);
  }
  ComPtr<IDispatch> Child(const char* contents) {
    ComPtr<IDispatch> child;
    document_->GetChild(Variant(contents), nullptr, nullptr, child.put());
    return child;
  }
  HRESULT LoadOf(const char* contents, const Variant& spec, ComPtr<IDispatch>* node) {
    ComPtr<IKvFilterEx> ex;
    EXPECT_EQ(filter_->QueryInterface(IKvFilterEx::kIid, ex.put_void()), S_OK);
    return ex->GetNodeOf(Child(contents).get(), spec, VARIANT_TRUE, node->put());
  }

  lumen::testing::TempDir dir_;
  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
};

TEST_F(HeronFilterTest, OnlyCompoundFilesWithAHeaderStreamAreTaken) {
  const std::string no_header = dir_ / "no_header.dgn";
  {
    dgn::testing::V8FixtureWriter writer(no_header);
    writer.Stream("Dgn~S", Bytes(208, 0));
  }
  EXPECT_EQ(Open(no_header), E_FAIL);
  const std::string text = dir_ / "text.dgn";
  lumen::testing::WriteText(text, "not a design file");
  EXPECT_EQ(Open(text), E_FAIL);
  const std::string good = dir_ / "three.dgn";
  WriteThreeModels(good);
  ASSERT_EQ(Open(good), S_OK);
  EXPECT_EQ(testing::NodeAttribute(document_.get(), kv::kDocType).lVal, kv::Vector_2D);
  EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(document_.get(), kv::kFormat).bstrVal), "Microstation V8");
  EXPECT_EQ(testing::NodeAttribute(document_.get(), kv::kThumbnail).vt, VT_EMPTY);
  EXPECT_EQ(filter_->OpenDocument(nullptr, document_.get(), nullptr), E_POINTER);
}

TEST_F(HeronFilterTest, NodesAreMadeThenLoadedOnceWithTheirLevelsAsLayers) {
  const std::string path = dir_ / "three.dgn";
  WriteThreeModels(path);
  ASSERT_EQ(Open(path), S_OK);
  ComPtr<IDispatch> node;
  EXPECT_EQ(testing::GetFilterNode(filter_.get(), Variant(), false, &node), S_OK);
  EXPECT_FALSE(node);
  ComPtr<IDispatch> made;
  ComPtr<IKvContents> contents;
  Child("Contents")->QueryInterface(IKvContents::kIid, contents.put_void());
  contents->GetChild(Variant("Default"), nullptr, nullptr, made.put());
  ASSERT_TRUE(made);
  LONG flags = 0;
  EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(made.get(), kv::kNodeID).bstrVal), "Default");
  EXPECT_EQ(testing::NodeAttribute(made.get(), kv::kLoaded, &flags).boolVal, VARIANT_FALSE);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(testing::NodeAttribute(made.get(), kv::kDirectionY).boolVal, VARIANT_TRUE);

  ASSERT_EQ(testing::GetFilterNode(filter_.get(), Variant(true), true, &node), S_OK);
  ASSERT_TRUE(node);
  auto blocks = Blocks2D(node.get());
  ASSERT_EQ(blocks.size(), 1u);
  // 100 x 50 units: drawn at scale 200.
  EXPECT_EQ(blocks[0]->records.size(), 3u);
  EXPECT_EQ(blocks[0]->maximum[0], 20000);
  EXPECT_EQ(blocks[0]->maximum[1], 10000);
  EXPECT_EQ(Layers(node.get()), (std::vector<std::string>{"0 0", "3 3", "7 7"}));
  dgn::DgnFile* file = dgn_open_file_wide(std::u16string(path.begin(), path.end()).c_str());
  ASSERT_NE(file, nullptr);
  const double value = file->GetModelValue(0);
  file->Close();
  dgn_uninitialize();
  EXPECT_DOUBLE_EQ(testing::NodeAttribute(node.get(), kv::kOriginalScaling).dblVal, value != 0 ? 200 * value : 200);
  EXPECT_EQ(testing::NodeAttribute(node.get(), kv::kLoaded).boolVal, VARIANT_TRUE);
  EXPECT_EQ(testing::NodeAttribute(node.get(), kv::kSearchAble).vt, VT_EMPTY);
  // The second request hands out the loaded node and draws nothing more.
  ComPtr<IDispatch> again;
  ASSERT_EQ(testing::GetFilterNode(filter_.get(), Variant(), true, &again), S_OK);
  EXPECT_EQ(again.get(), node.get());
  EXPECT_EQ(Blocks2D(again.get()).size(), 1u);
  EXPECT_EQ(Blocks2D(again.get())[0]->records.size(), 3u);
}

TEST_F(HeronFilterTest, EveryModelIsAContentsNodeDrawnByItsLayoutName) {
  const std::string path = dir_ / "three.dgn";
  WriteThreeModels(path);
  ASSERT_EQ(Open(path), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(testing::GetFilterNode(filter_.get(), Variant(), true, &node), S_OK);
  EXPECT_EQ(testing::NodeAttribute(document_.get(), kv::kTotalContents).lVal, 3);
  const char* names[] = {"Contents", "Contents2", "Contents3"};
  const char* layouts[] = {"Main", "Second", "Third"};
  for (int i = 0; i < 3; ++i) {
    ComPtr<IDispatch> contents = Child(names[i]);
    ASSERT_TRUE(contents) << names[i];
    EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(contents.get(), kv::kLayoutName).bstrVal), layouts[i]);
    EXPECT_EQ(testing::NodeAttribute(contents.get(), kv::kTotalNodes).lVal, 1);
  }
  ComPtr<IDispatch> second;
  ASSERT_EQ(LoadOf("Contents2", Variant(), &second), S_OK);
  auto blocks = Blocks2D(second.get());
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0]->records.size(), 1u);
  EXPECT_EQ(blocks[0]->maximum[0], 20000);  // 20000 x 30000: scale 1
  EXPECT_EQ(Layers(second.get()), (std::vector<std::string>{"5 5"}));
  // A name that is no node yet makes one; the contents' layout still chooses the model.
  ComPtr<IDispatch> third;
  ASSERT_EQ(LoadOf("Contents3", Variant("Nonesuch"), &third), S_OK);
  EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(third.get(), kv::kNodeID).bstrVal), "Default");
  EXPECT_EQ(Layers(third.get()), (std::vector<std::string>{"2 2"}));
  EXPECT_EQ(testing::NodeAttribute(document_.get(), kv::kTotalContents).lVal, 3);
}

// The file's active model (0, as no design file header names another) is not among its models: the
// first model stands in. Its drawing lies left of and below the origin, where three times the
// range's maximum would cut every line off.
TEST_F(HeronFilterTest, AMissingActiveModelAndANegativeRangeStillDraw) {
  const std::string path = dir_ / "negative.dgn";
  WriteOneModel(path, "#000003", "Only", {Line2D(1, 200, -100, -50, -10, -5), Line2D(1, 201, -20, -40, -10, -5)}, 2);
  ASSERT_EQ(Open(path), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(testing::GetFilterNode(filter_.get(), Variant(), true, &node), S_OK);
  EXPECT_EQ(Utf8FromBstr(testing::NodeAttribute(Child("Contents").get(), kv::kLayoutName).bstrVal), "Only");
  auto blocks = Blocks2D(node.get());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->records.size(), 2u);
  EXPECT_EQ(testing::NodeAttribute(document_.get(), kv::kTotalContents).lVal, 1);
}

// A text's glyphs are drawn as strokes in its colour where the text stands, at its height, and its
// named area is the box of those strokes. (A 3D text names an area only past four characters.)
TEST_F(HeronFilterTest, TextsDrawTheirGlyphsInsideTheirNamedAreas) {
  struct Case {
    bool three_d;
    std::string text;
  } cases[] = {{false, "HI"}, {true, "HIHIH"}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    const std::string path = dir_ / (t.three_d ? "text3d.dgn" : "text2d.dgn");
    const Bytes frame = Line2D(1, 200, 0, 0, 1000, 500, 2);
    WriteOneModel(path, "#000000", "Texts", {frame, TextRecord(t.three_d, t.text, 100, 200, 40, 3, 201)}, 2);
    ASSERT_EQ(Open(path), S_OK);
    ComPtr<IDispatch> node;
    ASSERT_EQ(testing::GetFilterNode(filter_.get(), Variant(), true, &node), S_OK);
    EXPECT_EQ(testing::NodeAttribute(node.get(), kv::kSearchAble).boolVal, VARIANT_TRUE);
    auto blocks = Blocks2D(node.get());
    ASSERT_EQ(blocks.size(), 1u);
    const kv::Content2D& c = *blocks[0];
    // The frame, H's three strokes and I's one, then the area.
    const size_t letters = t.text.size();
    ASSERT_GE(c.records.size(), 2 + letters * 2);
    ASSERT_EQ(c.records.front().kind, kv::Record2DKind::Line);
    const double scale = c.points[2] / 1000;  // the frame's far end
    ASSERT_GT(scale, 0);
    const kv::Record2D& area = c.records.back();
    ASSERT_EQ(area.kind, kv::Record2DKind::NamedArea);
    EXPECT_EQ(c.texts.at(area.text), t.text);
    const double* box = &c.points[area.first * 2];
    // The strokes stand on the baseline and reach the cap height; both letters are narrower than
    // they are high.
    EXPECT_NEAR(box[1], 200 * scale, 1e-6 * scale);
    EXPECT_NEAR(box[3], 240 * scale, 1e-6 * scale);
    EXPECT_GE(box[0], 100 * scale);
    EXPECT_LE(box[2], (100 + 40.0 * letters) * scale);
    EXPECT_GT(box[2] - box[0], 10.0 * letters * scale);
    for (size_t i = 1; i + 1 < c.records.size(); ++i) {
      const kv::Record2D& r = c.records[i];
      EXPECT_TRUE(r.kind == kv::Record2DKind::Line || r.kind == kv::Record2DKind::Polyline) << i;
      EXPECT_EQ(c.pens.at(r.pen).color, 0x0000FFu) << i;  // colour 3, red
      for (uint32_t k = r.first; k < r.first + r.count; ++k) {
        EXPECT_GE(c.points[2 * k], box[0] - 1e-9) << i;
        EXPECT_LE(c.points[2 * k], box[2] + 1e-9) << i;
        EXPECT_GE(c.points[2 * k + 1], box[1] - 1e-9) << i;
        EXPECT_LE(c.points[2 * k + 1], box[3] + 1e-9) << i;
      }
    }
    EXPECT_EQ(c.pens.at(c.records.front().pen).color, 0x00FF00u);  // the frame in colour 2, green
    document_->Close();
    document_ = nullptr;
  }
}

// A resource font's filled glyph is filled in the text's colour, each outline a polygon of its own
// (an "O" of an outer and an inner square gives two, the hole drawn by the fill rule), with its
// outline over the fill; a glyph of polylines only stays lines.
TEST_F(HeronFilterTest, FilledGlyphsOfResourceFontsAreFilledInTheTextsColour) {
  using dgn::testing::RscElement;
  const std::vector<dgn::testing::RscGlyph> glyphs = {
      {'O', 1000,
       [] {
         dgn::testing::RscBytes w = RscElement(3, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
         const dgn::testing::RscBytes hole = RscElement(3, {{250, 250}, {250, 750}, {750, 750}, {750, 250}});
         w.insert(w.end(), hole.begin(), hole.end());
         return w;
       }()},
      {'L', 1000, RscElement(1, {{0, 1000}, {0, 0}, {1000, 0}})},
  };
  // Kept with the pictures: lumenrender draws the drawing in that folder, where "font.rsc" serves.
  const std::string folder = lumen::testing::PictureFolder("heron_filled_glyphs");
  const std::string font = folder + "/font.rsc";
  lumen::testing::WriteBytes(font, dgn::testing::RscFile(10, 5, "filled", glyphs));
  const std::string path = folder + "/filled.dgn";
  const Bytes frame = Line2D(1, 200, 0, 0, 1000, 500, 2);
  WriteOneModel(path, "#000000", "Texts", {frame, TextRecord(false, "OL", 100, 200, 40, 3, 201, 5)}, 2);
  ASSERT_EQ(Open(path), S_OK);
  ComPtr<IKvFilterSetup> setup;
  ASSERT_EQ(filter_->QueryInterface(IKvFilterSetup::kIid, setup.put_void()), S_OK);
  ComPtr<IKvAttributes> set;
  ASSERT_EQ(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &set), S_OK);
  set->PutAttribute(Bstr("ResourceFile").get(), Variant(font), 0);
  setup->PutSettings(set.get());
  ComPtr<IDispatch> node;
  ASSERT_EQ(testing::GetFilterNode(filter_.get(), Variant(), true, &node), S_OK);
  auto blocks = Blocks2D(node.get());
  ASSERT_EQ(blocks.size(), 1u);
  const kv::Content2D& c = *blocks[0];
  std::vector<const kv::Record2D*> fills;
  size_t lines = 0, polylines = 0;
  for (const kv::Record2D& r : c.records) {
    if (r.kind == kv::Record2DKind::FilledPolygons) fills.push_back(&r);
    lines += r.kind == kv::Record2DKind::Line;
    polylines += r.kind == kv::Record2DKind::Polyline;
  }
  ASSERT_EQ(fills.size(), 1u);
  const kv::Record2D& fill = *fills[0];
  ASSERT_EQ(fill.rings, 2u);
  EXPECT_EQ(c.ringCounts.at(fill.firstRing), 4u);
  EXPECT_EQ(c.ringCounts.at(fill.firstRing + 1), 4u);
  EXPECT_EQ(c.pens.at(fill.pen).fillColor, 0x0000FFu);  // colour 3, red
  // The 40-unit-high "O" stands at (100, 200): its outer square's corners.
  const double scale = c.points[2] / 1000;
  double low_x = 1e300, high_x = -1e300;
  for (uint32_t k = fill.first; k < fill.first + fill.count; ++k) {
    low_x = std::min(low_x, c.points[2 * k]);
    high_x = std::max(high_x, c.points[2 * k]);
  }
  EXPECT_NEAR(low_x, 100 * scale, 1e-6 * scale);
  EXPECT_NEAR(high_x, 140 * scale, 1e-6 * scale);
  // The frame, the eight edges of the two rings over the fill; "L" as one polyline.
  EXPECT_EQ(lines, 1u + 8u);
  EXPECT_EQ(polylines, 1u);
}

// Damaged copies of real files, and records that once broke the toolkit, open and load as far as the
// toolkit reads them, or are refused.
TEST_F(HeronFilterTest, DamagedCorpusCopiesLoadOrAreRefused) {
  const std::string source = lumen::testing::CorpusDir() + "/dgn/gdal_test_dgnv8.dgn";
  std::ifstream in(source, std::ios::binary);
  ASSERT_TRUE(in) << source;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int opened = 0, tried = 0;
  for (size_t cut : {size_t(512), bytes.size() / 3, bytes.size() / 2, bytes.size() - 700}) {
    for (bool flip : {false, true}) {
      std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<long>(cut));
      if (flip) copy = bytes, copy[cut] ^= 0x5A, copy[cut + 1] ^= 0xFF;
      const std::string path = dir_ / ("damaged" + std::to_string(tried++) + ".dgn");
      lumen::testing::WriteBytes(path, copy);
      const HRESULT open = Open(path);
      EXPECT_TRUE(open == S_OK || open == E_FAIL) << path;
      if (open != S_OK) continue;
      ++opened;
      const HRESULT load = testing::GetFilterNode(filter_.get(), Variant(), true);
      EXPECT_TRUE(load == S_OK || load == E_FAIL) << path;
    }
  }
  EXPECT_GT(opened, 0);
  // The records that once broke the toolkit's readers, as the element stream of a model.
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(DGN_TEST_SCRIPTS) + "/fuzz_fixtures")) {
    const std::string path = dir_ / ("fuzz" + std::to_string(inputs++) + ".dgn");
    WriteOneModel(path, "#000000", "Fuzz", {lumen::testing::ReadBytes(entry.path().string())}, 100);
    ASSERT_EQ(Open(path), S_OK) << entry.path();
    const HRESULT load = testing::GetFilterNode(filter_.get(), Variant(), true);
    EXPECT_TRUE(load == S_OK || load == E_FAIL) << entry.path();
  }
  EXPECT_GT(inputs, 0);
}

// A protected package: its header stream starts 03 00 and, as its element streams, holds no zlib
// stream after its 20 plain bytes. Its load fails saying why, and kvdump names the file with it.
TEST_F(HeronFilterTest, AProtectedPackageIsRefusedSayingWhy) {
  const std::string path = dir_ / "package.dgn";
  {
    dgn::testing::V8FixtureWriter writer(path);
    Bytes header(1596, 0x5A);
    header[0] = 3, header[1] = 0;
    writer.Stream("Dgn~H", header);
    writer.Enter("Dgn-Md");
    writer.Enter("#000000");
    writer.Stream("Dgn~Mh", Bytes(5000, 0x33));
    writer.Enter("Dgn^G");
    writer.Stream("$1", Bytes(4000, 0x77));
    writer.Leave();
    writer.Leave();
    writer.Leave();
  }
  const auto dump = lumen::testing::RunCommand({std::string(LUMEN_KVDUMP_PATH), path});
  EXPECT_NE(dump.status, 0);
  EXPECT_NE(dump.err.find(path), std::string::npos) << dump.err;
  EXPECT_NE(dump.err.find(": its elements are stored in a form this viewer cannot read"), std::string::npos) << dump.err;
  // The viewer says it too, through the control and the engine that opened the file.
  for (const char* modules : {LUMEN_MODULE_PATH, LUMEN_ENGINE_MODULES})
    ASSERT_EQ(lumen::testing::RegisterModules(LUMEN_REGSVR_PATH, modules).status, 0) << modules;
  const auto render = lumen::testing::RunCommand({std::string(LUMEN_RENDER_PATH), "--out", dir_.path(), path});
  EXPECT_EQ(render.status, 2);
  EXPECT_NE(render.err.find("cannot open " + path + ": its elements are stored in a form this viewer cannot read"),
            std::string::npos)
      << render.err;
  // A file that is merely damaged says nothing of the kind.
  const std::string damaged = dir_ / "damaged.dgn";
  {
    dgn::testing::V8FixtureWriter writer(damaged);
    writer.Stream("Dgn~H", Bytes(1596, 0x5A));
  }
  const auto plain = lumen::testing::RunCommand({std::string(LUMEN_KVDUMP_PATH), damaged});
  EXPECT_NE(plain.status, 0);
  EXPECT_EQ(plain.err.find("cannot read"), std::string::npos) << plain.err;
}

// kvdump of every V8 file of the corpus: one contents node per model the python reader of the toolkit's
// tests finds, each with its model's LayoutName and its model's node loaded, with its main 2D block
// and its scaling.
class HeronCorpusTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_HERON_PATH}); }
};

TEST_P(HeronCorpusTest, KvdumpShowsEveryModelAsAContentsNode) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/" + GetParam();
  const auto models = lumen::testing::RunCommand({"/usr/bin/python3", std::string(DGN_TEST_SCRIPTS) + "/dgn_records.py", path, "--models"});
  ASSERT_EQ(models.status, 0) << models.err;
  std::vector<std::string> expected;
  std::istringstream lines(models.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("live ", 0) != 0) expected.push_back("LayoutName = \"" + line.substr(line.find(' ') + 1) + "\"");
  }
  const auto dump = lumen::testing::RunCommand({std::string(LUMEN_KVDUMP_PATH), path});
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::vector<std::string> shown;
  std::istringstream out(dump.out);
  int blocks = 0;
  bool scaling = false;
  for (std::string line; std::getline(out, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    const std::string text = line.substr(at);
    if (text.rfind("LayoutName = ", 0) == 0) shown.push_back(text.substr(0, text.rfind(" [flags")));
    // The main blocks; reference attachments add blocks from index 1000.
    blocks += text.rfind("[10000] 2D block", 0) == 0;
    scaling |= text.rfind("OriginalScaling = ", 0) == 0;
  }
  std::sort(expected.begin(), expected.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected) << dump.out;
  EXPECT_NE(dump.out.find("TotalContents = " + std::to_string(expected.size()) + " "), std::string::npos);
  EXPECT_EQ(blocks, static_cast<int>(expected.size()));
  EXPECT_TRUE(scaling);
}

INSTANTIATE_TEST_SUITE_P(V8Files, HeronCorpusTest,
                         ::testing::ValuesIn(dgn::testing::kV8CorpusFiles),
                         dgn::testing::CorpusTestName);

}  // namespace
}  // namespace lumen
