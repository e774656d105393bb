// The STL filter as the engine drives it (the engine module and Gannet registered in the test's
// registry), its registration, and the dump tool checked against admesh on real and generated files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "com/activation.h"
#include "com/connection_point.h"
#include "com/registry_value.h"
#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "filter_module.h"
#include "interfaces/kv_block_content.h"
#include "oleauto/bstr.h"
#include "oleauto/type_library.h"
#include "stl_fixtures.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using stl::testing::AsciiStl;
using stl::testing::BinaryStl;
using stl::testing::Facet;
using stl::testing::Facets;

// Written out here and not taken from the filter's header, so a changed class id there makes the
// registration test fail.
constexpr CLSID kFilterClsid = MakeGuid("{0B5055EF-EDC9-11D3-BFAF-00A0C9442C18}");

// A progress sink that asks to stop at the first report when told to.
class AbortingSink final : public ComObject<_IKvFilterEvents> {
 public:
  bool abort = true;
  int reports = 0;
  HRESULT Progress(LONG, VARIANT_BOOL* flag) override {
    ++reports;
    // The flag is left alone otherwise; LoadNode sets it to VARIANT_FALSE before the reader
    // starts, so an untouched flag means go on.
    if (abort) *flag = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT FontPath(BSTR*, LONG*) override { return S_OK; }
  HRESULT XrefPath(BSTR*, LONG*) override { return S_OK; }
};

class StlFilter : public ::testing::Test {
 protected:
  // Open creates the filter by its ProgID, so both modules have to be in the registry before a
  // test body runs.
  void SetUp() override { testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_GANNET_PATH}); }
  void TearDown() override {
    // Some tests may end before a document exists, hence the check.
    if (document_) document_->Close();
  }

  // The filter's OpenDocument on a file, with a fresh engine document.
  HRESULT Open(const std::string& path) {
    return testing::OpenWithFilter("Gannet.KvFilterSTL", path, &document_, &filter_);
  }
  HRESULT OpenBytes(const std::vector<uint8_t>& bytes) {
    // The running number gives file1.stl, file2.stl and so on, so a second open in one test does
    // not overwrite the file of the first.
    const std::string path = dir_ / ("file" + std::to_string(++files_) + ".stl");
    testing::WriteBytes(path, bytes);
    return Open(path);
  }
  HRESULT OpenText(const std::string& text) { return OpenBytes(std::vector<uint8_t>(text.begin(), text.end())); }

  HRESULT GetNode(const Variant& spec, bool load, ComPtr<IKvNode>* node = nullptr) {
    ComPtr<IDispatch> object;
    HRESULT hr = filter_->GetNode(spec, load ? VARIANT_TRUE : VARIANT_FALSE, object.put());
    // The node is handed out whatever the result says: after an aborted load the call returns
    // E_ABORT and the test still looks at the node. Without an object the caller's pointer stays
    // as it was.
    if (node && object) object.As(node);
    return hr;
  }
  static Variant Attribute(IUnknown* object, const char* name, LONG* flags = nullptr) {
    return testing::NodeAttribute(object, name, flags);
  }
  // The result is a bare pointer, and the reference taken here ends on return, so the caller must
  // keep the block, or the node that holds it, alive while using it. Null means the object has no
  // block data interface.
  static const kv::Content3D* Content(IUnknown* block) {
    ComPtr<IKvBlockData> data;
    block->QueryInterface(IKvBlockData::kIid, data.put_void());
    return data ? data->Get3D() : nullptr;
  }
  // The vertex counts of the node's only block's primitives.
  static std::vector<uint32_t> Batches(IUnknown* node) {
    std::vector<uint32_t> counts;
    auto children = testing::NodeChildren(node);
    // With no child or several the list stays empty, so a comparison with expected counts fails
    // and children[0] is not touched.
    if (children.size() != 1) return counts;
    for (const kv::Primitive3D& p : Content(children[0].get())->primitives) counts.push_back(p.count);
    return counts;
  }

  testing::TempDir dir_;
  int files_ = 0;
  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
};

