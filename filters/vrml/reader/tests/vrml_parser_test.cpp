// The VRML parser and reader on small hand-made files: headers, statements, DEF/USE, PROTO and
// EXTERNPROTO, ROUTE, field values, recovery from unknown fields, the bounds on nesting and on files
// that refer back, the views and the description.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_support.h"
#include "vrml_parser.h"
#include "vrml_reader_fixture.h"

namespace {

using lumen::testing::TempDir;
using lumen::testing::WriteText;

using VrmlParse = VrmlReaderTest;

TEST_F(VrmlParse, HeadersAreCheckedAndTheFirstFilesValuesKept) {
  struct Case {
    const char* text;
    int32_t rc;
  } cases[] = {
      {"#VRML V2.0 utf8", OXU_FAIL},  // the header ends the file
      {"#VRML V2.0 utf8\n", OXU_OK},
      {"#VRML V1.0 utf8\n", OXU_FAIL},
      {"#VRML V2.0 ascii\n", OXU_FAIL},
      {"#VRML V3.0 utf8\n", OXU_FAIL},
      {"#VRMX V2.0 utf8\n", OXU_FAIL},
      {"#VRM", OXU_FAIL},
      {"", OXU_FAIL},
      {"#VRML V1.0 ascii\r\n", OXU_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.text), c.rc) << c.text;
  ASSERT_EQ(Load("#VRML V2.0 utf8 made by hand\nWorldInfo { }\n"), OXU_OK);
  EXPECT_STREQ(reader_->version_text, "V2.0");
  EXPECT_STREQ(reader_->encoding_text, "utf8");
  EXPECT_STREQ(reader_->header_comment, " made by hand");
  EXPECT_EQ(reader_->version, 1);
  EXPECT_EQ(TopCount(), 1);
}

TEST_F(VrmlParse, TrailingWordsEndAVrml1SceneButFailAVrml97File) {
  EXPECT_EQ(Load("#VRML V1.0 ascii\nInfo { string \"a\" } stray\n"), OXU_OK);
  EXPECT_EQ(TopCount(), 1);
  EXPECT_EQ(Load("#VRML V2.0 utf8\nWorldInfo { title \"a\" } stray\n"), OXU_E_ARGUMENT);
}

TEST_F(VrmlParse, DefAndUseShareOneNodeAndTheLastDefWins) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\nDEF A WorldInfo { title \"one\" }\nUSE A USE A\n"), OXU_OK);
  ASSERT_EQ(TopCount(), 3);
  EXPECT_EQ(Top(0), Top(1));
  EXPECT_EQ(Top(1), Top(2));
  EXPECT_STREQ(Top(0)->def_name, "A");
  EXPECT_EQ(Top(0)->ref_count, 4) << "three places at the top and the reader's WorldInfo list";

  ASSERT_EQ(Load("#VRML V2.0 utf8\nDEF A WorldInfo { title \"1\" } DEF A WorldInfo { title \"2\" } USE A\n"), OXU_OK);
  ASSERT_EQ(TopCount(), 3);
  EXPECT_EQ(Top(2), Top(1));
  EXPECT_EQ(Title(2), "2");
  EXPECT_EQ(reader_->title, std::string("1")) << "a later title does not replace the first";

  EXPECT_EQ(Load("#VRML V2.0 utf8\nUSE Nowhere\n"), OXU_E_NOT_FOUND);
}

TEST_F(VrmlParse, SkippedNodesKeepTheNamesDefinedInside) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\n"
                 "Background { skyColor [ 0 0 1, 1 1 1 ] skyAngle [ 1.57 ] groundColor 0.5 0.5 0.5\n"
                 "  DEF Inner WorldInfo { title \"in\" } url \"sky.png\" }\n"
                 "Whatever { children [ Shape { geometry Box { size 1 1 1 } } ] }\n"
                 "USE Inner\n"),
            OXU_OK);
  ASSERT_EQ(TopCount(), 1);
  EXPECT_EQ(Title(0), "in");

  // A name given to a skipped node is still defined: its USE gives no node and no failure.
  ASSERT_EQ(Load("#VRML V2.0 utf8\nDEF Sky Background { skyColor 0 0 1 }\nUSE Sky\nWorldInfo { }\n"), OXU_OK);
  EXPECT_EQ(TopCount(), 1);
}

