// The SolidWorks filter through the engine: registration, the document open (header test, kind by
// name, release by file version, preview), node loading with the summary information, and failures
// that end as E_FAIL with a reason.
#include <unistd.h>

#include "com/registry_value.h"
#include "filter_module.h"
#include "oleauto/error_info.h"
#include "solidworks_fixture.h"

namespace lumen::solidworks::testing {
namespace {

// The key is relative to HKEY_LOCAL_MACHINE for the registry calls. The hive text check below
// spells the path out itself, since a plain string search is case-sensitive and the file has
// SOFTWARE in capitals.
std::string Row() { return "Software\\Kelvanto\\KvFilters\\KvFilterSolidWorks"; }

TEST_F(SolidWorksFilterTest, RegistrationWritesTheClassAndTheFilterRow) {
  // One map drives both checks, through the registry calls and in the hive text, so the two cannot
  // drift apart in what they expect.
  const std::map<std::string, std::string> row = {{"ProgID", "Kestrel.KvFilterSolidWorks"},
                                                  {"Group", "Vector3D"},
                                                  {"Format", "SolidWorks 3D Format"},
                                                  {"Extension", "*.SLDPRT,*.SLDASM,*.SLDDRW"},
                                                  {"Version", ModuleProductVersion(LUMEN_KESTREL_PATH)},
                                                  {"AppID", "KvFilterSolidWorks"}};
  for (const auto& [name, value] : row) EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Row(), name.c_str()), value) << name;
  EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, Row(), "Setup"));
  const std::string clsid = "CLSID\\{8D3CA7CF-F4EF-11D3-BFAF-00A0C9442C18}";
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsid), "KvFilterSolidWorks Class");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32"), LUMEN_KESTREL_PATH);
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, clsid + "\\TypeLib"), "{8D3CA7C2-F4EF-11D3-BFAF-00A0C9442C18}");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Kestrel.KvFilterSolidWorks\\CurVer"), "Kestrel.KvFilterSolidWorks.1");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Kestrel.KvFilterSolidWorks.1\\CLSID"),
            "{8D3CA7CF-F4EF-11D3-BFAF-00A0C9442C18}");
  // The build tree's registry (a hive text with CR LF line ends) holds the same row.
  const std::string hive = lumen::testing::ReadText(std::string(LUMEN_BINARY_DIR) + "/registry/HKEY_LOCAL_MACHINE.reg");
  // The closing bracket and line end are part of the search, so a key that merely begins with the
  // same name does not match.
  const size_t section = hive.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvanto\\KvFilters\\KvFilterSolidWorks]\r\n");
  // Must stop the test here: substr throws when its start is npos.
  ASSERT_NE(section, std::string::npos);
  // Cuts the section at the first blank line, so that a value in a later key cannot satisfy the
  // checks. If this section is the last and no blank line follows, the count becomes huge and
  // substr simply runs to the end of the text.
  const std::string rows = hive.substr(section, hive.find("\r\n\r\n", section) - section);
  for (const auto& [name, value] : row)
    EXPECT_NE(rows.find("\"" + name + "\"=\"" + value + "\""), std::string::npos) << name << " in " << rows;

  // The object answers its four interfaces and no other.
  ComPtr<IKvFilter> filter;
  ASSERT_EQ(CreateInstanceByProgID("Kestrel.KvFilterSolidWorks", CLSCTX_INPROC_SERVER, &filter), S_OK);
  ComPtr<ISupportErrorInfo> errors;
  ASSERT_EQ(filter->QueryInterface(IID_ISupportErrorInfo, errors.put_void()), S_OK);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IKvFilter::kIid), S_OK);
  ComPtr<IDispatch> dispatch;
  // IDispatch stands in for the interfaces that must be refused.
  EXPECT_EQ(filter->QueryInterface(IID_IDispatch, dispatch.put_void()), E_NOINTERFACE);
}