TEST_F(StlFilter, FourHundredTrianglesGoOutIn199_199And2InBothForms) {
  // 400 triangles split into 199, 199 and 2, and the counts are of vertices, three to a triangle:
  // 597, 597 and 6.
  const std::vector<uint32_t> expected = {597, 597, 6};
  ASSERT_EQ(OpenBytes(BinaryStl(Facets(400))), S_OK);
  EXPECT_EQ(Attribute(document_.get(), "Format").Utf8(), "Stereolithography Binary");
  ComPtr<IKvNode> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(Batches(node.get()), expected);

  // The same facets as text take the other path through the reader; the batches must match because
  // they are formed in the filter, after reading.
  ASSERT_EQ(OpenText(AsciiStl(Facets(400))), S_OK);
  EXPECT_EQ(Attribute(document_.get(), "Format").Utf8(), "Stereolithography ASCII");
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(Batches(node.get()), expected);
  auto block = testing::NodeChildren(node.get())[0];
  const kv::Content3D* c = Content(block.get());
  // A facet takes 9 floats, so the last one starts at 9 x 399 = 3591, and 3 more lead to the x of
  // its second vertex. The file has 400 there.
  EXPECT_EQ(c->positions[3 * 3 * 399 + 3], 400000.0f) << "vertex x of the last facet, times 1000";
  // The third primitive holds two triangles, so vertex 5 is its last one.
  EXPECT_EQ(c->NormalOf(c->primitives[2], 5)[2], 1000.0f) << "every vertex has the normal times 1000";
  // The filter sends nine normal floats for a triangle, and the block stores three: 1200 in place
  // of 3600.
  EXPECT_EQ(c->normals.size(), 3u * 400) << "kept once a facet";
  EXPECT_EQ(c->styles[0].red, 255);
  EXPECT_EQ(c->styles[0].green, 0);
  EXPECT_EQ(Attribute(block.get(), "BlockName").Utf8(), "Part");
}

// The binary count (which recognition has checked against the file's size) sizes the block's arrays
// at the start, instead of their growing batch by batch.
TEST_F(StlFilter, ABinaryFileSizesTheBlockOnceFromItsCount) {
  ASSERT_EQ(OpenBytes(BinaryStl(Facets(400))), S_OK);
  ComPtr<IKvNode> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  const kv::Content3D* c = Content(testing::NodeChildren(node.get())[0].get());
  EXPECT_EQ(c->positions.size(), 9u * 400);
  // Capacity is compared for equality with the 3600 floats in use, because a vector that grew in
  // steps would usually end with spare room. This shows that the filter's Expect reached the block
  // before the first batch.
  EXPECT_EQ(c->positions.capacity(), 9u * 400) << "grown step by step instead of reserved";
  EXPECT_EQ(c->normals.capacity(), 3u * 400);

}

TEST_F(StlFilter, ATriangleWithoutANormalGoesAloneAheadOfItsBatch) {
  std::vector<Facet> facets = Facets(3);
  // The fixture's normals point along z, so clearing that component leaves a zero normal, which
  // the filter's Triangle treats as none.
  facets[1].normal[2] = 0;
  ASSERT_EQ(OpenBytes(BinaryStl(facets)), S_OK);
  ComPtr<IKvNode> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  auto block = testing::NodeChildren(node.get())[0];
  const kv::Content3D* c = Content(block.get());
  // The second facet is sent at once as its own primitive, while the first and third wait in the
  // batch until the read ends and then go out together with six vertices.
  ASSERT_EQ(c->primitives.size(), 2u);
  EXPECT_EQ(c->primitives[0].count, 3u);
  EXPECT_FALSE(c->primitives[0].HasNormals());
  // The second facet begins at x = 1 in the file, which the filter multiplies by 1000.
  EXPECT_EQ(c->positions[0], 1000.0f) << "the second facet came first";
  EXPECT_EQ(c->primitives[1].count, 6u);
  EXPECT_TRUE(c->primitives[1].HasNormals());
}

