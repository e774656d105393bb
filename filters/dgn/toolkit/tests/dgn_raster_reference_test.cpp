// Raster references and their components: the corpus reference with its five components, made
// references with and without a geometry component, the dump line of every component kind, short
// and unterminated component data, and the V7 layout with its scan resolution.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_raster_references.h"
#include "testing/dgn_element_checks.h"
#include "testing/dgn_graphic_records.h"
#include "testing/dgn_owned.h"
#include "testing/dgn_record_builder.h"
#include "testing/dgn_recording_output.h"
#include "kernel/little_endian.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::Owned;
using testing::PutDoubles;
using testing::PutLe;

void SetDouble(Bytes& out, size_t at, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// A V7 double written over the bytes at `at`.
void SetVax(Bytes& out, size_t at, double v) {
  Bytes vax;
  testing::PutV7Double(vax, v);
  std::copy(vax.begin(), vax.end(), out.begin() + at);
}

// A reference record: the fields from 36 to 139, the origin, size and angle given.
Bytes ReferenceRecord(uint32_t components, DgnPoint3 origin, double width, double height, uint32_t angle,
                      const Bytes& linkages = {}) {
  Bytes body;
  PutLe(body, components, 4);
  PutLe(body, 3, 2), PutLe(body, 6, 2);
  PutLe(body, 1, 4), PutLe(body, 0, 4), PutLe(body, angle, 4), PutLe(body, 0, 4);
  PutLe(body, 640, 4), PutLe(body, 480, 4), PutLe(body, 0x1A, 4), PutLe(body, 0, 4);
  PutDoubles(body, {origin.x, origin.y, origin.z, width, height, 1.0, 1.0});
  PutLe(body, 0xFFF00000u, 4), PutLe(body, 0, 4);
  return testing::Record({.type = 90, .flags = 0x2000, .level = 64, .id = 50, .body = body, .linkages = linkages});
}

Bytes ComponentRecord(uint16_t kind, Bytes data, uint64_t id) {
  data.resize(std::max<size_t>(data.size(), 2), 0);
  data[0] = static_cast<uint8_t>(kind), data[1] = static_cast<uint8_t>(kind >> 8);
  if (data.size() % 2) data.push_back(0);
  return testing::Record({.type = 91, .flags = 0x4000, .level = 64, .id = id, .body = data});
}

// A geometry component: origin (10, 20, 30), 400 by 300, rotation 0.5, resolutions 72 and 96.
Bytes GeometryData() {
  Bytes data(152, 0);
  for (auto [at, v] : {std::pair{8, 10.0}, {16, 20.0}, {24, 30.0}, {32, 400.0}, {40, 300.0}, {48, 0.5}, {56, 0.25},
                       {64, 72.0}, {72, 96.0}, {104, 1.0}, {136, 2.0}})
    SetDouble(data, at, v);
  return data;
}

// Reads the records into the file and groups them; answers the first element.
DgnElement* ReadAll(DgnFile& file, const std::vector<Bytes>& records) {
  DgnElement* first = nullptr;
  for (const Bytes& r : records) {
    DgnElement* e = file.NewElement(r.data(), static_cast<uint32_t>(r.size()), false);
    if (!first) first = e;
  }
  dgn_group_complex_elements(&file);
  return first;
}

std::string LastKindLine(DgnElement* e) {
  const std::vector<std::string> dump = testing::DumpOf(e);
  return dump.size() >= 2 ? dump[dump.size() - 2] : "";
}

// The corpus reference: its names, its five components found by kind, the placement its geometry
// component gives (values decoded from the records by hand), the dump lines, and the records
// written back as read.
TEST(DgnRasterReferenceTest, TheCorpusReferenceAndItsComponents) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/bsi_FindMultiLines.dgn";
  const std::u16string wide(path.begin(), path.end());
  DgnFile* file = dgn_open_file_wide(wide.c_str());
  ASSERT_NE(file, nullptr);
  auto* reference = dynamic_cast<DgnRasterReference*>(file->FindElement(622));
  ASSERT_NE(reference, nullptr);
  EXPECT_TRUE(reference->IsGraphic());
  EXPECT_FALSE(reference->IsHidden());
  EXPECT_EQ(reference->GetChildCount(), 5);
  char text[260];
  EXPECT_STREQ(reference->GetText(kRasterFileNameKey, sizeof text, text), "wmts2025421.xwmts");
  EXPECT_STREQ(reference->GetText(kRasterPathNameKey, sizeof text, text),
               "C:\\Users\\Chris.Wu\\Documents\\wmts2025421.xwmts");
  ASSERT_NE(reference->GetGeometryComponent(), nullptr);
  ASSERT_NE(reference->GetRenderingComponent(), nullptr);
  ASSERT_NE(reference->GetColorSchemeComponent(), nullptr);
  EXPECT_EQ(reference->FindComponent(kRasterClipPolygon), nullptr);
  const DgnRasterPlacement placement = reference->GetPlacement();
  EXPECT_DOUBLE_EQ(placement.origin.x, 4490924000.0);
  EXPECT_NEAR(placement.origin.y, 50050955875.00095, 1e-4);
  EXPECT_NEAR(placement.width, 4194271999.999999, 1e-5);
  EXPECT_NEAR(placement.height, 4194272124.9990444, 1e-5);
  EXPECT_EQ(placement.rotation, 0.0);
  testing::RecordingOutput out;
  reference->Draw(nullptr, &out);
  ASSERT_EQ(out.Log().size(), 1u);
  EXPECT_EQ(out.Log()[0].rfind("RasterReference(4490924000.0000, 50050955875.0010, 0.0000, ", 0), 0u) << out.Log()[0];

  const std::vector<std::string> dump = testing::DumpOf(reference);
  ASSERT_GE(dump.size(), 5u);
  EXPECT_EQ(dump[0], "Raster Reference Header");
  EXPECT_EQ(dump[dump.size() - 2], "x pixels: 618, y pixels: 0, format: 0x00000000");
  EXPECT_EQ(LastKindLine(const_cast<DgnRasterComponent*>(reference->GetRenderingComponent())),
            "View/Rendering Component: bgcolor 0xFFFFFF, fgcolor 0xFFFF00, hilitecolor 0x0000FF, tint 0x00FF78, "
            "Bright 0x40, Contrast 0x00, Transparency 0x00, Layer 65535, PrintGamma 1.000, DisplayGamma 1.000, "
            "flags 0x00000000");
  EXPECT_EQ(LastKindLine(const_cast<DgnRasterComponent*>(reference->GetGeometryComponent())),
            "Geometry Component: affinity(rad) 0.000, rotation(rad) 0.000, WidthXHeight 4194272000X4194272125, "
            "xScanResXyScanRes 0X0, u[125.000,0.000,0.000], v[0.000,125.000,0.000]");
  EXPECT_EQ(file->Close(), 0);
}