TEST_F(VrmlParse, NamesAgreeingInTheirFirstFiftyBytesAreOne) {
  std::string fifty(50, 'n');
  ASSERT_EQ(Load("#VRML V2.0 utf8\nDEF " + fifty + "first WorldInfo { }\nUSE " + fifty + "second\n"), OXU_OK);
  ASSERT_EQ(TopCount(), 2);
  EXPECT_EQ(Top(0), Top(1));
  EXPECT_EQ(std::string(Top(0)->def_name), fifty);
}

TEST_F(VrmlParse, NodeClassesAreLookedUpByVersion) {
  ASSERT_EQ(vrml_register_node_classes(), OXU_OK);
  EXPECT_EQ(vrml_find_node_class("Info", 0), VRMLWorldInfo_class());
  EXPECT_EQ(vrml_find_node_class("Info", 1), nullptr);
  EXPECT_EQ(vrml_find_node_class("WorldInfo", 1), VRMLWorldInfo_class());
  EXPECT_EQ(vrml_find_node_class("WorldInfo", 0), nullptr);
  EXPECT_EQ(vrml_find_node_class("Viewpoint", 1), &VRMLViewpoint_class()->node);
  EXPECT_EQ(vrml_find_node_class("Viewpoint", 0), nullptr);
  // "string" and "info" fill one slot; a VRML97 "WorldInfo" in a VRML 1.0 file is no class.
  ASSERT_EQ(Load("#VRML V1.0 ascii\nInfo { string \"one\" }\n"), OXU_OK);
  EXPECT_EQ(InfoLines(0), std::vector<std::string>{"one"});
  ASSERT_EQ(Load("#VRML V2.0 utf8\nWorldInfo { info [ \"a\", \"b\" ] }\n"), OXU_OK);
  EXPECT_EQ(InfoLines(0), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(Load("#VRML V1.0 ascii\nWorldInfo { info \"x\" }\n"), OXU_OK);
  EXPECT_EQ(TopCount(), 0);
}

TEST_F(VrmlParse, UnknownFieldsAreDroppedWithTheirValues) {
  struct Case {
    const char* body;
    int32_t rc;
  } cases[] = {
      {"bogus word title \"t\"", OXU_OK},
      {"bogus \"str\" title \"t\"", OXU_OK},
      {"bogus 12 title \"t\"", OXU_OK},
      {"bogus -1.5e3 +2 .5 title \"t\"", OXU_OK},
      {"bogus [ 1, \"]\" [ 2 ] ] title \"t\"", OXU_OK},
      {"bogus { a { } \"}\" } title \"t\"", OXU_OK},
      {"bogus [ 1 ] ] title \"t\"", OXU_E_ARGUMENT},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(std::string("#VRML V2.0 utf8\nWorldInfo { ") + c.body + " }\n"), c.rc) << c.body;
    if (c.rc == OXU_OK) {
      EXPECT_EQ(Title(0), "t") << c.body;
    }
  }
}

TEST_F(VrmlParse, StringsKeepEscapedQuotesAndBackslashesAndCountTheirLines) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\nWorldInfo { info [ \"say \\\"hi\\\" \\\\ now\nsecond line\" ] }\n"
                 "WorldInfo { info \"end of file"),
            OXU_OK);
  ASSERT_EQ(TopCount(), 1) << "the string runs to the end of the file; the node it is in is cut and dropped";
  EXPECT_EQ(InfoLines(0), std::vector<std::string>{"say \"hi\" \\ now\nsecond line"});
}

TEST_F(VrmlParse, RouteStatementsMakeNothingAndNeedTo) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\nROUTE 1a.b TO c.set_d\nWorldInfo { ROUTE x.y TO z.w }\n"), OXU_OK);
  EXPECT_EQ(TopCount(), 1);
  EXPECT_EQ(Load("#VRML V2.0 utf8\nROUTE a.b FROM c.d\n"), OXU_E_ARGUMENT);
  EXPECT_EQ(Load("#VRML V2.0 utf8\nROUTE a b TO c.d\n"), OXU_E_ARGUMENT);
}