TEST_F(StlFilter, AnEmptyBinaryFileEndsLoadedWithAnEmptyBlock) {
  // With a count of 0 the binary form is exactly 84 bytes, so the size rule still accepts it. The
  // reader's loop then has no round, and the final SendPending has nothing to send.
  ASSERT_EQ(OpenBytes(BinaryStl({})), S_OK);
  LONG flags = 0;
  EXPECT_EQ(Attribute(document_.get(), "DocType", &flags).lVal, 4);
  EXPECT_EQ(flags, 2);
  ComPtr<IDispatch> contents;
  ASSERT_EQ(document_->GetChild(Variant("Contents"), nullptr, nullptr, contents.put()), S_OK);
  EXPECT_EQ(Attribute(contents.get(), "TotalNodes").lVal, 1);
  ComPtr<IKvNode> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  // The flags tell who wrote the value: the filter's creation default for Loaded reads back with
  // 0, and the value LoadNode puts reads back with 2.
  Variant loaded = Attribute(node.get(), "Loaded", &flags);
  EXPECT_EQ(loaded.vt, VT_BOOL);
  EXPECT_EQ(loaded.boolVal, VARIANT_TRUE);
  EXPECT_EQ(flags, 2);
  // The same factor the coordinates were multiplied by, from which a consumer can get back to the
  // units of the file.
  EXPECT_EQ(Attribute(node.get(), "OriginalScaling").dblVal, 1000.0);
  // LoadNode puts the list on the node only after a successful read, with the one block already in
  // it.
  Variant refs = Attribute(node.get(), "BlockRefs");
  ASSERT_EQ(refs.vt, VT_DISPATCH);
  ComPtr<IKvBlockRefs> list;
  refs.pdispVal->QueryInterface(IKvBlockRefs::kIid, list.put_void());
  LONG count = 0;
  list->Count(&count);
  EXPECT_EQ(count, 1);
  auto children = testing::NodeChildren(node.get());
  ASSERT_EQ(children.size(), 1u);
  ComPtr<IKvBlockData> data;
  children[0].As(&data);
  // The block is ended even though it got no primitive, so an empty block counts as complete.
  EXPECT_TRUE(data->Ended());
  EXPECT_TRUE(data->Get3D()->primitives.empty());
}

TEST_F(StlFilter, ANodeIsMadeOnceLoadedOnceAndEveryNameOfTheDefaultFindsIt) {
  ASSERT_EQ(OpenBytes(BinaryStl(Facets(5))), S_OK);
  ComPtr<IKvNode> node;
  // Asking without loading makes the node with its creation defaults and leaves the stream's
  // triangles unread.
  ASSERT_EQ(GetNode(Variant(), false, &node), S_OK);
  struct Expected {
    const char* name;
    VARTYPE vt;
    LONG flags;
  } defaults[] = {{"NodeID", VT_BSTR, 2}, {"Loaded", VT_BOOL, 0}, {"DirectionY", VT_BOOL, 0}, {"Default", VT_BOOL, 2}};
  for (const Expected& e : defaults) {
    // Starts at a value that none of the rows expects, so a call that leaves the flags unwritten
    // is noticed.
    LONG flags = -1;
    EXPECT_EQ(Attribute(node.get(), e.name, &flags).vt, e.vt) << e.name;
    EXPECT_EQ(flags, e.flags) << e.name;
  }
  EXPECT_EQ(Attribute(node.get(), "Loaded").boolVal, VARIANT_FALSE);
  EXPECT_TRUE(testing::NodeChildren(node.get()).empty()) << "not loaded";

  // Three specs must lead to the one node: an empty variant, TRUE and FALSE. Here FALSE is a name
  // for the node and has nothing to do with the separate load argument.
  Variant yes, no;
  yes.vt = no.vt = VT_BOOL;
  yes.boolVal = VARIANT_TRUE;
  no.boolVal = VARIANT_FALSE;
  ComPtr<IKvNode> loaded;
  ASSERT_EQ(GetNode(yes, true, &loaded), S_OK);
  // The same pointer as from the call without loading: the load fills the existing node and does
  // not make a second one.
  EXPECT_EQ(loaded.get(), node.get());
  auto first = testing::NodeChildren(node.get());
  ASSERT_EQ(first.size(), 1u);
  ComPtr<IKvNode> third;
  ASSERT_EQ(GetNode(no, true, &third), S_OK);
  auto after = testing::NodeChildren(node.get());
  ASSERT_EQ(after.size(), 1u);
  // Comparing the block's identity, and not just the number of children, also catches a reload
  // that replaced the block with an equal one.
  EXPECT_EQ(after[0].get(), first[0].get()) << "Loaded is true: the third call did nothing";

  // A number that is not a name of the default node finds nothing, and no node is made up for it.
  EXPECT_EQ(GetNode(Variant(2.5), true), E_FAIL);
}