// Without a geometry component a reference draws from its own fields, the angle being the value
// at 52; with one, from the component. A new reference has the fields' creation values.
TEST(DgnRasterReferenceTest, DrawsFromTheGeometryComponentOrItsOwnFields) {
  DgnFile file;
  auto* own = dynamic_cast<DgnRasterReference*>(ReadAll(file, {ReferenceRecord(0, {1, 2, 3}, 40, 30, 7)}));
  ASSERT_NE(own, nullptr);
  testing::RecordingOutput out;
  own->Draw(nullptr, &out);
  EXPECT_EQ(out.Log(), (std::vector<std::string>{"RasterReference(1.0000, 2.0000, 3.0000, 40.0000, 30.0000, 7.0000)"}));
  EXPECT_EQ(own->GetScanResolution().x, 0.0);

  auto* placed = dynamic_cast<DgnRasterReference*>(
      ReadAll(file, {ReferenceRecord(2, {1, 2, 3}, 40, 30, 7), ComponentRecord(8, Bytes(48, 0), 51),
                     ComponentRecord(7, GeometryData(), 52)}));
  ASSERT_NE(placed, nullptr);
  testing::RecordingOutput drawn;
  placed->Draw(nullptr, &drawn);
  EXPECT_EQ(drawn.Log(),
            (std::vector<std::string>{"RasterReference(10.0000, 20.0000, 30.0000, 400.0000, 300.0000, 0.5000)"}));
  EXPECT_EQ(placed->GetScanResolution().x, 72.0);
  EXPECT_EQ(placed->GetScanResolution().y, 96.0);
  EXPECT_EQ(placed->GetOwnPlacement().width, 40.0);

  Owned<DgnRasterReference> made(new DgnRasterReference(&file));
  made->Prepare();
  EXPECT_EQ(made->GetLinkageOffset(), 68u);
  const Bytes record = testing::WriteBack(made.get());
  ASSERT_EQ(record.size(), 140u);
  EXPECT_EQ(lumen::little_endian::U32(record.data() + 44), 1u);
  EXPECT_EQ(lumen::little_endian::U32(record.data() + 132), 0xFFF00000u);
  EXPECT_EQ(std::bit_cast<double>(lumen::little_endian::U64(record.data() + 116)), 1.0);
}

