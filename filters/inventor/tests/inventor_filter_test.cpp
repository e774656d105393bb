// The Inventor filter against a scripted reader server: parts, assemblies and drawing sheets as the
// engine loads them, the server's numbers checked before use, and what a load says without a server.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_child_walk.h"
#include "kernel/unicode.h"
#include "kv_filter_inventor.h"
#include "oleauto/error_info.h"
#include "scripted_reader.h"
#include "storage/storage.h"
#include "testing/test_support.h"

namespace lumen::inventor::testing {
namespace {

using lumen::testing::NodeAttribute;

// The 3D blocks of a node, in order.
std::vector<const kv::Content3D*> Blocks(IDispatch* node, std::vector<ComPtr<IDispatch>>* objects = nullptr) {
  return lumen::testing::Blocks3D(node, objects);
}

// Vertices, not triangles, for each primitive: one batch of 199 triangles shows as 597.
std::vector<uint32_t> Counts(const kv::Content3D& block) {
  std::vector<uint32_t> counts;
  for (const kv::Primitive3D& p : block.primitives) counts.push_back(p.count);
  return counts;
}

// Gives each test registered servers, a temporary folder and a scripted reader. The reader can be
// reached only while a ReaderRegistration lives, so a test without one sees a system with no
// Inventor server.
class InventorFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    lumen::testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_TERN_PATH, LUMEN_GANNET_PATH});
  }
  void TearDown() override {
    // The filter holds a reference to the document, so it is let go before the document closes.
    filter_ = nullptr;
    if (document_) document_->Close();
  }

  // A compound file, with the "RSeStorage" storage of Inventor files unless told otherwise.
  std::string WriteFile(const std::string& name, bool inventor = true) {
    const std::string path = dir_ / name;
    // Names may hold folders, as the long-path test needs.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::u16string wide = Utf8ToUtf16(path);
    ComPtr<IStorage> root, sub;
    // One storage without contents is enough: the filter looks for its name, and what gets drawn
    // comes from the scripted reader.
    EXPECT_EQ(StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.put()), S_OK);
    const std::u16string subName = Utf8ToUtf16(inventor ? "RSeStorage" : "Other");
    EXPECT_EQ(root->CreateStorage(subName.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, sub.put()),
              S_OK);
    sub = nullptr;
    // Both storages are released on return, which ends the exclusive hold before the test opens
    // the file.
    root->Commit(0);
    return path;
  }
  // Fills document_ and filter_, which the other helpers then use.
  HRESULT Open(const std::string& path) {
    return lumen::testing::OpenWithFilter("Tern.KvFilterInventor", path, &document_, &filter_);
  }
  HRESULT GetNode(const Variant& spec, bool load, ComPtr<IDispatch>* node = nullptr) {
    return lumen::testing::GetFilterNode(filter_.get(), spec, load, node);
  }
  ComPtr<IDispatch> Contents() { return lumen::testing::ContentsOf(document_.get()); }

  // A part document whose first body is `body`, with a colour object when given.
  static ComPtr<Object> PartDocument(IDispatch* body, IDispatch* colour = nullptr, LONG major = 11) {
    // Holds what LoadPart asks for on its way to a body. The definition detail must be there even
    // though nothing reads it, or the load would fail. A null body gives an empty collection, so
    // asking for item 1 fails and the load ends with S_FALSE.
    ComPtr<Object> document = MakeComObject<Object>(), definition = MakeComObject<Object>();
    definition->SetObject(kDefinitionDetail, MakeComObject<Object>().get());
    definition->SetObject(kBodies, Collection(body ? std::vector<ComPtr<IDispatch>>{ComPtr<IDispatch>(body)}
                                                   : std::vector<ComPtr<IDispatch>>{})
                                       .get());
    document->SetObject(kComponentDefinition, definition.get());
    document->SetObject(kVersion, Version(major, 1).get());
    if (colour) document->SetObject(kPartColour, colour);
    return document;
  }

  ComPtr<Reader> reader_ = MakeComObject<Reader>();
  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
  lumen::testing::TempDir dir_;
};