TEST_F(VrmlParse, AProtoInstanceIsItsBodysFirstNodeWithItsValuesBehindIs) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\n"
                 "PROTO Titled [ field SFString t \"default\" eventIn SFBool go exposedField MFString lines [] ] {\n"
                 "  WorldInfo { title IS t info IS lines }\n"
                 "  WorldInfo { title \"second\" }\n"
                 "}\n"
                 "Titled { t \"mine\" lines [ \"x\" ] }\n"
                 "Titled { }\n"),
            OXU_OK);
  ASSERT_EQ(TopCount(), 2);
  EXPECT_EQ(Title(0), "mine");
  EXPECT_EQ(InfoLines(0), std::vector<std::string>{"x"});
  EXPECT_EQ(Title(1), "default");
  EXPECT_NE(Top(0), Top(1));
  EXPECT_EQ(Load("#VRML V2.0 utf8\nPROTO P [ field SFInt32 n 1 ] { WorldInfo { title IS n } }\nP { }\n"),
            OXU_E_ARGUMENT)
      << "IS of another type";
  EXPECT_EQ(Load("#VRML V2.0 utf8\nWorldInfo { title IS t }\n"), OXU_E_ARGUMENT) << "IS outside a PROTO body";
  EXPECT_EQ(Load("#VRML V2.0 utf8\nPROTO P [ ] { WorldInfo { } }\nP { x 1 }\n"), OXU_E_ARGUMENT);
}

TEST_F(VrmlParse, AnExternProtoTargetIsReadOnceAndNamedByItsFragment) {
  WriteText(dir_ / "library.wrl",
            "#VRML V2.0 utf8\n"
            "WorldInfo { info \"library\" }\n"
            "PROTO First [ ] { WorldInfo { title \"first\" } }\n"
            "PROTO Second [ field SFString t \"second\" ] { WorldInfo { title IS t } }\n");
  ASSERT_EQ(Load("#VRML V2.0 utf8\n"
                 "EXTERNPROTO S [ field SFString t ] [ \"missing.wrl#Second\", \"library.wrl#Second\" ]\n"
                 "EXTERNPROTO F [ ] \"library.wrl\"\n"
                 "S { } S { t \"given\" } F { }\n"),
            OXU_OK);
  ASSERT_EQ(TopCount(), 3);
  EXPECT_EQ(Title(0), "second");
  EXPECT_EQ(Title(1), "given");
  EXPECT_EQ(Title(2), "first") << "without a fragment: the first PROTO of the file";
  int32_t library_lines = 0;
  for (int32_t i = 0; i < WorldInfoCount(); ++i) {
    auto* info = reinterpret_cast<VRMLWorldInfo**>(reader_->world_infos.data)[i];
    library_lines += info->info.high - info->info.low + 1;
  }
  EXPECT_EQ(library_lines, 1) << "the target file was read once";
  EXPECT_EQ(Load("#VRML V2.0 utf8\nEXTERNPROTO N [ ] \"library.wrl#None\"\nN { }\n"), OXU_E_ARGUMENT);
  std::filesystem::copy_file(dir_ / "library.wrl", dir_ / "the library.wrl");
  ASSERT_EQ(Load("#VRML V2.0 utf8\nEXTERNPROTO F [ ] \"the%20library.wrl#First\"\nF { }\n"), OXU_OK)
      << "a url's escapes are decoded";
  EXPECT_EQ(Title(0), "first");
  EXPECT_EQ(Load("#VRML V2.0 utf8\nEXTERNPROTO N [ ] \"http://example.invalid/x.wrl#N\"\nN { }\n"), OXU_E_ARGUMENT)
      << "nothing is fetched";
}