// Every kind's dump line, filled from the fields of its layout; unknown kinds ask for an example.
TEST(DgnRasterReferenceTest, ComponentDumpLinesByKind) {
  // Byte i of the data holds i, so that each field shows where it was read.
  Bytes data(600, 0);
  for (size_t i = 2; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  SetDouble(data, 16, 1.5), SetDouble(data, 24, -2.25);
  Bytes mask(520, 0);
  std::memcpy(mask.data() + 4, "mask one", 9);
  mask[514] = 0x7E;
  const struct {
    uint16_t kind;
    const Bytes& data;
    const char* line;
  } cases[] = {
      {1, data, "Binary Component: foreColor 117835012, backColor 185207048, flags 0x0D0C, bgTransparency 0E, "
                "fgTransparency 0x0F"},
      {2, data, "Cont.Tone Component: brightness 0x0B contrast 0x0A flags 0x0908, transColor 117835012"},
      {3, data, "RGB Component: brightness 0x0B, contrast 0x0A, transparent flags 0x0908, transColor 117835012, "
                "image transparency 0x0C"},
      {4, data, "Clip Polygon Component: numVertex 0x706, clipPoint (1.500, -2.250), flags 0x0504"},
      {5, data, "Color Table Component: starting slot index 0x706, numEntries 0x908, flags 0x0504"},
      {9, data, "Transparency Scheme Component:  numEntries 117835012"},
      {10, data, "Color Scheme Component:  numEntries 117835012"},
      {11, mask, "Mask Scheme Component:  transparency 0x7E, maskName = 'mask one'"},
      {6, data, "Raster component type 6 is not known: please send an isolated example of the file or entity to "
                "dgn-toolkit@lumen.invalid"},
  };
  DgnFile file;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Bytes record = ComponentRecord(c.kind, c.data, 60 + c.kind);
    Owned<DgnElement> component(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
    ASSERT_TRUE(component);
    EXPECT_EQ(testing::DumpOf(component.get())[0], "Raster Reference Component Data type " + std::to_string(c.kind));
    EXPECT_EQ(LastKindLine(component.get()), c.line);
    EXPECT_EQ(testing::WriteBack(component.get()), record);
    EXPECT_TRUE(component->IsHidden());
    EXPECT_FALSE(component->IsGraphic());
  }
  // Bytes 16 to 18 of a rendering component are its background colour, little-endian.
  Bytes rendering(48, 0);
  rendering[16] = 1, rendering[17] = 2, rendering[18] = 3;
  Bytes record = ComponentRecord(8, rendering, 70);
  Owned<DgnElement> component(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
  ASSERT_TRUE(component);
  EXPECT_EQ(LastKindLine(component.get()).rfind("View/Rendering Component: bgcolor 0x030201, ", 0), 0u);
}

// Component data shorter than a kind's fields reads zeros for what it lacks, and a mask name
// without its terminator ends with the data; the records still write back as read.
TEST(DgnRasterReferenceTest, ShortComponentsReadOnlyWhatTheyHold) {
  DgnFile file;
  Bytes unterminated(40, 'x');
  const struct {
    uint16_t kind;
    Bytes data;
    const char* line;
  } cases[] = {
      {7, Bytes(2, 0), "Geometry Component: affinity(rad) 0.000, rotation(rad) 0.000, WidthXHeight 0X0, "
                       "xScanResXyScanRes 0X0, u[0.000,0.000,0.000], v[0.000,0.000,0.000]"},
      {8, Bytes(18, 0xFF), "View/Rendering Component: bgcolor 0x00FFFF, fgcolor 0xFFFFFF, hilitecolor 0x000000, "
                           "tint 0xFFFFFF, Bright 0xFF, Contrast 0xFF, Transparency 0x00, Layer 0, PrintGamma 0.000, "
                           "DisplayGamma 0.000, flags 0xFFFFFFFF"},
      {11, unterminated, "Mask Scheme Component:  transparency 0x00, maskName = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Bytes record = ComponentRecord(c.kind, c.data, 80);
    Owned<DgnElement> component(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
    ASSERT_TRUE(component);
    EXPECT_EQ(LastKindLine(component.get()), c.line);
    EXPECT_EQ(testing::WriteBack(component.get()), record);
  }
}

// A V7 raster reference record of 248 bytes (its components are counted by the reader).
Bytes V7Reference(const char* name) {
  Bytes r(248, 0);
  r[0] = 3, r[1] = 90;
  r[2] = static_cast<uint8_t>((r.size() - 4) / 2);
  std::memcpy(r.data() + 42, name, std::strlen(name));
  r[108] = 0x34, r[109] = 0x12;
  const double values[5] = {1000.0, -2000.0, 0.0, 640.0, 480.5};
  for (int i = 0; i < 5; ++i) SetVax(r, 114 + 8 * i, values[i]);
  r[220] = 0x0F, r[221] = 0xFF;
  SetDouble(r, 230, 2.5);
  SetDouble(r, 238, -4.0);
  return r;
}

// The V7 layout: names, placement, the swapped value at 220, the doubles kept as stored; the scan
// resolution is 300 by 300 while the pixel counts stay 0; saved as V8 the names become linkages.
TEST(DgnRasterReferenceTest, V7ReferencesKeepTheirPixelCountsAtZero) {
  DgnFile file;
  const Bytes v7 = V7Reference("sheet.tif");
  Owned<DgnElement> element(file.NewElementV7(v7.data(), static_cast<uint32_t>(v7.size())));
  auto* reference = dynamic_cast<DgnRasterReference*>(element.get());
  ASSERT_NE(reference, nullptr);
  char text[16];
  EXPECT_STREQ(reference->GetText(kRasterFileNameKey, sizeof text, text), "sheet.tif");
  EXPECT_STREQ(reference->GetText(kRasterPathNameKey, 6, text), "sheet");
  EXPECT_EQ(reference->GetXPixels(), 0u);
  EXPECT_EQ(reference->GetYPixels(), 0u);
  EXPECT_EQ(reference->GetFormat(), 0u);
  EXPECT_EQ(reference->GetScanResolution().x, 300.0);
  EXPECT_EQ(reference->GetScanResolution().y, 300.0);
  const DgnRasterPlacement own = reference->GetOwnPlacement();
  EXPECT_EQ(own.origin.x, 1000.0);
  EXPECT_EQ(own.origin.y, -2000.0);
  EXPECT_EQ(own.width, 640.0);
  EXPECT_EQ(own.height, 480.5);
  EXPECT_EQ(reference->U32At(44), 0x1234u);
  EXPECT_EQ(reference->U32At(132), 0xFFF00000u);
  EXPECT_EQ(reference->F64At(116), 2.5);
  EXPECT_EQ(reference->F64At(124), -4.0);
  EXPECT_EQ(reference->GetV7Body().size(), v7.size() - 30);
  EXPECT_EQ(reference->GetV7Record().size(), v7.size() - 28);
  reference->Prepare();
  const Bytes v8 = testing::WriteBack(reference);
  Owned<DgnElement> reread(file.NewElement(v8.data(), static_cast<uint32_t>(v8.size()), false));
  auto* again = dynamic_cast<DgnRasterReference*>(reread.get());
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->GetText(kRasterPathNameKey, sizeof text, text), "sheet.tif");
  EXPECT_EQ(again->GetOwnPlacement().height, 480.5);
  EXPECT_EQ(again->GetXPixels(), 0u);
  // A record too short for the layout makes no element.
  const Bytes cut(v7.begin(), v7.begin() + 200);
  Bytes short_record = cut;
  short_record[2] = static_cast<uint8_t>((cut.size() - 4) / 2);
  EXPECT_EQ(file.NewElementV7(short_record.data(), static_cast<uint32_t>(short_record.size())), nullptr);
}

// In a V7 file the record after a reference is skipped, and the reference owns only the components
// that were read: the line after its components stays a top-level element.
TEST(DgnRasterReferenceTest, V7ReferencesOwnOnlyTheComponentsRead) {
  Bytes data(28, 0);
  data[0] = 0x08, data[1] = 9, data[2] = 12;
  Bytes reference = V7Reference("a.tif");
  Bytes skipped(40, 0), component(40, 0), line(52, 0);
  skipped[1] = 91, skipped[2] = 18, component[1] = 91, component[2] = 18;
  line[0] = 1, line[1] = 3, line[2] = 24;
  // The description: the rest of the reference after the count word, and both component records.
  const uint32_t words = (reference.size() - 30) / 2 + 40;
  reference[28] = static_cast<uint8_t>(words), reference[29] = static_cast<uint8_t>(words >> 8);
  for (const Bytes* r : {&reference, &skipped, &component, &line}) data.insert(data.end(), r->begin(), r->end());
  DgnFile file;
  ASSERT_TRUE(file.ReadV7Data(data.data(), data.size()));
  DgnRasterReference* found = nullptr;
  int lines_at_top = 0, components = 0;
  for (DgnNode* node = file.GetNext(); node && node != file.GetEndMarker(); node = node->GetNext()) {
    auto* e = dynamic_cast<DgnElement*>(node);
    if (!e) continue;
    if (auto* r = dynamic_cast<DgnRasterReference*>(e)) found = r;
    if (e->GetType() == 91) ++components;
    if (e->GetType() == 3 && !dynamic_cast<DgnRasterReference*>(e->GetOwner())) ++lines_at_top;
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetChildCount(), 1);
  EXPECT_EQ(components, 1);
  EXPECT_EQ(lines_at_top, 1);
}

}  // namespace
}  // namespace dgn