// Opening needs no reader, so none is registered here.
TEST_F(InventorFilter, KnowsItsFilesByTheirStorageAndKindByTheirExtension) {
  struct Case {
    std::string path;
    HRESULT result;
    LONG docType;
    const char* format;
  };
  // The first file has the right extension but lacks the storage. The capitals check that case
  // does not matter, and the last name checks that an unknown extension means a part.
  const Case cases[] = {
      {WriteFile("plain.ipt", false), E_FAIL, 0, nullptr},
      {WriteFile("part.ipt"), S_OK, 4, "AutoDesk Inventor Part"},
      {WriteFile("ASSEMBLY.IAM"), S_OK, 4, "AutoDesk Inventor Assembly"},
      {WriteFile("sheets.idw"), S_OK, 3, "AutoDesk Inventor Drawing"},
      {WriteFile("other.name"), S_OK, 4, "AutoDesk Inventor Part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(Open(c.path), c.result);
    // A refused file must leave no contents behind, and there is nothing more to check on it.
    if (FAILED(c.result)) {
      EXPECT_FALSE(Contents());
      continue;
    }
    // Starts at a value the check does not accept, so it fails if the attribute call writes no
    // flags.
    LONG flags = -1;
    EXPECT_EQ(NodeAttribute(document_.get(), "DocType", &flags).lVal, c.docType);
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(NodeAttribute(document_.get(), "Format", &flags).Utf8(), c.format);
    EXPECT_EQ(flags, 0);
    // TotalNodes is put by a load, so after opening alone it must be missing.
    EXPECT_EQ(NodeAttribute(Contents().get(), "TotalNodes").vt, VT_EMPTY);
  }
  // A plain file is a stream, which no Inventor file is.
  const std::string text = dir_ / "text.ipt";
  lumen::testing::WriteText(text, "not a compound file");
  EXPECT_EQ(Open(text), E_FAIL);
}

TEST_F(InventorFilter, PartTrianglesReachTheBlockScaledInBatchesOf199) {
  struct Case {
    int triangles;
    std::vector<uint32_t> counts;
  };
  // 450 triangles make 199 + 199 + 52, or 597, 597 and 156 vertices. 199 fill one batch exactly
  // and must not be split, and 0 must add no primitive.
  for (const Case& c : {Case{450, {597, 597, 156}}, Case{199, {597}}, Case{0, {}}}) {
    SCOPED_TRACE(c.triangles);
    ComPtr<Body> body = Body::Triangles(c.triangles);
    // Major version 12 is the first shown as a year: 1996 + 12 = 2008.
    reader_->document = PartDocument(body.get(), nullptr, 12);
    ReaderRegistration registration(reader_.get());
    const std::string path = WriteFile("part" + std::to_string(c.triangles) + ".ipt");
    ASSERT_EQ(Open(path), S_OK);
    // Loaded although the caller did not ask for it: a node not loaded is always loaded.
    ComPtr<IDispatch> node;
    // The empty variant stands for the default node, which is why Default is expected on it below.
    ASSERT_EQ(GetNode(Variant(), false, &node), S_OK);
    EXPECT_EQ(NodeAttribute(node.get(), "Loaded").boolVal, VARIANT_TRUE);
    EXPECT_DOUBLE_EQ(NodeAttribute(node.get(), "OriginalScaling").dblVal, 1000.0);
    EXPECT_EQ(NodeAttribute(node.get(), "Default").boolVal, VARIANT_TRUE);
    EXPECT_EQ(NodeAttribute(Contents().get(), "TotalNodes").lVal, 1);
    EXPECT_EQ(NodeAttribute(document_.get(), "Format").Utf8(), "AutoDesk Inventor 2008 Part");
    EXPECT_EQ(NodeAttribute(document_.get(), "Releasable").boolVal, VARIANT_TRUE);
    // With no other name to go by, the server is given the path of the file itself.
    EXPECT_EQ(reader_->opened.back(), Utf8ToUtf16(path));
    // Shows that the tolerance the body offered is the one it was asked to use.
    EXPECT_DOUBLE_EQ(body->usedTolerance, 0.05);
    const std::vector<const kv::Content3D*> blocks = Blocks(node.get());
    ASSERT_EQ(blocks.size(), 1u);
    // The block keeps one primitive a call; the flush of an empty batch adds none.
    EXPECT_EQ(Counts(*blocks[0]), c.counts);
    if (c.triangles > 0) {
      // Without a colour object the part is grey.
      EXPECT_EQ(blocks[0]->styles.back(), (kv::Style3D{204, 204, 204}));
      // The last three floats are the last vertex, so this also shows that the closing flush kept
      // its data. Divided by the scale of 1000, the server's vertex was 0.25, -1, 2.
      const std::vector<float> last(blocks[0]->positions.end() - 3, blocks[0]->positions.end());
      EXPECT_EQ(last, (std::vector<float>{250, -1000, 2000}));
      // Normals pass through the same factor, so 0, 0, 1 arrives as 0, 0, 1000.
      const std::vector<float> normal(blocks[0]->normals.end() - 3, blocks[0]->normals.end());
      EXPECT_EQ(normal, (std::vector<float>{0, 0, 1000}));
    }
    // Lets go of this case's filter before the next case opens its file.
    filter_ = nullptr;
  }
}

TEST_F(InventorFilter, PartTakesItsColourAndVersionAndDropsTrianglesOfNoVertex) {
  struct Case {
    LONG major;
    const char* format;
  };
  // 9 lies below 12 and stays a plain number; 13 and 19 become 1996 + 13 = 2009 and 1996 + 19 =
  // 2015.
  for (const Case& c : {Case{9, "AutoDesk Inventor 9 Part"}, Case{13, "AutoDesk Inventor 2009 Part"},
                        Case{19, "AutoDesk Inventor 2015 Part"}}) {
    SCOPED_TRACE(c.major);
    ComPtr<Body> body = Body::Triangles(2);
    // Indices from the server that name no vertex drop their triangle.
    body->indices.insert(body->indices.end(), {0, 1, 3, -1, 0, 1, 0, 2, 1 << 30});
    reader_->document = PartDocument(body.get(), Colour(10, 20, 30).get(), c.major);
    ReaderRegistration registration(reader_.get());
    // Every case uses the same name; STGM_CREATE replaces the file of the case before.
    ASSERT_EQ(Open(WriteFile("coloured.ipt")), S_OK);
    ComPtr<IDispatch> node;
    ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
    EXPECT_EQ(NodeAttribute(document_.get(), "Format").Utf8(), c.format);
    const std::vector<const kv::Content3D*> blocks = Blocks(node.get());
    ASSERT_EQ(blocks.size(), 1u);
    // The two good triangles are still drawn: a bad index costs its own triangle, not the body.
    EXPECT_EQ(blocks[0]->TriangleCount(), 2u);
    // The three channels differ, so a mix-up of their order would show.
    EXPECT_EQ(blocks[0]->styles.back(), (kv::Style3D{10, 20, 30}));
    filter_ = nullptr;
  }
}

TEST_F(InventorFilter, PartWithoutBodyStaysUnloadedAndLongPathsReachTheServerWhole) {
  // No body, so LoadPart ends with S_FALSE.
  reader_->document = PartDocument(nullptr);
  ReaderRegistration registration(reader_.get());
  // Adds folders of 40 letters and a slash until 300 is reached: 1 + 8 * 41 = 329. The path gets
  // long while each single name stays short enough for a file system.
  std::string deep = "d";
  while (deep.size() < 300) deep += std::string(40, 'x') + "/";
  const std::string path = WriteFile(deep + "part.ipt");
  ASSERT_GT(path.size(), 300u);
  ASSERT_EQ(Open(path), S_OK);
  ComPtr<IDispatch> node;
  // The caller sees S_OK, because GetNodeOf turns the loader's S_FALSE into the result of handing
  // out the node.
  EXPECT_EQ(GetNode(Variant(), true, &node), S_OK);
  ASSERT_TRUE(node);
  EXPECT_EQ(NodeAttribute(node.get(), "Loaded").boolVal, VARIANT_FALSE);
  ASSERT_EQ(reader_->opened.size(), 1u);
  // Compares the whole path, so a name cut at a fixed buffer length would fail here.
  EXPECT_EQ(reader_->opened[0], Utf8ToUtf16(path));
}

// No ReaderRegistration is made, so creating the server fails for all three kinds, each of which
// has its own loader.
TEST_F(InventorFilter, WithoutAServerLoadsFailAndSaySo) {
  for (const char* name : {"part.ipt", "assembly.iam", "drawing.idw"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Open(WriteFile(name)), S_OK);
    ComPtr<IDispatch> node;
    const HRESULT hr = GetNode(Variant(), true, &node);
    // The activation's own code must come through, not a general E_FAIL.
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    // The error object is taken straight after the call, before other calls could replace it.
    std::optional<ErrorDetails> why = TakeErrorDetails();
    ASSERT_TRUE(why);
    EXPECT_EQ(why->description, kInventorUnreadable);
    // The node is handed out along with the failure, and it carries the same code in LoadResult.
    ASSERT_TRUE(node);
    EXPECT_EQ(NodeAttribute(node.get(), "Loaded").boolVal, VARIANT_FALSE);
    EXPECT_EQ(NodeAttribute(node.get(), "LoadResult").lVal, hr);
    // LoadPart creates the server before its block, so a failed load leaves no empty block on the
    // node.
    EXPECT_TRUE(Blocks(node.get()).empty());
  }
}

TEST_F(InventorFilter, CorpusPartsGiveThePlainMessage) {
  const std::string dir = lumen::testing::CorpusDir() + "/inventor";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".ipt") continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    // Runs the dump tool as a process of its own, without the scripted reader, on real part files.
    lumen::testing::CommandResult dump = lumen::testing::RunCommand({LUMEN_KVDUMP_PATH, entry.path().string()});
    EXPECT_EQ(dump.status, 3) << dump.err;
    // 0x80040154 is REGDB_E_CLASSNOTREG, the code for a class that is not registered.
    EXPECT_NE(dump.err.find(std::string("failed 0x80040154: ") + kInventorUnreadable), std::string::npos) << dump.err;
    // The format is printed although the load failed, and it has no version because no server told
    // one.
    EXPECT_NE(dump.out.find("Format = \"AutoDesk Inventor Part\""), std::string::npos) << dump.out;
  }
  // Without this count a folder with no parts would let the test pass with nothing checked.
  EXPECT_GE(files, 3);
}