TEST_F(VrmlParse, FilesAndProtosThatReferToThemselvesFailInsteadOfRecursing) {
  EXPECT_EQ(Load("#VRML V2.0 utf8\nEXTERNPROTO X [ ] \"self.wrl#X\"\nX { }\n", "self.wrl"), OXU_E_ARGUMENT);
  WriteText(dir_ / "b.wrl", "#VRML V2.0 utf8\nEXTERNPROTO A [ ] \"a.wrl#A\"\nPROTO B [ ] { A { } }\n");
  EXPECT_EQ(Load("#VRML V2.0 utf8\nEXTERNPROTO B [ ] \"b.wrl#B\"\nPROTO A [ ] { B { } }\nB { }\n", "a.wrl"),
            OXU_E_ARGUMENT);
  EXPECT_EQ(Load("#VRML V2.0 utf8\nPROTO P [ ] { P { } }\nP { }\n"), OXU_E_ARGUMENT);
  std::string deep = "#VRML V2.0 utf8\n";
  for (int i = 0; i < 5000; ++i) deep += "DEF a ";
  EXPECT_EQ(Load(deep + "WorldInfo { }\n"), OXU_E_ARGUMENT);
  std::string brackets = "#VRML V2.0 utf8\nBackground { " + std::string(200000, '[') + " }\n";
  EXPECT_EQ(Load(brackets), OXU_OK) << "a skipped body counts brackets without recursion, to the end of the file";
}

TEST_F(VrmlParse, AFileWithoutCamerasHasOneDefaultViewAndViewpointsAreLabelled) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\nWorldInfo { }\n"), OXU_OK);
  ASSERT_EQ(reader_->view_count, 1);
  const GraphicsInputRecord* r = VRMLInput_class();
  Picture* first = r->open_picture(&reader_->input, -1, -1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, &reader_->views[0]->picture);
  EXPECT_EQ(r->open_picture(&reader_->input, 0, 1), nullptr) << "index = count";
  EXPECT_EQ(r->open_picture(&reader_->input, 1, 0), nullptr) << "a level above 0";
  oxu_record_of<PictureRecord>(first)->release(first);

  ASSERT_EQ(Load("#VRML V2.0 utf8\nViewpoint { description \"front\" position 0 0 5 jump FALSE }\n"
                 "DEF Side Viewpoint { }\nViewpoint { }\n"),
            OXU_OK);
  ASSERT_EQ(reader_->view_count, 3);
  EXPECT_STREQ(r->picture_label(&reader_->input, 0, 0), "front");
  EXPECT_STREQ(r->picture_label(&reader_->input, 0, 1), "Side");
  EXPECT_STREQ(r->picture_label(&reader_->input, 0, 2), "View 2");
  auto* front = reinterpret_cast<VRMLViewpoint*>(reader_->views[0]->camera);
  EXPECT_EQ(front->view_matrix.m[2][3], -5.0) << "the scene moves by minus the position";
}

TEST_F(VrmlParse, DescribeReportsTheHeaderThenEveryInfoLineInOrder) {
  ASSERT_EQ(Load("#VRML V1.0 ascii note\nInfo { string \"one\" }\n"), OXU_OK);
  struct Line {
    int32_t kind;
    std::string label, value;
  };
  std::vector<Line> lines;
  auto record = [](int32_t kind, const char* label, const char* value, void* context) {
    static_cast<std::vector<Line>*>(context)->push_back({kind, label ? label : "", value ? value : "(null)"});
  };
  VRMLInput_class()->describe(&reader_->input, reinterpret_cast<intptr_t>(+record), reinterpret_cast<intptr_t>(&lines));
  ASSERT_EQ(lines.size(), 7u);
  const int32_t kinds[] = {0, 2, 2, 2, 2, 1, 3};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].kind, kinds[i]) << i;
  EXPECT_EQ(lines[1].value, "V1.0");
  EXPECT_EQ(lines[2].value, "ascii");
  EXPECT_EQ(lines[3].value, " note");
  EXPECT_EQ(lines[4].value, "(null)") << "no title";
  EXPECT_EQ(lines[6].label, "one");
}

// ---- single values, on a parser over a file of the test ----

class VrmlValues : public VrmlParse {
 protected:
  // The value of `type` read from `text`.
  int32_t Read(const std::string& text, int32_t type, void* out) {
    WriteText(dir_ / "value.txt", text);
    FILE* stream = std::fopen((dir_ / "value.txt").c_str(), "rb");
    VrmlSource* source = new VrmlSource(stream);
    VrmlDefTable defs;
    VRMLInput* reader = VRMLInput_new();
    reader->version = 1;
    VrmlParser p{"value.txt", source, 1, reader, nullptr, nullptr, &defs, nullptr, nullptr, nullptr, 0, 0, nullptr};
    int32_t rc = vrml_read_field_value(&p, type, nullptr, out);
    vrml_def_table_free(&defs);
    reader->input.object.klass->delete_object(&reader->input.object);
    delete source;
    std::fclose(stream);
    return rc;
  }
};

