// Parts and assemblies through the filter from writer-made files: one shaded block of triangle strips
// for a part, one placed and named block per component for an assembly, listed in BlockRefs; progress,
// abort and the faces that claim more than they hold.
#include "com/connection_point.h"
#include "filter_module.h"
#include "display_list_writer.h"
#include "interfaces/kv_child_walk.h"
#include "solidworks_fixture.h"

namespace lumen::solidworks::testing {
namespace {

// A progress sink that records every report and asks to stop at report `abortAt` (never when 0).
class RecordingSink final : public ComObject<_IKvFilterEvents> {
 public:
  std::vector<LONG> reports;
  size_t abortAt = 0;
  HRESULT Progress(LONG percent, VARIANT_BOOL* flag) override {
    reports.push_back(percent);
    if (abortAt && reports.size() == abortAt) *flag = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT FontPath(BSTR*, LONG*) override { return S_OK; }
  HRESULT XrefPath(BSTR*, LONG*) override { return S_OK; }
};

std::vector<const kv::Content3D*> Blocks(IDispatch* node, std::vector<ComPtr<IDispatch>>* objects = nullptr) {
  return lumen::testing::Blocks3D(node, objects);
}

Face Strip(std::vector<float> vertices) {
  Face face;
  face.lengths = {static_cast<int32_t>(vertices.size() / 3)};
  face.vertices = std::move(vertices);
  return face;
}

const std::vector<float> kSquare = {0.001f, 0.002f, 0.003f, 0.004f, 0, 0, 0, 0.004f, 0, 0.004f, 0.004f, 0};

class ShadedReaders : public SolidWorksFilterTest {
 protected:
  void Listen(RecordingSink* sink) {
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(filter_.As(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IKvFilterEvents, point.put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
  }
  HRESULT OpenStream(const std::string& name, const Bytes& stream) {
    SolidWorksFile file;
    file.displayLists = stream;
    return OpenFile(name, file);
  }
};

TEST_F(ShadedReaders, APartIsOneBlockOfStripsInThePartAndFaceColours) {
  ASSERT_EQ(OpenStream("part.sldprt", PartStream({{Strip(kSquare), 0x0000FF}, {Strip(kSquare), std::nullopt}},
                                                   0x00FF00)),
            S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  std::vector<const kv::Content3D*> blocks = Blocks(node.get());
  ASSERT_EQ(blocks.size(), 1u);
  const kv::Content3D& block = *blocks[0];
  ASSERT_EQ(block.primitives.size(), 2u);
  for (const kv::Primitive3D& p : block.primitives) {
    EXPECT_EQ(p.mode, kv::kModeTriangleStrip);
    EXPECT_EQ(p.count, 4u);
    ASSERT_TRUE(block.Holds(p));
  }
  EXPECT_FLOAT_EQ(block.positions[0], 1);
  EXPECT_FLOAT_EQ(block.positions[1], 2);
  EXPECT_FLOAT_EQ(block.positions[2], 3);
  EXPECT_FLOAT_EQ(block.NormalOf(block.primitives[0], 0)[2], 3) << "normals are scaled like the points";
  // The first face in its own red, the second in the part's green although red came before it.
  const kv::Style3D& first = block.styles[block.primitives[0].style];
  const kv::Style3D& second = block.styles[block.primitives[1].style];
  EXPECT_EQ((std::array<int, 3>{first.red, first.green, first.blue}), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ((std::array<int, 3>{second.red, second.green, second.blue}), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(Attribute(node.get(), kv::kLoaded), Variant(true));

  // A loaded node is not read again.
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(Blocks(node.get()).size(), 1u);
}

TEST_F(ShadedReaders, ProgressPerFaceAndAnAbortEndsThePartUnloaded) {
  const std::vector<ShadedFace> faces(4, ShadedFace{Strip(kSquare), std::nullopt});
  ASSERT_EQ(OpenStream("part.sldprt", PartStream(faces, 0x808080)), S_OK);
  auto sink = MakeComObject<RecordingSink>();
  Listen(sink.get());
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(sink->reports, (std::vector<LONG>{50, 50, 62, 75, 87}));

  ASSERT_EQ(OpenStream("again.sldprt", PartStream(faces, 0x808080)), S_OK);
  auto stopping = MakeComObject<RecordingSink>();
  stopping->abortAt = 3;  // before the second face
  Listen(stopping.get());
  EXPECT_EQ(GetNode(Variant(), true, &node), E_ABORT);
  EXPECT_EQ(Attribute(node.get(), kv::kLoaded), Variant(false));
  std::vector<const kv::Content3D*> blocks = Blocks(node.get());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->primitives.size(), 1u) << "the face read before the abort stays in the ended block";
}

TEST_F(ShadedReaders, NoTessellationGivesNoBlockAndAFaceClaimingMoreIsSkipped) {
  ASSERT_EQ(OpenStream("empty.sldprt", PartStream({}, std::nullopt, false)), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_TRUE(Blocks(node.get()).empty());

  Face raised = Strip(kSquare);
  raised.lengths = {5};  // one vertex more than the arrays hold
  ASSERT_EQ(OpenStream("raised.sldprt", PartStream({{raised, std::nullopt}, {Strip(kSquare), std::nullopt}}, 0)),
            S_OK);
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  std::vector<const kv::Content3D*> blocks = Blocks(node.get());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->primitives.size(), 1u);
}

// An assembly of `names` components; every component shows the one part tessellation, the first
// turned 90 degrees about z and moved by (10, 0, 0), the others in place.
Bytes AssemblyStream(const std::vector<std::pair<std::string, std::string>>& names, bool tessellated = true) {
  ArchiveWriter w;
  DisplayListHeader(w, 1, tessellated, std::nullopt);
  if (!tessellated) return w.bytes();
  w.Count(static_cast<uint32_t>(names.size()));
  uint32_t part = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    w.Object("uoTempAssemblySHDData_c");
    if (i == 0)
      ComponentData(w, names[i].first, names[i].second, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 10, 0, 0);
    else
      ComponentData(w, names[i].first, names[i].second, {}, 0, 0, 0);
    if (part != 0) {
      w.Reference(part);
      continue;
    }
    part = w.Object("uoTempPartTessData_c");
    w.Count(1);
    Body(w, {{Strip({1, 0, 0, 0, 0, 0, 0, 1, 0}), std::nullopt}});
    PartFields(w, 0x0000FF);
  }
  return w.bytes();
}

TEST_F(ShadedReaders, AnAssemblyPlacesNamesAndListsOneBlockPerComponent) {
  ASSERT_EQ(OpenStream("assembly.sldasm", AssemblyStream({{"Bracket-1@Assem1", ""},
                                                            {"Sub-1@Assem1/Bolt-2@Sub", ""},
                                                            {"/Nut-1", ""},
                                                            {"", ""},
                                                            {"", "third"}})),
            S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  std::vector<ComPtr<IDispatch>> objects;
  std::vector<const kv::Content3D*> blocks = Blocks(node.get(), &objects);
  ASSERT_EQ(blocks.size(), 5u);
  const char* names[] = {"Bracket-1", "Bolt-2", "/Nut-1", "Part3", "third"};
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(Attribute(objects[i].get(), kv::kBlockName), Variant(names[i])) << i;
    EXPECT_EQ(Attribute(objects[i].get(), kv::kBlockDefState), Variant(true));
    ASSERT_EQ(blocks[i]->primitives.size(), 1u);
    EXPECT_EQ(blocks[i]->styles[blocks[i]->primitives[0].style].red, 255) << "the part's colour, red in the low byte";
  }
  // (1, 0, 0) of the turned component lands at (10, 1, 0); the same vertex of the next in place.
  EXPECT_FLOAT_EQ(blocks[0]->positions[0], 10000);
  EXPECT_FLOAT_EQ(blocks[0]->positions[1], 1000);
  EXPECT_FLOAT_EQ(blocks[0]->positions[2], 0);
  EXPECT_FLOAT_EQ(blocks[1]->positions[0], 1000);
  EXPECT_FLOAT_EQ(blocks[1]->positions[1], 0);
  Variant refs = Attribute(node.get(), kv::kBlockRefs);
  ASSERT_EQ(refs.vt, VT_DISPATCH);
  ComPtr<IKvBlockRefs> list;
  ASSERT_EQ(refs.pdispVal->QueryInterface(IKvBlockRefs::kIid, list.put_void()), S_OK);

  ASSERT_EQ(OpenStream("flat.sldasm", AssemblyStream({}, false)), S_OK);
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(Attribute(node.get(), kv::kBlockRefs).vt, VT_EMPTY);
}

}  // namespace
}  // namespace lumen::solidworks::testing