// An assembly of a sub-assembly of three parts and a part of its own.
TEST_F(InventorFilter, AssemblyBlocksFollowOccurrencesOneLevelDeep) {
  // Makes an occurrence with one body. Kind 1 is simply not kSubAssemblyKind, which is all the
  // filter compares with. It has no colour of its own, so a red block below must have taken the
  // sub-assembly's.
  auto part = [](const char* name, int triangles) {
    ComPtr<Occurrence> occurrence = MakeComObject<Occurrence>();
    occurrence->Set(kOccurrenceName, Variant(name));
    occurrence->Set(kOccurrenceKind, Variant(int32_t{1}));
    occurrence->SetObject(kOccurrenceBodies, Collection({ComPtr<IDispatch>(Body::Triangles(triangles).get())}).get());
    return occurrence;
  };
  ComPtr<Occurrence> sub = MakeComObject<Occurrence>();
  sub->Set(kOccurrenceName, Variant("Frame"));
  sub->Set(kOccurrenceKind, Variant(int32_t{kSubAssemblyKind}));
  sub->SetObject(kOccurrenceColour, Colour(200, 0, 0).get());
  ComPtr<Occurrence> empty = MakeComObject<Occurrence>();  // no bodies: skipped
  // The bodies have 1, 2 and 3 triangles and the bolt 4, so a block's triangle count tells which
  // occurrence it came from. The empty one sits in the middle to show that the walk goes on past
  // it.
  sub->SetObject(kSubOccurrences, Collection({ComPtr<IDispatch>(part("Rail:1", 1).get()), ComPtr<IDispatch>(empty.get()),
                                              ComPtr<IDispatch>(part("Rail:2", 2).get()),
                                              ComPtr<IDispatch>(part("Post:1", 3).get())})
                                      .get());
  ComPtr<Occurrence> bolt = part("Bolt:1", 4);
  // An occurrence directly in the assembly is its own colour source.
  bolt->SetObject(kOccurrenceColour, Colour(0, 0, 250).get());
  ComPtr<AssemblyDocument> assembly = MakeComObject<AssemblyDocument>();
  // A major version of 13 gives the 2009 expected in the format text.
  assembly->SetObject(kVersion, Version(13, 0).get());
  assembly->definition->occurrences = {ComPtr<IUnknown>(static_cast<IInventorItem*>(sub.get())),
                                       ComPtr<IUnknown>(static_cast<IInventorItem*>(bolt.get()))};
  reader_->document = ComPtr<IDispatch>(static_cast<IDispatch*>(assembly.get()));
  ReaderRegistration registration(reader_.get());

  const std::string path = WriteFile("rack.iam");
  ASSERT_EQ(Open(path), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(reader_->opened.back(), Utf8ToUtf16(path));
  EXPECT_EQ(NodeAttribute(node.get(), "Loaded").boolVal, VARIANT_TRUE);
  EXPECT_DOUBLE_EQ(NodeAttribute(node.get(), "OriginalScaling").dblVal, 1000.0);
  EXPECT_EQ(NodeAttribute(document_.get(), "Format").Utf8(), "AutoDesk Inventor 2009 Assembly");
  std::vector<ComPtr<IDispatch>> objects;
  const std::vector<const kv::Content3D*> blocks = Blocks(node.get(), &objects);
  // Five occurrences were looked at for bodies, and the empty one gave no block.
  ASSERT_EQ(blocks.size(), 4u);
  const char* names[] = {"Rail:1", "Rail:2", "Post:1", "Bolt:1"};
  const kv::Style3D colours[] = {{200, 0, 0}, {200, 0, 0}, {200, 0, 0}, {0, 0, 250}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(NodeAttribute(objects[i].get(), "BlockName").Utf8(), names[i]);
    EXPECT_EQ(NodeAttribute(objects[i].get(), "BlockDefState").boolVal, VARIANT_TRUE);
    EXPECT_EQ(blocks[i]->styles.back(), colours[i]);
    // Block 0 has 1 triangle and block 3 has 4. The blocks share one batch buffer, so leftovers
    // from the block before would show here.
    EXPECT_EQ(blocks[i]->TriangleCount(), i + 1);
  }
  Variant refs = NodeAttribute(node.get(), "BlockRefs");
  ASSERT_EQ(refs.vt, VT_DISPATCH);
  ComPtr<IKvBlockRefs> list;
  refs.pdispVal->QueryInterface(IKvBlockRefs::kIid, list.put_void());
  LONG count = 0;
  list->Count(&count);
  // The list must hold the same four blocks as the node.
  EXPECT_EQ(count, 4);

  // The document's original URL is what the server opens.
  const std::string elsewhere = dir_ / "elsewhere.iam";
  // Opened again so that the node is not loaded yet; a loaded one would be handed out without
  // asking the server.
  ASSERT_EQ(Open(path), S_OK);
  Bstr key(kv::kOriginalUrl);
  // Put between opening and loading, because the filter reads this attribute when the load begins.
  document_->PutAttribute(key.get(), Variant(elsewhere), 2);
  ASSERT_EQ(GetNode(Variant(), true), S_OK);
  EXPECT_EQ(reader_->opened.back(), Utf8ToUtf16(elsewhere));
}

// Adds a scripted drawing to the fixture. The sheet files are gone once a load ends, so written_
// keeps which sheets were written, in what order and where.
class InventorDrawing : public InventorFilter {
 protected:
  // A drawing of sheets of the given names and paper; each sheet's writer writes an ASCII STL file, the
  // nested document's stand-in for DWF, and notes where.
  void MakeDrawing(const std::vector<std::tuple<const char*, LONG, LONG>>& sheets) {
    std::vector<ComPtr<IDispatch>> items;
    for (const auto& [name, size, orientation] : sheets) {
      ComPtr<Object> sheet = MakeComObject<Object>(), writer = MakeComObject<Object>();
      sheet->Set(kSheetName, Variant(name));
      sheet->Set(kSheetSize, Variant(static_cast<int32_t>(size)));
      sheet->Set(kSheetOrientation, Variant(static_cast<int32_t>(orientation)));
      // The writer runs long after this loop, so it keeps its own copy of the sheet's name.
      writer->On(kWriteSheet, [this, sheetName = std::string(name)](std::vector<VARIANT*>& args, VARIANT*) {
        if (args.size() != 2) return DISP_E_BADPARAMCOUNT;
        written_.push_back({sheetName, Variant(*args[0]).Utf8(), Variant(*args[1]).Utf8()});
        // One triangle is enough for the nested document to open and give a page.
        lumen::testing::WriteText(written_.back()[2],
                                  "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                  "endloop\nendfacet\nendsolid s\n");
        return S_OK;
      });
      sheet->SetObject(kSheetWriter, writer.get());
      items.emplace_back(sheet.get());
    }
    ComPtr<Object> document = MakeComObject<Object>();
    document->SetObject(kSheets, Collection(items).get());
    document->SetObject(kVersion, Version(12, 0).get());
    reader_->document = ComPtr<IDispatch>(document.get());
  }
  std::vector<std::array<std::string, 3>> written_;  // sheet, format, path
};

TEST_F(InventorDrawing, SheetsBecomeNodesAndEachLoadsItsOwnSheet) {
  // Code 9996 is listed as 420 by 297. An orientation other than 10242, which is
  // kOrientationAsListed, swaps the two, and 9985 is in no entry of the paper table.
  MakeDrawing({{"Sheet:1", 9996, kOrientationAsListed}, {"Sheet:2", 9996, 10241}, {"Sheet:3", 9985, 10242}});
  ReaderRegistration registration(reader_.get());
  ASSERT_EQ(Open(WriteFile("plan.idw")), S_OK);
  ComPtr<IDispatch> first;
  ASSERT_EQ(GetNode(Variant(), true, &first), S_OK);
  // The first sheet's load counts the sheets and makes nodes for the others.
  EXPECT_EQ(NodeAttribute(Contents().get(), "TotalNodes").lVal, 3);
  // Making those nodes must not write their sheets: one load, one file.
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0][0], "Sheet:1");
  EXPECT_EQ(written_[0][1], "DWF");
  EXPECT_EQ(std::filesystem::path(written_[0][2]).filename(), "kvtemp.dwf");
  // The private folder must be gone too, not just the file in it.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(written_[0][2]).parent_path()));
  EXPECT_DOUBLE_EQ(NodeAttribute(first.get(), "LimitMaxX").dblVal, 420.0);
  EXPECT_DOUBLE_EQ(NodeAttribute(first.get(), "LimitMaxY").dblVal, 297.0);
  EXPECT_EQ(NodeAttribute(first.get(), "Loaded").boolVal, VARIANT_TRUE);
  EXPECT_EQ(NodeAttribute(document_.get(), "Format").Utf8(), "AutoDesk Inventor 2008 Drawing");
  // The nested page hangs under the sheet with what it says of its scale; it has no pen table.
  EXPECT_DOUBLE_EQ(NodeAttribute(first.get(), "OriginalScaling").dblVal, 1000.0);
  EXPECT_EQ(NodeAttribute(first.get(), "PenTable").vt, VT_EMPTY);
  LONG children = 0;
  ComPtr<IKvChildren> list;
  first->QueryInterface(IKvChildren::kIid, list.put_void());
  list->ChildCount(&children);
  // The single child is the nested document's page.
  EXPECT_EQ(children, 1);

  // Sheets 2 and 3 have nodes of their names, not loaded; sheet 2 is turned, sheet 3 of no paper size.
  for (const char* name : {"Sheet:2", "Sheet:3"}) {
    ComPtr<IDispatch> node;
    Contents()->QueryInterface(IID_IDispatch, node.put_void());
    ComPtr<IKvChildren> contents;
    Contents()->QueryInterface(IKvChildren::kIid, contents.put_void());
    contents->GetChild(Variant(name), nullptr, nullptr, node.put());
    ASSERT_TRUE(node) << name;
    EXPECT_EQ(NodeAttribute(node.get(), "Loaded").boolVal, VARIANT_FALSE);
    EXPECT_EQ(NodeAttribute(node.get(), "NodeID").Utf8(), name);
  }
  ComPtr<IDispatch> second, third, none;
  ASSERT_EQ(GetNode(Variant("Sheet:2"), true, &second), S_OK);
  // Turned paper: width and height have changed places against the first sheet.
  EXPECT_DOUBLE_EQ(NodeAttribute(second.get(), "LimitMaxX").dblVal, 297.0);
  EXPECT_DOUBLE_EQ(NodeAttribute(second.get(), "LimitMaxY").dblVal, 420.0);
  ASSERT_EQ(GetNode(Variant("Sheet:3"), true, &third), S_OK);
  // A size without an entry puts no limits at all, rather than zeros.
  EXPECT_EQ(NodeAttribute(third.get(), "LimitMaxX").vt, VT_EMPTY);
  // A name no sheet has draws the last sheet.
  ASSERT_EQ(GetNode(Variant("Sheet:9"), true, &none), S_OK);
  // Four loads made four files, so no sheet was written twice or taken from an earlier load.
  ASSERT_EQ(written_.size(), 4u);
  EXPECT_EQ(written_[1][0], "Sheet:2");
  EXPECT_EQ(written_[2][0], "Sheet:3");
  // The search leaves the last sheet it fetched in hand when no name matches, so "Sheet:9" writes
  // "Sheet:3".
  EXPECT_EQ(written_[3][0], "Sheet:3");
  // The node made for the unknown name does not change the count, which is that of the drawing's
  // sheets.
  EXPECT_EQ(NodeAttribute(Contents().get(), "TotalNodes").lVal, 3);
}