TEST_F(VrmlValues, IntegersReadAsPercentIAndBooleansAsStored) {
  struct Case {
    const char* text;
    int32_t type, value;
  } cases[] = {
      {"2", kSFBool, 2},     {"TRUE", kSFBool, 1},  {"FALSE", kSFBool, 0}, {"010", kSFInt32, 8},
      {"0x1F", kSFInt32, 31}, {"-0x10", kSFInt32, -16}, {"+7", kSFInt32, 7}, {"0", kSFInt32, 0},
      {"09", kSFInt32, 0},  // octal: the 9 is left for the next read
      // What does not fit keeps its low 32 bits, with 18 digits and past them.
      {"2147483648", kSFInt32, INT32_MIN}, {"-2147483649", kSFInt32, INT32_MAX}, {"4294967297", kSFInt32, 1},
      {"123456789012345678", kSFInt32, -1506741426}, {"1000000000000000000", kSFInt32, -1486618624},
      {"-1000000000000000000", kSFInt32, 1486618624}, {"99999999999999999999", kSFInt32, -1},
  };
  for (const Case& c : cases) {
    int32_t value = -99;
    EXPECT_EQ(Read(c.text, c.type, &value), OXU_OK) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int32_t value = 0;
  EXPECT_EQ(Read("yes", kSFBool, &value), OXU_E_ARGUMENT);
  EXPECT_EQ(Read("x", kSFInt32, &value), OXU_E_ARGUMENT);
}

TEST_F(VrmlValues, FloatsTakeSignsExponentsAndHexButNothingNonFinite) {
  struct Case {
    const char* text;
    int32_t rc;
    double value;
  } cases[] = {
      {"1.5", OXU_OK, 1.5},     {"-2e3", OXU_OK, -2000},     {".25", OXU_OK, 0.25}, {"+4.", OXU_OK, 4},
      {"0x10", OXU_OK, 16},     {"1e-320", OXU_OK, 1e-320},  {"nan", OXU_E_ARGUMENT, 0},
      {"-inf", OXU_E_ARGUMENT, 0}, {"Infinity", OXU_E_ARGUMENT, 0}, {"1e999", OXU_E_ARGUMENT, 0},
      {"1e-400", OXU_OK, 0},    {"0.1", OXU_OK, 0.1},        {"-123456.789e-2", OXU_OK, -1234.56789},
      {"2.2250738585072011e-308", OXU_OK, 2.2250738585072011e-308},  {"1e", OXU_E_ARGUMENT, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(Read(c.text, kSFFloat, &value), c.rc) << c.text;
    if (c.rc == OXU_OK) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(VrmlValues, NumbersIgnoreTheNumericLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous != nullptr ? previous : "C";
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  double v[3] = {0, 0, 0};
  EXPECT_EQ(Read("1.5 -2.25e1, 0x1p3", kSFVec3f, v), OXU_OK);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(v[1], -22.5);
  EXPECT_EQ(v[2], 8.0);
  if (!comma) GTEST_LOG_(INFO) << "no comma-decimal locale is installed; read in the C locale only";
  double f = 0;
  EXPECT_EQ(Read(".", kSFFloat, &f), OXU_E_ARGUMENT);
  DataArray list;
  DataArray_init(&list, vrml_element_type(kMFFloat), 1, 0);
  EXPECT_EQ(Read("[ 1, 2 3 ]", kMFFloat, &list), OXU_OK);
  EXPECT_EQ(list.high - list.low + 1, 3);
  EXPECT_EQ(list.capacity, 3) << "the room doubled past a list is given back";
  EXPECT_EQ(Read("[]", kMFFloat, &list), OXU_OK);
  EXPECT_EQ(list.high - list.low + 1, 0);
  EXPECT_EQ(Read("4.5", kMFFloat, &list), OXU_OK);
  EXPECT_EQ(list.high - list.low + 1, 1);
  DataArray_free(&list);
}

}  // namespace