TEST_F(StlFilter, AnAbortedLoadStaysUnloadedAndTheNextLoadAddsOneBlock) {
  // The file must have more than 1024 triangles, or the reader reports no progress and the sink
  // cannot stop it. With 3000 the first report comes at index 1024, with 34 percent.
  ASSERT_EQ(OpenBytes(BinaryStl(Facets(3000))), S_OK);
  auto sink = MakeComObject<AbortingSink>();
  ComPtr<IConnectionPointContainer> container;
  // The sink is attached to the filter's event source, which is where the filter fires the
  // progress it gets from the reader.
  ASSERT_EQ(filter_.As(&container), S_OK);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID__IKvFilterEvents, point.put()), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);

  ComPtr<IKvNode> node;
  EXPECT_EQ(GetNode(Variant(), true, &node), E_ABORT);
  // One report and no more: the reader leaves its loop right after the answer, before the report
  // due at index 2048.
  EXPECT_EQ(sink->reports, 1);
  EXPECT_EQ(Attribute(node.get(), "Loaded").boolVal, VARIANT_FALSE);
  // A load that fails leaves these attributes alone, so the node does not point to a list with a
  // partial block.
  EXPECT_EQ(Attribute(node.get(), "BlockRefs").vt, VT_EMPTY);
  auto partial = testing::NodeChildren(node.get());
  ASSERT_EQ(partial.size(), 1u);
  // The report follows the triangle at index 1024, so 1025 had been delivered: five full batches
  // make 995, and the last 30 came through the SendPending that LoadNode runs after the reader has
  // stopped.
  EXPECT_EQ(Content(partial[0].get())->TriangleCount(), 1025u) << "what was read reached the block";

  // The sink stays connected and now lets the reader go on. The new load also depends on LoadNode
  // clearing the abort flag the first one left behind.
  sink->abort = false;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  auto children = testing::NodeChildren(node.get());
  ASSERT_EQ(children.size(), 1u) << "the partial block of the aborted load is gone";
  EXPECT_EQ(Content(children[0].get())->TriangleCount(), 3000u);
  EXPECT_EQ(Attribute(node.get(), "Loaded").boolVal, VARIANT_TRUE);
  point->Unadvise(cookie);
}

TEST_F(StlFilter, OtherSourcesAreRefusedAndTheDocumentIsLeftAsItWas) {
  // Too short for the binary form and without either of the words the text test looks for.
  EXPECT_EQ(OpenText("<html><body>not a model</body></html>"), E_FAIL);
  // Starts at -1 so that a 0 must have come from the call. No attributes and no children show that
  // nothing was written to the document before the source was refused.
  LONG count = -1;
  document_->get_AttributeCount(&count);
  EXPECT_EQ(count, 0);
  document_->get_ChildCount(&count);
  EXPECT_EQ(count, 0);
  // The count times 50 is 4294967350, which is 54 above 2 to the 32nd. With the 84 bytes in front
  // a 32-bit sum would come to 138, exactly the size the file is given here; in 64 bits the two
  // differ.
  std::vector<uint8_t> wrapped = BinaryStl({}, "binary", 85899347);
  wrapped.resize(138, 0);
  EXPECT_EQ(OpenBytes(wrapped), E_FAIL) << "a count whose 32-bit size wraps to the file's";

  ComPtr<IKvDataObject> data;
  ASSERT_EQ(CreateInstanceByProgID(kv::kDataObjectProgId, CLSCTX_ALL, &data), S_OK);
  // The source and the document are both required, and a missing one is told apart from an
  // unreadable file by E_POINTER.
  EXPECT_EQ(filter_->OpenDocument(nullptr, document_.get(), nullptr), E_POINTER);
  EXPECT_EQ(filter_->OpenDocument(data.get(), nullptr, nullptr), E_POINTER);
  Bstr compound(testing::CorpusDir() + "/solidworks/tika_testsolidworksPart2013SP2.SLDPRT");
  // The data object is bound to a compound file, so it offers a storage where this filter needs a
  // stream.
  ASSERT_EQ(data->BindToStorage(compound.get(), VARIANT_FALSE), S_OK);
  EXPECT_EQ(filter_->OpenDocument(data.get(), document_.get(), nullptr), E_FAIL) << "a storage is no stream";
}