TEST_F(SolidWorksFilterTest, DocumentsByNameHeaderAndFileVersion) {
  struct Case {
    const char* name;
    uint32_t version;
    const char* header;
    Bytes headerBytes;
    HRESULT result;
    // Parts and assemblies both expect 4 and drawings 3. The 0 in the refused rows is not
    // compared, because the loop leaves them early.
    int32_t docType;
    const char* format;
    // Whether the contents carry a node total as VT_I4: expected for parts and assemblies, absent
    // for drawings.
    bool totalNodes;
  };
  const Bytes header = HeaderStream();
  const Bytes shortHeader(header.begin(), header.begin() + 15);
  // A full-length header with one byte changed, so the refusal comes from its content and not from
  // its size.
  Bytes otherClass = header;
  otherClass[6] = 'x';
  // Neighbouring versions pin the release limits: 816 is still 97 Plus and 817 is 98, 3799 is 2007
  // and 3800 is 2008. The names mix upper and lower case and cover the short extensions too.
  // Header and Header2 are both accepted as stream names, Header3 is not. Each refused row differs
  // from a good one in a single respect.
  const Case cases[] = {
      {"Bracket.SLDPRT", 3000, "Header", header, S_OK, 4, "SolidWorks 2005 Part", true},
      {"gear.prt", 816, "Header", header, S_OK, 4, "SolidWorks 97 Plus Part", true},
      {"fixture.sldlfp", 817, "Header2", header, S_OK, 4, "SolidWorks 98 Part", true},
      {"hub.SLDASM", 3000, "Header", header, S_OK, 4, "SolidWorks 2005 Assembly", true},
      {"hub2.asm", 2500, "Header", header, S_OK, 4, "SolidWorks 2004 Assembly", true},
      {"sheet.slddrw", 3800, "Header", header, S_OK, 3, "SolidWorks 2008 Drawing", false},
      {"sheet2.DRW", 3799, "Header", header, S_OK, 3, "SolidWorks 2007 Drawing", false},
      {"part.dwg", 3000, "Header", header, E_FAIL, 0, nullptr, false},
      {"short.sldprt", 3000, "Header", shortHeader, E_FAIL, 0, nullptr, false},
      {"other.sldprt", 3000, "Header", otherClass, E_FAIL, 0, nullptr, false},
      {"noheader.sldprt", 3000, "Header3", header, E_FAIL, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SolidWorksFile file;
    file.version = c.version;
    file.header = c.header;
    file.headerBytes = c.headerBytes;
    EXPECT_EQ(OpenFile(c.name, file), c.result) << c.name;
    // Read before the branch because both outcomes check it: a refused file must leave the
    // document without a type and without contents.
    const Variant docType = Attribute(document_.get(), kv::kDocType);
    if (c.result != S_OK) {
      EXPECT_EQ(docType.vt, VT_EMPTY) << c.name;
      EXPECT_EQ(Contents(), nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(docType.lVal, c.docType) << c.name;
    EXPECT_EQ(Attribute(document_.get(), kv::kFormat), Variant(c.format)) << c.name;
    EXPECT_EQ(Attribute(Contents().get(), kv::kTotalNodes).vt, c.totalNodes ? VT_I4 : VT_EMPTY) << c.name;
  }
}

TEST_F(SolidWorksFilterTest, AFileThatWillNotOpenByItsPathIsRefused) {
  const std::string path = dir_ / "moved.sldprt";
  ASSERT_TRUE(SolidWorksFile{}.Write(path));
  // The objects are created by hand instead of through OpenFile, because the file has to move
  // between BindToStorage and OpenDocument.
  ASSERT_EQ(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_INPROC_SERVER, &document_), S_OK);
  ASSERT_EQ(CreateInstanceByProgID("Kestrel.KvFilterSolidWorks", CLSCTX_INPROC_SERVER, &filter_), S_OK);
  ComPtr<IKvDataObject> data;
  ASSERT_EQ(CreateInstanceByProgID(kv::kDataObjectProgId, CLSCTX_ALL, &data), S_OK);
  Bstr name(path);
  ASSERT_EQ(data->BindToStorage(name.get(), VARIANT_FALSE), S_OK);
  // The rename keeps the file's bytes whole and only takes away the bound path. The extension and
  // the default file are ones that open in the next test, so the path is what makes this open
  // fail.
  ASSERT_EQ(rename(path.c_str(), (dir_ / "elsewhere.sldprt").c_str()), 0);
  EXPECT_EQ(filter_->OpenDocument(data.get(), document_.get(), nullptr), E_FAIL);
  EXPECT_EQ(Attribute(document_.get(), kv::kFormat).vt, VT_EMPTY);
}

TEST_F(SolidWorksFilterTest, NodesAreAddressedByNameAndGetTheirFourAttributes) {
  ASSERT_EQ(OpenFile("part.sldprt", SolidWorksFile{}), S_OK);
  // An empty variant and either boolean select the same node, the one named Default.
  for (const Variant& spec : {Variant(), Variant(true), Variant(false)}) {
    ComPtr<IDispatch> node;
    ASSERT_EQ(GetNode(spec, false, &node), S_OK);
    ComPtr<IKvContents> contents;
    ASSERT_EQ(Contents().As(&contents), S_OK);
    ComPtr<IDispatch> byName;
    contents->GetChild(Variant("Default"), nullptr, nullptr, byName.put());
    // Compares the pointers, so the contents must hold the very node that GetNode returned and not
    // a second one with equal attributes.
    EXPECT_EQ(byName.get(), node.get());
  }
  ComPtr<IDispatch> sheet;
  ASSERT_EQ(GetNode(Variant("Sheet 2"), false, &sheet), S_OK);
  LONG flags = -1;
  // The node was asked for as Sheet 2, yet its node ID still reads Default.
  EXPECT_EQ(Attribute(sheet.get(), kv::kNodeID, &flags), Variant("Default"));
  EXPECT_EQ(flags, kv::kAttributeEngine);
  EXPECT_EQ(Attribute(sheet.get(), kv::kLoaded, &flags), Variant(false));
  EXPECT_EQ(flags, kv::kAttributeDefault);
  EXPECT_EQ(Attribute(sheet.get(), kv::kDefault), Variant(true));
  EXPECT_EQ(Attribute(sheet.get(), kv::kDirectionY), Variant(true));
  // Scale and summary belong to the load. GetNode was called with false, so both are still empty
  // here; the next test finds them after a load.
  EXPECT_EQ(Attribute(sheet.get(), kv::kOriginalScaling).vt, VT_EMPTY);
  EXPECT_EQ(Attribute(document_.get(), kv::kSummaryInformation).vt, VT_EMPTY);
  // A number is not taken as an index or turned into a name: 1.0 ends in E_FAIL. The plain VARIANT
  // holds a double and owns nothing, so it needs no clearing.
  VARIANT number;
  number.vt = VT_R8;
  number.dblVal = 1;
  ComPtr<IDispatch> none;
  EXPECT_EQ(filter_->GetNode(number, VARIANT_FALSE, none.put()), E_FAIL);
}

// The keys and values of the document's SummaryInformation set.
std::map<std::string, std::string> Summary(IKvDocument* document) {
  std::map<std::string, std::string> out;
  Variant set = lumen::testing::NodeAttribute(document, kv::kSummaryInformation);
  // A missing set gives an empty map, the same result as a set with none of the keys below.
  if (set.vt != VT_DISPATCH) return out;
  for (const char* key : {"Author", "Title", "Template", "Keywords", "AppName", "RevNumber", "Subject", "Comments",
                          "LastAuthor", "WordCount", "CharCount", "PageCount", "Category", "Company", "Manager"}) {
    Variant value = lumen::testing::NodeAttribute(set.pdispVal, key);
    // Only strings and VT_I4 are reported; a value of another type is left out as if absent.
    if (value.vt == VT_BSTR) out[key] = Utf16ToUtf8(value.bstrVal);
    if (value.vt == VT_I4) out[key] = std::to_string(value.lVal);
  }
  return out;
}

TEST_F(SolidWorksFilterTest, AnOldPartLoadsNoGeometryButItsSummaryAndScale) {
  SolidWorksFile file;
  file.version = 628;
  // Three bytes of junk: the load below still succeeds, so at this version they do not make it
  // fail.
  file.displayLists = {1, 2, 3};
  // The word count is given as a Short and is expected to be missing from the result, while the
  // title comes through.
  file.summary = {{PIDSI_TITLE, Text("Bracket")}, {PIDSI_WORDCOUNT, Short(12)}};
  ASSERT_EQ(OpenFile("old.sldprt", file), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(Attribute(node.get(), kv::kOriginalScaling), Variant(1000.0));
  EXPECT_EQ(Attribute(node.get(), kv::kLoaded), Variant(true));
  EXPECT_EQ(Summary(document_.get()), (std::map<std::string, std::string>{{"Title", "Bracket"}}));
  // Loaded: a second load reads nothing again.
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);

  // A drawing gets no scale; a file without summary properties gets no set.
  SolidWorksFile drawing;
  drawing.version = 3000;
  ASSERT_EQ(OpenFile("sheet.slddrw", drawing), S_OK);
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(Attribute(node.get(), kv::kOriginalScaling).vt, VT_EMPTY);
  EXPECT_EQ(Attribute(document_.get(), kv::kSummaryInformation).vt, VT_EMPTY);
}

TEST_F(SolidWorksFilterTest, ADamagedStreamFailsTheLoadWithItsReason) {
  SolidWorksFile file;
  file.displayListName = "Contents/DisplayLists__ZLB";
  // The block signature, a block of 100 bytes whose zlib data is junk, and the zero header.
  ArchiveWriter w;
  w.Raw({0x23, 0x1D, 0xD5, 0x71, 0xDA, 0x81, 0x48, 0xA2, 0xA8, 0x58, 0x98, 0xB2, 0x1B, 0x89, 0xEF, 0x99});
  // The 6 is the count of the stored bytes that follow it. The signature takes bytes 0 to 15, so
  // this block starts at byte 16, the offset that the error text must name.
  w.Dword(100).Dword(6).Raw({0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}).Dword(0).Dword(0);
  file.displayLists = w.bytes();
  file.summary = {{PIDSI_AUTHOR, Text("Ada")}};
  ASSERT_EQ(OpenFile("broken.sldprt", file), S_OK);
  ComPtr<IDispatch> node;
  EXPECT_EQ(GetNode(Variant(), true, &node), E_FAIL);
  // Taken right after the failing call, before another call can replace the error.
  const std::optional<ErrorDetails> why = TakeErrorDetails();
  ASSERT_TRUE(why);
  EXPECT_EQ(why->source, "Kestrel.KvFilterSolidWorks");
  // rfind from position 0 tests for a prefix, which leaves the rest of the message free. The
  // reason names the stream without its Contents folder.
  EXPECT_EQ(why->description.rfind("DisplayLists__ZLB: zlib data at byte 16", 0), 0u) << why->description;
  // The failed load still hands back the node, marked as not loaded and without a scale. The
  // summary is stored all the same.
  EXPECT_EQ(Attribute(node.get(), kv::kLoaded), Variant(false));
  EXPECT_EQ(Attribute(node.get(), kv::kOriginalScaling).vt, VT_EMPTY);
  EXPECT_EQ(Summary(document_.get()), (std::map<std::string, std::string>{{"Author", "Ada"}}));
}

TEST_F(SolidWorksFilterTest, PreviewsBecomeThumbnailsWithTheirRowsTopFirst) {
  struct Case {
    const char* what;
    Bytes dib;
    std::vector<Bytes> rows;  // top first, each row's first bytes
    // Expected number of palette entries. A colour count of 0 in the bitmap means the full set for
    // its depth, 256 at 8 bits and 16 at 4 bits; 24 bits has none.
    LONG palette;
  };
  // Bitmap data runs from the bottom row up. In the first case 02 05 puts two 5s in the bottom
  // row, 00 00 ends that row, 04 07 fills the top one and 00 01 ends the bitmap; pixels not
  // written stay 0. In the RLE4 case the absolute run gives 1, 2, 3, then 02 44 asks for two 4s:
  // one fills the fourth pixel and the other falls past the right edge and is dropped, leaving 12
  // 34.
  const Case cases[] = {
      {"RLE8", PackedDib(4, 2, 8, 1, 0, {0x02, 0x05, 0x00, 0x00, 0x04, 0x07, 0x00, 0x01}), {{7, 7, 7, 7}, {5, 5, 0, 0}}, 256},
      {"RLE8 ending early", PackedDib(4, 3, 8, 1, 16, {0x02, 0x05, 0x00, 0x01}), {{0, 0}, {0, 0}, {5, 5}}, 16},
      {"RLE4 absolute run", PackedDib(4, 1, 4, 2, 0, {0x00, 0x03, 0x12, 0x30, 0x02, 0x44, 0x00, 0x01}), {{0x12, 0x34}}, 16},
      {"24 bits", PackedDib(1, 2, 24, 0, 0, {1, 2, 3, 0, 4, 5, 6, 0}), {{4, 5, 6}, {1, 2, 3}}, 0},
  };
  for (const Case& c : cases) {
    SolidWorksFile file;
    file.preview = PreviewStream(c.dib);
    ASSERT_EQ(OpenFile(std::string("preview") + std::to_string(&c - cases) + ".sldprt", file), S_OK) << c.what;
    const kv::ContentRaster* raster = Thumbnail();
    ASSERT_NE(raster, nullptr) << c.what;
    EXPECT_EQ(raster->palette.size(), size_t(c.palette)) << c.what;
    // Must stop on a mismatch, since the loop below indexes the pixels by the expected row count.
    ASSERT_EQ(raster->height, LONG(c.rows.size())) << c.what;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      // Copies as many bytes as the case lists, not the whole stride: the case that ends early
      // lists two of its four pixels.
      const Bytes row(raster->pixels.begin() + r * raster->stride,
                      raster->pixels.begin() + r * raster->stride + c.rows[r].size());
      EXPECT_EQ(row, c.rows[r]) << c.what << " row " << r;
    }
  }
}

TEST_F(SolidWorksFilterTest, BadPreviewsStoreNoThumbnail) {
  // The bitmap itself is complete, two rows of 4 bytes, so the raised length at the front is the
  // one thing wrong with it.
  Bytes passingLength = PreviewStream(PackedDib(4, 2, 8, 0, 0, Bytes(8)));
  passingLength[0] += 1;
  // Two rows of 4 bytes need 8, so 7 fall short. The run in the RLE8 case announces 5 bytes and
  // has one.
  const Bytes cases[] = {
      PreviewStream(PackedDib(4, -2, 8, 0, 0, Bytes(8))),         // top-down
      PreviewStream(PackedDib(4, 0, 8, 0, 0, Bytes(8))),          // no rows
      PreviewStream(PackedDib(4, 2, 8, 0, 0, Bytes(7))),          // rows past the end
      PreviewStream(PackedDib(0x7FFFFFFF, 2, 32, 0, 0, Bytes(8))),  // width x bits overflows
      PreviewStream(PackedDib(4, 2, 8, 1, 0, {0x00, 0x05, 0x01})),  // an absolute run past the data
      passingLength,
      Bytes{1, 0},
  };
  for (const Bytes& preview : cases) {
    SolidWorksFile file;
    file.preview = preview;
    // A bad preview costs the thumbnail and not the document, so the open must still succeed.
    ASSERT_EQ(OpenFile("bad" + std::to_string(&preview - cases) + ".sldprt", file), S_OK);
    EXPECT_EQ(Thumbnail(), nullptr) << "case " << &preview - cases;
  }
}

}  // namespace
}  // namespace lumen::solidworks::testing