TEST_F(InventorDrawing, AFailedSheetLoadIsRecordedNotMarkedLoaded) {
  MakeDrawing({{"Sheet:1", 9997, kOrientationAsListed}});
  ReaderRegistration registration(reader_.get());
  // Without the filter that reads the nested file the sheet cannot be shown.
  lumen::testing::CallServerEntry(LUMEN_GANNET_PATH, "DllUnregisterServer");
  ASSERT_EQ(Open(WriteFile("plan.idw")), S_OK);
  ComPtr<IDispatch> node;
  // The server does its part here; the failure comes from opening the nested document.
  EXPECT_EQ(GetNode(Variant(), true, &node), E_FAIL);
  ASSERT_TRUE(node);
  EXPECT_EQ(NodeAttribute(node.get(), "Loaded").boolVal, VARIANT_FALSE);
  EXPECT_EQ(NodeAttribute(node.get(), "LoadResult").lVal, E_FAIL);
  ASSERT_EQ(written_.size(), 1u);
  // The folder is removed on the failing way out as well.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(written_[0][2]).parent_path()));
  // Asked again, it is tried again.
  EXPECT_EQ(GetNode(Variant(), true), E_FAIL);
  // A second file was written, so the failed node was not taken for a loaded one.
  EXPECT_EQ(written_.size(), 2u);
}

TEST_F(InventorFilter, BothFilterInterfacesServeTheSameObject) {
  reader_->document = PartDocument(Body::Triangles(1).get());
  ReaderRegistration registration(reader_.get());
  ASSERT_EQ(Open(WriteFile("part.ipt")), S_OK);
  ComPtr<IKvFilterEx> extended;
  // The extended interface is asked of the object that is already open, so GetNodeOf works on the
  // state that Open left.
  ASSERT_EQ(filter_->QueryInterface(IKvFilterEx::kIid, extended.put_void()), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(extended->GetNodeOf(Contents().get(), Variant(), VARIANT_TRUE, node.put()), S_OK);
  EXPECT_EQ(NodeAttribute(node.get(), "Loaded").boolVal, VARIANT_TRUE);
  // A document is not a contents object, so it is refused before any node is made.
  EXPECT_EQ(extended->GetNodeOf(document_.get(), Variant(), VARIANT_TRUE, node.put()), E_FAIL);
  // A fractional number is no valid way to name a node.
  EXPECT_EQ(extended->GetNodeOf(Contents().get(), Variant(2.5), VARIANT_TRUE, node.put()), E_FAIL);
}

}  // namespace
}  // namespace lumen::inventor::testing