TEST_F(StlFilter, TheEngineFindsTheFilterThroughItsRegistration) {
  const std::string path = dir_ / "part.bin";  // an extension that names no filter
  testing::WriteBytes(path, BinaryStl(Facets(2)));
  ASSERT_EQ(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_INPROC_SERVER, &document_), S_OK);
  Variant source(path);
  // No filter is created by the test here: the engine has to choose one, and with such an
  // extension the content must decide.
  ASSERT_EQ(document_->Open(&source, nullptr), S_OK);
  ComPtr<IDispatch> child;
  ASSERT_EQ(document_->GetChild(Variant("Contents"), nullptr, nullptr, child.put()), S_OK);
  ComPtr<IKvContents> contents;
  ASSERT_EQ(child.As(&contents), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(contents->GetNode(Variant(), VARIANT_TRUE, node.put()), S_OK);
  // Two triangles fit into one batch, which gives a single primitive of six vertices.
  EXPECT_EQ(Batches(node.get()), std::vector<uint32_t>({6}));
}

// ---- registration ----

std::string Row(const char* filter) { return std::string("Software\\Kelvanto\\KvFilters\\") + filter; }

TEST(StlRegistration, RegistrationWritesTheTableRowsWithTheModuleVersionAndUnregisteringRemovesThem) {
  // Two modules are registered so that the end of the test can show that removing one leaves the
  // rows of the other.
  testing::RegisterServers({LUMEN_GANNET_PATH, LUMEN_LINNET_PATH});
  const std::string version = ModuleProductVersion(LUMEN_GANNET_PATH);
  // The version is read from the built module and compared with the project's own text, so the row
  // checked below cannot agree with a wrong version by accident.
  EXPECT_EQ(version, LUMEN_PROJECT_VERSION_TEXT);
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Kelvanto\\KvFilters"), "Kelvanto COM Filters");
  // The values are compared letter for letter, including the spelling in Format, so a correction
  // in the registration script needs the same change here.
  const std::map<std::string, std::string> stl = {{"ProgID", "Gannet.KvFilterSTL"},
                                                  {"Group", "Vector3D"},
                                                  {"Format", "Stereolitograph 3D Format"},
                                                  {"Extension", "*.STL"},
                                                  {"Version", version}};
  for (const auto& [name, value] : stl) EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Row("KvFilterSTL"), name.c_str()), value) << name;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, Row("KvFilterSTL").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Setup starts at 9 because the expected value is 0: a query that wrote nothing would otherwise
  // pass.
  DWORD setup = 9, size = sizeof setup, type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Setup", nullptr, &type, reinterpret_cast<BYTE*>(&setup), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(setup, 0u);
  RegCloseKey(key);
  // An absent value is expected here, not an empty one.
  EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, Row("KvFilterSTL"), "AppID"));
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Row("KvFilterHTML"), "Extension"), "*.HTML,*.HTM");
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Row("KvFilterHTML"), "Group"), "Text");
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, Row("KvFilterHTML").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // The key itself was opened just before, so this error speaks of the value and not of the row.
  EXPECT_EQ(RegQueryValueEx(key, "Setup", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND)
      << "the HTML filter has no Setup value";
  RegCloseKey(key);

  const std::string clsidKey = "CLSID\\" + FormatGuid(kFilterClsid);
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsidKey), "KvFilterSTL Class");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32"), LUMEN_GANNET_PATH);
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsidKey + "\\VersionIndependentProgID"), "Gannet.KvFilterSTL");
  // The name without a version leads to the versioned one through CurVer, and that one carries the
  // class name.
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Gannet.KvFilterSTL\\CurVer"), "Gannet.KvFilterSTL.1");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Gannet.KvFilterSTL.1"), "KvFilterSTL Class");

  ComPtr<ITypeLib> lib;
  // Looks the library up by its id, version 1.0 and neutral language, which works only if
  // registration also recorded the type library.
  ASSERT_EQ(LoadRegTypeLib(MakeGuid("{0B5055E2-EDC9-11D3-BFAF-00A0C9442C18}"), 1, 0, 0, lib.put()), S_OK);
  Bstr name, help;
  // Index -1 asks for the documentation of the library itself and not of one of its types.
  lib->GetDocumentation(-1, name.put(), help.put(), nullptr, nullptr);
  EXPECT_EQ(name, "GANNETLib");
  EXPECT_EQ(help, "Gannet 1.0 Type Library");
  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kFilterClsid, coclass.put()), S_OK);
  coclass->GetDocumentation(MEMBERID_NIL, name.put(), help.put(), nullptr, nullptr);
  EXPECT_EQ(help, "KvFilterSTL Class");

  // Has to come after the checks above, as it removes what they read.
  ASSERT_EQ(testing::CallServerEntry(LUMEN_GANNET_PATH, "DllUnregisterServer"), S_OK);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, Row("KvFilterSTL")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, clsidKey));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "Gannet.KvFilterSTL"));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, Row("KvFilterHTML"))) << "the other filter's row stays";
  // The key above the rows is shared by the filter modules, so unregistering one of them must not
  // take it away.
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Kelvanto\\KvFilters"), "Kelvanto COM Filters");
}

