// The document, page, layer, view, 3D and measurement members of _DLumen as a host calls them: by
// name through the control's dispatch interface, against a content stream written by the test tree's
// writer and against an engine document of the test engine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/format_settings.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/core/tests/hosted_control.h"
#include "control/frame/main_frame.h"
#include "kernel/system_colors.h"

namespace lumen::control {
namespace {

namespace cs = lumen::testing::content;
using hosted::Automation;
using hosted::Double;
using hosted::Long;
using hosted::Shown;
using hosted::Text;
using lumen::ComPtr;
using lumen::Variant;
using lumen::testing::engine::Answer;

// Drives the control through a late-bound host and checks both the answers and the state they
// leave behind. A test opens a stream built by Fixture, a document of its own or none at all, then
// uses Get, Put and Call of the Automation object and compares the Shown text of the result with a
// Long, Double or Text expectation. Where a getter alone would not prove a write, the test reads
// or sets the fields of the CDocumentFile or of control_->State directly. The modified flag stays
// set until cleared, so tests that watch it clear it right before the step in question.
class MembersTest : public hosted::HostedControlTest {
 protected:
  // Two layouts: "Model" with one page, "Sheets" with two. The first page has two layers, a scale of
  // 2 drawing units per page unit and its origin at (10, 20).
  static cs::Document Fixture() {
    cs::Document document;
    document.filter_name = "Member Filter";
    document.format_name = "Member drawing";
    // Above the largest signed 32-bit value, 2147483647, so that a signed reading of the low half
    // would show up as -1294967296.
    document.size_low = 3000000000u;
    cs::Page model;
    model.name = "plan";
    // Both edges belong to the page: 1004 - 5 + 1 = 1000 units wide and 799 - 0 + 1 = 800 high.
    // The left edge is not 0, so a conversion that forgets the page's offset gives a wrong x.
    model.page_rect = {5, 0, 1004, 799};
    model.vert_resolution = 300;
    // The original sizes are the page sizes times this scale: 1000 * 2 = 2000, 800 * 2 = 1600 and,
    // for the depth, 1 * 2 = 2.
    model.unit_scale = 2.0;
    model.origin_x = 10.0;
    model.origin_y = 20.0;
    // One layer starts on and the other off, with different colours. A getter that ignores its
    // index, or a restore that sets all layers alike, is therefore noticed.
    model.layers = {{0, 1, 0x0000FF, "Walls"}, {1, 0, 0x00FF00, "Doors"}};
    cs::Page first, second;
    first.name = "first";
    second.name = "second";
    // The layouts differ in their page counts, one against two, so LayoutPages cannot pass by
    // counting the wrong layout.
    document.layouts = {{"Model", {model}}, {"Sheets", {first, second}}};
    return document;
  }
  // Opens the stream in the control under test. The tests that go on to use the returned document
  // check it for null first, and none of them deletes it.
  CDocumentFile* OpenFixture(const cs::Document& document = Fixture()) { return OpenStream(document); }
};

// One row of a table of calls. Arguments stand in the order a script writes them; for a put, the
// indexes come first and the new value is last. Rows that describe a put leave the expected text
// empty, because the loop works out what to compare.
struct Case {
  const char* member;
  std::vector<Variant> args;
  std::string expected;
};

// The DISPIDs are a contract with hosts' compiled scripts.
TEST_F(MembersTest, MembersAnswerToTheirFixedDispids) {
  // An early-bound caller keeps the number and never looks the name up again, so a renumbered
  // member would fail or run a different one. Change a row only if the contract itself changes; a
  // new member takes an unused number.
  const std::pair<const char*, DISPID> members[] = {
      {"FileType", 32}, {"FilterName", 33}, {"FileSize", 34}, {"Layouts", 35}, {"ActiveLayout", 36},
      {"FileLayers", 37}, {"ActivePage", 38}, {"DocWidth", 39}, {"DocHeight", 40}, {"DocDepth", 41},
      {"OriginalDocWidth", 42}, {"OriginalDocHeight", 43}, {"OriginalDocDepth", 44}, {"SearchAble", 45},
      {"DocDPI", 46}, {"DocOriginalScale", 47}, {"DocOriginalTransX", 48}, {"DocOriginalTransY", 49},
      {"DocOriginalTransZ", 50}, {"DocCompression", 51}, {"NextEntity", 106}, {"MediaBoxX1", 138},
      {"MediaBoxY1", 139}, {"MediaBoxZ1", 140}, {"MediaBoxX2", 141}, {"MediaBoxY2", 142}, {"MediaBoxZ2", 143},
      {"TextExtract", 159}, {"SearchText", 194}, {"SearchNext", 195}, {"FileLayerRestore", 198},
      {"LayoutName", 212}, {"LayoutPages", 213}, {"FileLayerName", 214}, {"FileLayerColor", 215},
      {"FileLayerState", 216}, {"PageName", 221}, {"FirstEntityByLayer", 261}, {"EntityArea", 262},
      {"EntityHandle", 263}, {"EntityPerimeter", 264}, {"TextInsideEntity", 265},
      {"Monochrome", 14}, {"BackgroundColor", 52}, {"KeepVectorColors", 53}, {"Rotation", 54},
      {"FillPolygons", 55}, {"HalftoneImages", 56}, {"BirdseyeEnable", 77}, {"MagnifierEnable", 78},
      {"RasterScaleType", 80}, {"Calibration", 81}, {"CustomUnitName", 82}, {"CustomUnitScale", 83},
      {"MeasureResolution", 84}, {"MeasureType", 85}, {"MeasurePrecision", 86}, {"MeasureUseFileDPI", 87},
      {"ShowAxis", 88}, {"WireFrame", 89}, {"HiddenLineRemoval", 90}, {"Projection", 91},
      {"ZoomInLimit", 107}, {"ZoomOutLimit", 108}, {"MarkupEnable", 121}, {"FlipX", 129}, {"FlipY", 130},
      {"ZoomScale", 133}, {"DisplayAreaWorldX1", 134}, {"DisplayAreaWorldY1", 135},
      {"DisplayAreaWorldX2", 136}, {"DisplayAreaWorldY2", 137}, {"MarkupClipPreview", 144},
      {"CropAreaX1", 145}, {"CropAreaY1", 146}, {"CropAreaX2", 147}, {"CropAreaY2", 148},
      {"UseCropArea", 149}, {"Zoom", 151}, {"ScreenToWorld", 157}, {"WorldToScreen", 158},
      {"ZoomToNativeCoordinates", 160}, {"ZoomToCoordinates", 161}, {"WorldToOriginal", 169},
      {"SetUserScale", 174}, {"SetMouseActionType", 182}, {"Redraw", 196}, {"ScreenToWorldX", 277},
      {"ScreenToWorldY", 278},
  };
  ExpectDispids(members);
}

// Getters that depend on a document must still answer, with a zero or an empty text of their own
// type. Two answers here are not zero: ZoomScale is 1.0 and MeasurePrecision is 2.
TEST_F(MembersTest, WithoutADocumentGettersGiveTheirEmptyValues) {
  Automation host = Host();
  // Indexed members are asked for index 0, which is valid as soon as a document is open. The empty
  // answer is thus due to the absent document and not to a range check.
  const std::vector<Case> cases = {
      {"FileType", {}, Long(0)},
      {"FilterName", {}, Text("")},
      {"FileSize", {}, Double(0)},
      {"DocWidth", {}, Double(0)},
      {"OriginalDocWidth", {}, Double(0)},
      {"SearchAble", {}, Long(0)},
      {"DocDPI", {}, Long(0)},
      {"DocCompression", {}, Text("")},
      {"MediaBoxX2", {}, Double(0)},
      {"Layouts", {}, Long(0)},
      {"ActivePage", {}, Long(0)},
      {"LayoutName", {Variant(int32_t{0})}, Text("")},
      {"LayoutPages", {Variant(int32_t{0})}, Long(0)},
      {"PageName", {Variant(int32_t{0})}, Text("")},
      {"FileLayers", {}, Long(0)},
      {"FileLayerName", {Variant(int32_t{0})}, Text("")},
      {"FileLayerColor", {Variant(int32_t{0})}, Long(0)},
      {"FileLayerState", {Variant(int32_t{0})}, Long(0)},
      {"NextEntity", {}, Long(0)},
      {"EntityHandle", {Variant(int32_t{0})}, Text("")},
      {"TextInsideEntity", {Variant(int32_t{0}), Variant("Walls")}, Text("")},
      {"ZoomScale", {}, Double(1.0)},
      {"ScreenToWorldX", {Variant(int32_t{7}), Variant(int32_t{8})}, Long(0)},
      {"DisplayAreaWorldX2", {}, Long(0)},
      {"Rotation", {}, Long(0)},
      {"FlipX", {}, Long(0)},
      {"BackgroundColor", {}, Long(0)},
      {"Monochrome", {}, Long(0)},
      {"WireFrame", {}, Long(0)},
      {"CropAreaX1", {}, Long(0)},
      {"UseCropArea", {}, Long(0)},
      {"Calibration", {}, Double(0)},
      {"CustomUnitName", {}, Text("")},
      {"MeasureResolution", {}, Double(0)},
      {"MeasurePrecision", {}, Long(2)},
      {"MeasureUseFileDPI", {}, Long(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(host.Get(c.member, c.args)), c.expected) << c.member;

  // These are invoked as methods, not read as properties. Zoom gets 1, which is not among the
  // types that ZoomOutsideItsTypesDoesNothing expects to be refused, so the 0 comes from having no
  // document.
  const std::vector<Case> methods = {
      {"TextExtract", {Variant(int32_t{0})}, Text("")},
      {"SearchText", {Variant("door"), Variant(int32_t{0}), Variant(int32_t{0}), Variant(int32_t{0})}, Long(0)},
      {"Zoom", {Variant(int32_t{1})}, Long(0)},
      {"ZoomToNativeCoordinates", {Variant(1.0), Variant(2.0), Variant(3.0), Variant(4.0)}, Long(0)},
      {"Redraw", {}, Long(0)},
      {"FileLayerRestore", {}, Long(0)},
  };
  for (const Case& c : methods) EXPECT_EQ(Shown(host.Call(c.member, c.args)), c.expected) << c.member;

  // By-reference arguments come back as they went.
  int32_t x = 7, y = 8;
  // A VT_BYREF variant holds the address of x or y, so anything the control writes lands in these
  // locals, even when the variants themselves are copied on the way. The two values differ so that
  // an exchange would be seen.
  VARIANT args[2];
  args[0].vt = VT_I4 | VT_BYREF, args[0].plVal = &x;
  args[1].vt = VT_I4 | VT_BYREF, args[1].plVal = &y;
  Variant result;
  EXPECT_EQ(host.CallRaw("ScreenToWorld", {args[0], args[1]}, &result), S_OK);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

// A put without a document succeeds and marks the control modified, yet the value goes nowhere:
// reading the member back still gives its empty value.
TEST_F(MembersTest, WithoutADocumentWritesOnlyMarkTheControlModified) {
  Automation host = Host();
  const std::vector<Case> puts = {
      {"ActivePage", {Variant(int32_t{1})}, ""},
      {"ActiveLayout", {Variant(int32_t{1})}, ""},
      {"FileLayerState", {Variant(int32_t{0}), Variant(int32_t{0})}, ""},
      {"Rotation", {Variant(int32_t{2})}, ""},
      {"WireFrame", {Variant(int32_t{1})}, ""},
      {"CropAreaX1", {Variant(int32_t{40})}, ""},
      {"UseCropArea", {Variant(int32_t{1})}, ""},
      {"Calibration", {Variant(2.5)}, ""},
      {"MeasureType", {Variant(int32_t{2})}, ""},
      {"Projection", {Variant(int32_t{1})}, ""},
      {"BackgroundColor", {Variant(int32_t{0x123456})}, ""},
  };
  for (const Case& c : puts) {
    // Cleared for each row, otherwise the mark left by the row before would satisfy the check.
    control_->SetModifiedFlag(FALSE);
    ASSERT_EQ(host.Put(c.member, c.args), S_OK) << c.member;
    EXPECT_TRUE(control_->IsModified()) << c.member;
    // Dropping the last argument, the written value, leaves the indexes the getter needs:
    // FileLayerState {0, 0} is read with {0}, Rotation {2} with nothing. The name is compared as a
    // std::string because comparing two char pointers would compare addresses.
    EXPECT_EQ(Shown(host.Get(c.member, std::vector<Variant>(c.args.begin(), c.args.end() - 1))),
              c.member == std::string("Calibration") ? Double(0) : Long(0))
        << c.member;
  }
  // Read-only members refuse a put.
  EXPECT_NE(host.Put("FileSize", {Variant(1.0)}), S_OK);
  EXPECT_NE(host.Put("DocWidth", {Variant(1.0)}), S_OK);
}

TEST_F(MembersTest, DescribeTheContentStreamDocument) {
  OpenFixture();
  Automation host = Host();
  // The expectations follow from Fixture. With two layouts and two layers the valid indexes are 0
  // and 1, so the rows with 2 and -1 step just past either end and must give an empty text or 0,
  // not an error. PageName looks in the active layout, which is layout 0, and so finds "plan".
  const std::vector<Case> cases = {
      {"FileType", {}, Long(3)},
      {"FilterName", {}, Text("Member Filter")},
      {"FileSize", {}, Double(3000000000.0)},
      {"DocWidth", {}, Double(1000)},
      {"DocHeight", {}, Double(800)},
      {"DocDepth", {}, Double(1)},
      {"OriginalDocWidth", {}, Double(2000)},
      {"OriginalDocHeight", {}, Double(1600)},
      {"OriginalDocDepth", {}, Double(2)},
      {"DocDPI", {}, Long(300)},
      {"DocOriginalScale", {}, Double(2)},
      {"DocOriginalTransX", {}, Double(10)},
      {"DocOriginalTransY", {}, Double(20)},
      {"DocOriginalTransZ", {}, Double(0)},
      {"DocCompression", {}, Text("None")},
      // A 2D page: no depth in its box, the left edge first.
      {"MediaBoxX1", {}, Double(5)},
      {"MediaBoxY1", {}, Double(0)},
      {"MediaBoxZ1", {}, Double(0)},
      {"MediaBoxX2", {}, Double(1004)},
      {"MediaBoxY2", {}, Double(799)},
      {"MediaBoxZ2", {}, Double(0)},
      {"Layouts", {}, Long(2)},
      {"ActiveLayout", {}, Long(0)},
      {"ActivePage", {}, Long(0)},
      {"LayoutName", {Variant(int32_t{1})}, Text("Sheets")},
      {"LayoutPages", {Variant(int32_t{1})}, Long(2)},
      {"LayoutName", {Variant(int32_t{2})}, Text("")},
      {"LayoutPages", {Variant(int32_t{-1})}, Long(0)},
      {"PageName", {Variant(int32_t{0})}, Text("plan")},
      {"FileLayers", {}, Long(2)},
      {"FileLayerName", {Variant(int32_t{1})}, Text("Doors")},
      {"FileLayerColor", {Variant(int32_t{0})}, Long(0x0000FF)},
      {"FileLayerColor", {Variant(int32_t{1})}, Long(0x00FF00)},
      {"FileLayerState", {Variant(int32_t{0})}, Long(1)},
      {"FileLayerState", {Variant(int32_t{1})}, Long(0)},
      {"FileLayerName", {Variant(int32_t{2})}, Text("")},
      {"FileLayerColor", {Variant(int32_t{-1})}, Long(0)},
      {"FileLayerState", {Variant(int32_t{2})}, Long(0)},
      // A content stream has no entity handles.
      {"EntityHandle", {Variant(int32_t{0})}, Text("")},
  };
  for (const Case& c : cases) {
    // Several members occur more than once in the table, so the failure message adds the first
    // argument to tell the rows apart.
    EXPECT_EQ(Shown(host.Get(c.member, c.args)), c.expected)
        << c.member << (c.args.empty() ? "" : " " + Shown(c.args[0]));
  }
}

// A text run record of a display list (code 21: position, then the text with its zero byte, padded).
std::vector<uint8_t> TextRun(int32_t x, int32_t y, const std::string& words) {
  std::vector<uint8_t> fields;
  // Writes the low byte first, so 21 becomes 15 00 00 00 in hexadecimal. The target is a parameter
  // because the helper fills both the fields and the record around them.
  auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(fields, static_cast<uint32_t>(x));
  put32(fields, static_cast<uint32_t>(y));
  fields.insert(fields.end(), words.begin(), words.end());
  // The zero byte counts towards the padding that follows. "Alpha" gives 8 bytes of position, 5 of
  // text and 1 zero, 14 in all, and two more zeros bring it to 16. Adding the 8 header bytes in
  // the loop condition does not change the remainder, but keeps it about the whole record.
  fields.push_back(0);
  while ((fields.size() + 8) % 4) fields.push_back(0);
  std::vector<uint8_t> record;
  put32(record, 21);
  // The stored length includes the code and the length field themselves: 16 bytes of fields make
  // 24. It can only be written once the padding is done.
  put32(record, static_cast<uint32_t>(fields.size() + 8));
  record.insert(record.end(), fields.begin(), fields.end());
  return record;
}

TEST_F(MembersTest, TextOfATextDocument) {
  cs::Document document;
  document.doc_type = 0;
  cs::Page first, second;
  // Each page holds a word of its own, so the extracted text shows that both pages took part and
  // in which order. Every word is followed by a blank, and a single line break ends the whole
  // text.
  first.records = {cs::TextBlock(), cs::Data(18, TextRun(10, 10, "Alpha"))};
  second.records = {cs::TextBlock(), cs::Data(18, TextRun(10, 10, "Beta"))};
  document.layouts = {{"Text", {first, second}}};
  ASSERT_NE(OpenFixture(document), nullptr);
  Automation host = Host();
  EXPECT_EQ(Shown(host.Get("SearchAble")), Long(1));
  // A text document gives the text of its whole layout.
  EXPECT_EQ(Shown(host.Call("TextExtract", {Variant(int32_t{0})})), Text("Alpha Beta \r\n"));
  // Whichever page is asked for, loaded or not.
  EXPECT_EQ(Shown(host.Call("TextExtract", {Variant(int32_t{1})})), Text("Alpha Beta \r\n"));
}

TEST_F(MembersTest, FileSizeTakesBothHalvesUnsigned) {
  CDocumentFile* document = OpenFixture();
  ASSERT_NE(document, nullptr);
  // The size is high * 4294967296 + low with both halves unsigned: 1 and 0x80000000 give
  // 4294967296 + 2147483648 = 6442450944. The largest size has no exact double; the literal and
  // the sum both round to 2 to the power of 64, so the exact comparison still holds.
  struct Halves {
    DWORD low, high;
    double size;
  } table[] = {
      {0xB2D05E00u, 0, 3000000000.0},
      {0x80000000u, 1, 6442450944.0},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 18446744073709551615.0},
      {0, 0, 0.0},
  };
  for (const Halves& h : table) {
    // The halves are set on the open document, so one stream serves every row.
    document->FileSizeLow = h.low;
    document->FileSizeHigh = h.high;
    EXPECT_EQ(control_->GetFileSize(), h.size) << h.low << " " << h.high;
  }
}

TEST_F(MembersTest, LayerStatesChangeWithoutARedrawAndRestore) {
  OpenFixture();
  Automation host = Host();
  control_->SetModifiedFlag(FALSE);
  // Both layers are switched, one off and one on, so the states 1, 0 become 0, 1. The restore
  // below then has to move each of them back in the opposite direction.
  ASSERT_EQ(host.Put("FileLayerState", {Variant(int32_t{0}), Variant(int32_t{0})}), S_OK);
  ASSERT_EQ(host.Put("FileLayerState", {Variant(int32_t{1}), Variant(int32_t{1})}), S_OK);
  EXPECT_TRUE(control_->IsModified());
  EXPECT_EQ(Shown(host.Get("FileLayerState", {Variant(int32_t{0})})), Long(0));
  EXPECT_EQ(Shown(host.Get("FileLayerState", {Variant(int32_t{1})})), Long(1));
  // An index beyond the layers changes nothing.
  ASSERT_EQ(host.Put("FileLayerState", {Variant(int32_t{5}), Variant(int32_t{0})}), S_OK);

  // The puts above left the flag set; clearing it shows that the restore marks the control
  // modified by itself.
  control_->SetModifiedFlag(FALSE);
  // The call also answers 0 without a document, so its result says nothing about success. The
  // states read afterwards do.
  EXPECT_EQ(Shown(host.Call("FileLayerRestore")), Long(0));
  EXPECT_TRUE(control_->IsModified());
  EXPECT_EQ(Shown(host.Get("FileLayerState", {Variant(int32_t{0})})), Long(1));
  EXPECT_EQ(Shown(host.Get("FileLayerState", {Variant(int32_t{1})})), Long(0));
}

TEST_F(MembersTest, OrientationCropAnd3DFlags) {
  CDocumentFile* document = OpenFixture();
  ASSERT_NE(document, nullptr);
  Automation host = Host();

  // FlipX inverts whatever is written: twice 1 leaves the page unmirrored.
  ASSERT_EQ(host.Put("FlipX", {Variant(int32_t{1})}), S_OK);
  EXPECT_EQ(Shown(host.Get("FlipX")), Long(1));
  ASSERT_EQ(host.Put("FlipX", {Variant(int32_t{1})}), S_OK);
  EXPECT_EQ(Shown(host.Get("FlipX")), Long(0));
  // A written 0 flips the page as well: FlipY goes from 0 to 1, which shows that the stored state
  // is inverted and the value is not copied.
  ASSERT_EQ(host.Put("FlipY", {Variant(int32_t{0})}), S_OK);
  EXPECT_EQ(document->FlipY, 1);

  // The document keeps degrees while the member counts quarter turns: 270 / 90 = 3.
  document->Rotation = 270;
  EXPECT_EQ(Shown(host.Get("Rotation")), Long(3));

  // Any non-zero value is stored as the flag 1, so 7 reads back as 1.
  ASSERT_EQ(host.Put("UseCropArea", {Variant(int32_t{7})}), S_OK);
  EXPECT_EQ(Shown(host.Get("UseCropArea")), Long(1));
  // Four different values, so that an edge written to its neighbour's field is caught when the
  // document's own fields are read.
  ASSERT_EQ(host.Put("CropAreaX1", {Variant(int32_t{11})}), S_OK);
  ASSERT_EQ(host.Put("CropAreaY1", {Variant(int32_t{12})}), S_OK);
  ASSERT_EQ(host.Put("CropAreaX2", {Variant(int32_t{13})}), S_OK);
  ASSERT_EQ(host.Put("CropAreaY2", {Variant(int32_t{14})}), S_OK);
  EXPECT_EQ(document->CropAreaX1, 11);
  EXPECT_EQ(document->CropAreaY1, 12);
  EXPECT_EQ(document->CropAreaX2, 13);
  EXPECT_EQ(document->CropAreaY2, 14);

  ASSERT_EQ(host.Put("WireFrame", {Variant(int32_t{1})}), S_OK);
  ASSERT_EQ(host.Put("HiddenLineRemoval", {Variant(int32_t{1})}), S_OK);
  EXPECT_EQ(document->Wireframe, 1);
  EXPECT_EQ(document->HiddenLine, 1);
  // The put is accepted, but the getter goes on answering 0 for this document.
  ASSERT_EQ(host.Put("Projection", {Variant(int32_t{1})}), S_OK);
  EXPECT_EQ(Shown(host.Get("Projection")), Long(0));

  // System colour indices are stored as their RGB values.
  ASSERT_EQ(host.Put("BackgroundColor", {Variant(static_cast<int32_t>(0x80000000u | COLOR_WINDOW))}), S_OK);
  // The high bit marks an OLE colour as a system colour index, here 0x80000005 for COLOR_WINDOW.
  // The expectation asks GetSysColor too, so it holds under whatever colours are set.
  EXPECT_EQ(Shown(host.Get("BackgroundColor")), Long(static_cast<int32_t>(GetSysColor(COLOR_WINDOW))));
  ASSERT_EQ(host.Put("Monochrome", {Variant(int32_t{1})}), S_OK);
  EXPECT_EQ(Shown(host.Get("Monochrome")), Long(1));
}

// The steps build on each other: the resolution, measure type and precision set in the first half
// are the inputs of the WorldToOriginal call further down.
TEST_F(MembersTest, MeasurementSettingsAndWorldToOriginal) {
  CDocumentFile* document = OpenFixture();
  ASSERT_NE(document, nullptr);
  ASSERT_NE(document->FormatSettings, nullptr);
  Automation host = Host();

  // Calibration writes the resolution and the document's value, and turns the file's dpi off.
  ASSERT_EQ(host.Put("MeasureUseFileDPI", {Variant(int32_t{1})}), S_OK);
  // The file's dpi was switched on just before, so the 0 read next can only come from this write.
  ASSERT_EQ(host.Put("Calibration", {Variant(4.0)}), S_OK);
  EXPECT_EQ(Shown(host.Get("MeasureUseFileDPI")), Long(0));
  EXPECT_EQ(Shown(host.Get("MeasureResolution")), Double(4.0));
  EXPECT_EQ(document->CalibratedUnits, 4.0);
  // Without a calibration of the layout the format's resolution answers.
  document->CalibratedUnits = 0.0;
  // 8 differs from the 4 written by the calibration, so reading it through Calibration proves that
  // the answer now comes from the format settings.
  ASSERT_EQ(host.Put("MeasureResolution", {Variant(8.0)}), S_OK);
  EXPECT_EQ(Shown(host.Get("Calibration")), Double(8.0));
  // Back to 4 units per millimetre for the conversion below. CalibratedUnits stays 0, so this
  // value is the one that applies there.
  ASSERT_EQ(host.Put("MeasureResolution", {Variant(4.0)}), S_OK);

  ASSERT_EQ(host.Put("MeasureType", {Variant(int32_t{1})}), S_OK);
  ASSERT_EQ(host.Put("MeasurePrecision", {Variant(int32_t{3})}), S_OK);
  // The custom unit is only stored and read back. With measure type 1 the conversion below still
  // answers in "mm".
  ASSERT_EQ(host.Put("CustomUnitName", {Variant("chain")}), S_OK);
  ASSERT_EQ(host.Put("CustomUnitScale", {Variant(20116.8)}), S_OK);
  EXPECT_EQ(Shown(host.Get("CustomUnitName")), Text("chain"));
  EXPECT_EQ(Shown(host.Get("CustomUnitScale")), Double(20116.8));

  // Page (100, 60) is native (100 / 2 - 10, 60 / 2 - 20) = (40, 10); in millimetres at 4 units per
  // millimetre that is (10, 2.5).
  double x = 100, y = 60;
  int32_t precision = 0;
  // The unit goes in and out: the call replaces the old text through the pointer, and the caller
  // frees the string it holds afterwards. Starting with "old" and a precision of 0 shows that both
  // are really written.
  BSTR unit = lumen::BstrFromUtf8("old");
  EXPECT_EQ(control_->WorldToOriginal(&x, &y, &precision, &unit), 0);
  EXPECT_DOUBLE_EQ(x, 10.0);
  EXPECT_DOUBLE_EQ(y, 2.5);
  EXPECT_EQ(precision, 3);
  EXPECT_EQ(lumen::Utf8FromBstr(unit), "mm");
  SysFreeString(unit);

  // A user scale of 1:100, then a divisor of 0, which is refused.
  EXPECT_EQ(Shown(host.Call("SetUserScale", {Variant(int32_t{1}), Variant(int32_t{100})})), Long(0));
  EXPECT_DOUBLE_EQ(document->DrawingScaleFactor, 0.01);
  // An accepted and a refused scale both answer 0, so only the unchanged factor of 1 / 100 = 0.01
  // tells them apart.
  EXPECT_EQ(Shown(host.Call("SetUserScale", {Variant(int32_t{1}), Variant(int32_t{0})})), Long(0));
  EXPECT_DOUBLE_EQ(document->DrawingScaleFactor, 0.01);
}

TEST_F(MembersTest, ScreenPointsConvertInPlaceAndByCoordinate) {
  CDocumentFile* document = OpenFixture();
  ASSERT_NE(document, nullptr);
  // Drawn at (100, 50) twice enlarged; the page's y runs up, so y is mirrored within its 800 units:
  // (300, 150) is (5 + 200 / 2, 800 - 100 / 2) = (105, 750).
  document->DrawOriginX = 100;
  document->DrawOriginY = 50;
  // No view has drawn the page, so the test sets origin and scale by hand. All screen conversions
  // below depend on these four fields.
  document->DrawScaleX = document->DrawScaleY = 2.0;
  Automation host = Host();
  // Each of the two members takes the whole point and returns one coordinate of it.
  EXPECT_EQ(Shown(host.Get("ScreenToWorldX", {Variant(int32_t{300}), Variant(int32_t{150})})), Long(105));
  EXPECT_EQ(Shown(host.Get("ScreenToWorldY", {Variant(int32_t{300}), Variant(int32_t{150})})), Long(750));
  // The top-left corner of the window; without a view the far corners are 0.
  EXPECT_EQ(Shown(host.Get("DisplayAreaWorldX1")), Long(5 - 50));
  // The window's corner is screen point (0, 0): x = 5 + (0 - 100) / 2 = -45 and y = 800 - (0 - 50)
  // / 2 = 825. It lies outside the page, and the values are not clamped to it.
  EXPECT_EQ(Shown(host.Get("DisplayAreaWorldY1")), Long(800 + 25));
  EXPECT_EQ(Shown(host.Get("DisplayAreaWorldX2")), Long(0));

  int32_t x = 300, y = 150;
  VARIANT args[2];
  args[0].vt = VT_I4 | VT_BYREF, args[0].plVal = &x;
  args[1].vt = VT_I4 | VT_BYREF, args[1].plVal = &y;
  Variant result;
  ASSERT_EQ(host.CallRaw("ScreenToWorld", {args[0], args[1]}, &result), S_OK);
  EXPECT_EQ(x, 105);
  EXPECT_EQ(y, 750);
  // The same variants still point to x and y, which now hold the page point (105, 750). The way
  // back is (105 - 5) * 2 + 100 = 300 and (800 - 750) * 2 + 50 = 150.
  ASSERT_EQ(host.CallRaw("WorldToScreen", {args[0], args[1]}, &result), S_OK);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 150);
}

TEST_F(MembersTest, NativeRectanglesBecomePageRectanglesFromTheTop) {
  // Scale 2, translation (10, 20), media box from x 5 to y 1000, worked by hand:
  // x1 = (0 + 10) * 2 - 5 = 15, x2 = (50 + 10) * 2 - 5 = 115,
  // y = 1000 - (100 + 20) * 2 = 760 and 1000 - (10 + 20) * 2 = 940, ordered.
  const RECT a = NativeZoomRect({0, 100, 50, 10, 2.0, 10, 20, 5, 1000});
  // The same rectangle with its two y values exchanged. Since y is ordered after the conversion,
  // both must give the same result.
  const RECT b = NativeZoomRect({0, 10, 50, 100, 2.0, 10, 20, 5, 1000});
  for (const RECT& r : {a, b}) {
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 760);
    EXPECT_EQ(r.right, 115);
    EXPECT_EQ(r.bottom, 940);
  }
  // x is not ordered; values truncate toward zero; values beyond a long are clamped.
  const RECT c = NativeZoomRect({1.25, 0, -11.25, 0, 1.0, 0, 0, 0, 0});
  // Left ends up greater than right, 1 against -11, so callers cannot rely on their order.
  // Rounding down would have given -12 for -11.25.
  EXPECT_EQ(c.left, 1);
  EXPECT_EQ(c.right, -11);
  // In C++, converting a double that does not fit the integer type is undefined, and so is
  // converting NaN. The range has to be handled before the cast: 1e300 becomes the largest 32-bit
  // value and NaN becomes 0.
  const RECT d = NativeZoomRect({1e300, 0, NAN, 0, 1.0, 0, 0, 0, 0});
  EXPECT_EQ(d.left, INT32_MAX);
  EXPECT_EQ(d.right, 0);
}

TEST_F(MembersTest, ZoomOutsideItsTypesDoesNothing) {
  OpenFixture();
  Automation host = Host();
  // One value beyond each end of the accepted types. A result of 0 alone would not show a refusal,
  // hence the check that the control stays unmodified.
  for (int32_t type : {6, -1}) {
    control_->SetModifiedFlag(FALSE);
    EXPECT_EQ(Shown(host.Call("Zoom", {Variant(type)})), Long(0)) << type;
    EXPECT_FALSE(control_->IsModified()) << type;
  }
}

TEST_F(MembersTest, DisplaySettingsOfTheControlState) {
  Automation host = Host();
  // These settings belong to the control and need no document. The table keeps pointers into this
  // state, so each put can be checked in the field itself as well as through the getter.
  CControlState& state = control_->State;
  struct Setting {
    const char* member;
    int* field;
  } settings[] = {
      {"FillPolygons", &state.FillPolygons},     {"HalftoneImages", &state.HalftoneImages},
      {"RasterScaleType", &state.RasterScaleType}, {"ShowAxis", &state.ShowAxis},
      {"MarkupClipPreview", &state.MarkupClipPreview}, {"MarkupEnable", &state.MarkupEnable},
      {"ZoomInLimit", &state.ZoomInLimit},       {"ZoomOutLimit", &state.ZoomOutLimit},
  };
  for (const Setting& s : settings) {
    control_->SetModifiedFlag(FALSE);
    // 2 is kept as written, even by members that look like switches. Reducing it to 0 or 1, as
    // UseCropArea does, would fail here.
    ASSERT_EQ(host.Put(s.member, {Variant(int32_t{2})}), S_OK) << s.member;
    EXPECT_EQ(*s.field, 2) << s.member;
    EXPECT_EQ(Shown(host.Get(s.member)), Long(2)) << s.member;
    EXPECT_TRUE(control_->IsModified()) << s.member;
  }
}

// An engine document opened as a host opens it has its view: Redraw answers 1, and the document's
// size halves come from the engine.
TEST_F(MembersTest, EngineDocumentWithItsView) {
  // The answers are set before the document is opened, so they are in place whenever the control
  // asks. The engine hands the low half over as an int, here -1294967296, and the control has to
  // read it as unsigned to arrive at 3000000000.
  engine_.script().Set("KvEngineDocument.GetFileSizeLow", Answer{static_cast<int>(3000000000u)});
  engine_.script().Set("KvEngineDocument.GetFileSizeHigh", Answer{0});
  engine_.script().Set("KvEngineDocument.GetLayoutCount", Answer{1});
  engine_.script().Set("KvEngineDocument.GetDocType", Answer{3});
  control_->SetLocalSource("/data/plan.dwg");
  ASSERT_EQ(control_->GetLoadedFiles(), 1);
  // The rest depends on the view: without a document Redraw answers 0 and ZoomScale 1.0, so the 1
  // and the 1.5 expected below are told apart from those defaults.
  ASSERT_NE(control_->Frame()->GetActiveDocView(), nullptr);
  Automation host = Host();
  EXPECT_EQ(Shown(host.Get("FileSize")), Double(3000000000.0));
  EXPECT_EQ(Shown(host.Get("FileType")), Long(3));
  EXPECT_EQ(Shown(host.Call("Redraw")), Long(1));
  // The zoom is the view's.
  ASSERT_EQ(host.Put("ZoomScale", {Variant(1.5)}), S_OK);
  EXPECT_EQ(Shown(host.Get("ZoomScale")), Double(1.5));
}

}  // namespace
}  // namespace lumen::control