// ---- the dump tool against admesh ----

struct Measure {
  uint64_t triangles = 0;
  double minimum[3] = {0, 0, 0};
  double maximum[3] = {0, 0, 0};
};

// admesh -c: its facet count and the bounds it read, without repairs.
bool Admesh(const std::string& path, Measure* m) {
  testing::CommandResult run = testing::RunCommand({"admesh", "-c", path});
  if (run.status != 0) return false;
  const char* axes[3] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a) {
    // The label is searched for first because sscanf matches from where it starts and the bounds
    // stand in the middle of the output. A blank in the format also matches a run of blanks, so
    // padding does no harm.
    const std::string label = std::string("Min ") + axes[a] + " = ";
    size_t at = run.out.find(label);
    if (at == std::string::npos) return false;
    const std::string format = std::string("Min ") + axes[a] + " = %lf, Max " + axes[a] + " = %lf";
    if (std::sscanf(run.out.c_str() + at, format.c_str(), &m->minimum[a], &m->maximum[a]) != 2) return false;
  }
  size_t at = run.out.find("Number of facets");
  unsigned long long facets = 0;
  if (at == std::string::npos || std::sscanf(run.out.c_str() + at, "Number of facets : %llu", &facets) != 1) return false;
  m->triangles = facets;
  return true;
}

bool Dump(const std::string& path, Measure* m, std::string* output) {
  // Both streams are kept, also for a failed run, so the caller can show them in its message.
  testing::CommandResult run = testing::RunCommand({LUMEN_KVDUMP_PATH, path});
  *output = run.out + run.err;
  if (run.status != 0) return false;
  size_t at = run.out.find("summary: ");
  unsigned long long triangles = 0;
  // Seven conversions are needed: the count and three coordinates for each of the two corners.
  // Fewer means the summary line has another shape, and the measure must not be used.
  if (at == std::string::npos ||
      std::sscanf(run.out.c_str() + at, "summary: triangles=%llu min=%lf,%lf,%lf max=%lf,%lf,%lf", &triangles,
                  &m->minimum[0], &m->minimum[1], &m->minimum[2], &m->maximum[0], &m->maximum[1], &m->maximum[2]) != 7)
    return false;
  m->triangles = triangles;
  return true;
}

class DumpTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so machines without the program
    // report a skip and not a failure.
    if (testing::FindProgram("admesh").empty()) GTEST_SKIP() << "admesh is not installed (Debian package admesh)";
    testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_GANNET_PATH, LUMEN_LINNET_PATH});
  }

  // The assertions end this helper and not the test that called it, so after a failed file the
  // caller still goes on to the next one.
  void ExpectSameAsAdmesh(const std::string& path) {
    Measure ours, theirs;
    std::string output;
    ASSERT_TRUE(Admesh(path, &theirs)) << "admesh could not read " << path;
    ASSERT_TRUE(Dump(path, &ours, &output)) << output;
    EXPECT_EQ(ours.triangles, theirs.triangles) << path;
    for (int a = 0; a < 3; ++a) {
      // admesh prints six decimals; the block keeps floats of the coordinates times 1000.
      double tolerance = 2e-6 + 1e-6 * std::max(std::fabs(theirs.minimum[a]), std::fabs(theirs.maximum[a]));
      EXPECT_NEAR(ours.minimum[a], theirs.minimum[a], tolerance) << path << " axis " << a;
      EXPECT_NEAR(ours.maximum[a], theirs.maximum[a], tolerance) << path << " axis " << a;
    }
  }

  testing::TempDir dir_;
};

TEST_F(DumpTool, CorpusFilesGiveAdmeshsTriangleCountsAndBounds) {
  for (const char* name : {"assimp_3DSMaxExport.STL", "assimp_Spider_ascii.stl", "assimp_Spider_binary.stl",
                           "trimesh_1002_tray_bottom_ascii_sw.STL", "trimesh_round_stlb_asm.stl"})
    ExpectSameAsAdmesh(testing::CorpusDir() + "/stl/" + name);
}

TEST_F(DumpTool, FilesMadeByOpenscadAndAdmeshGiveAdmeshsFigures) {
  if (testing::FindProgram("openscad").empty()) GTEST_SKIP() << "openscad is not installed (Debian package openscad)";
  const std::string model = dir_ / "model.scad";
  // The box reaches from x = 15 to 19, beyond the sphere of radius 10, so the bounds are not the
  // same on the three axes and a mixed-up axis would show.
  testing::WriteText(model, "sphere(r=10, $fn=24); translate([15, 0, -3]) cube([4, 5, 6]);\n");
  for (const char* format : {"asciistl", "binstl"}) {
    const std::string out = dir_ / (std::string(format) + ".stl");
    testing::CommandResult run = testing::RunCommand({"openscad", "-o", out, "--export-format", format, model});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSameAsAdmesh(out);
  }
  // admesh's own writers, from the ASCII file: a binary with its header, and ASCII again.
  const std::string binary = dir_ / "admesh_b.stl", ascii = dir_ / "admesh_a.stl";
  // Depends on the loop above having written asciistl.stl; one run writes both files.
  ASSERT_EQ(testing::RunCommand({"admesh", "-c", "-b", binary, "-a", ascii, dir_ / "asciistl.stl"}).status, 0);
  ExpectSameAsAdmesh(binary);
  ExpectSameAsAdmesh(ascii);
}

TEST_F(DumpTool, ABinaryFileWhoseHeaderStartsSolidIsReadAsBinary) {
  const std::string path = dir_ / "solid_header.stl";
  // The header has both words of the text test, so recognition by words would call it ASCII. The
  // size, 84 + 7 x 50 = 434, is tested first and settles it.
  testing::WriteBytes(path, BinaryStl(Facets(7), "solid ASCII-looking header with the word facet"));
  ExpectSameAsAdmesh(path);
  Measure m;
  std::string output;
  ASSERT_TRUE(Dump(path, &m, &output));
  EXPECT_NE(output.find("Stereolithography Binary"), std::string::npos) << output;
  EXPECT_EQ(m.triangles, 7u);
}

TEST_F(DumpTool, AHostileCountIsRefusedWithoutReadingPastTheFile) {
  const std::string path = dir_ / "hostile.stl";
  // The count whose 32-bit size comes to the 138 bytes of the file, this time through the whole
  // tool and not the filter alone.
  std::vector<uint8_t> wrapped = BinaryStl({}, "binary", 85899347);
  wrapped.resize(138, 0);
  testing::WriteBytes(path, wrapped);
  testing::CommandResult run = testing::RunCommand({LUMEN_KVDUMP_PATH, path});
  // The exit status and the message together show an orderly refusal; a crash would give neither.
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.err.find("not a format this viewer reads"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lumen
