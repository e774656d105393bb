// Raster headers and their raster data runs: the bitmap of pixel format 2, the pixels a run fills,
// formats that draw nothing, oversized rasters, and the records written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_raster_elements.h"
#include "geometry/dgn_colors.h"
#include "testing/dgn_element_checks.h"
#include "testing/dgn_record_builder.h"
#include "testing/dgn_recording_output.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::PutLe;

struct Run {
  uint16_t x, y;
  Bytes pixels;
};

void PutDouble(Bytes& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutLe(out, bits, 8);
}

Bytes HeaderRecord(uint32_t flags, uint16_t x_pixels, uint16_t y_pixels, size_t runs, bool three_d = false,
                   uint32_t points = 0) {
  Bytes body(72, 0);
  if (three_d) body[9] = 0x08;
  PutLe(body, runs, 4);
  PutLe(body, flags, 4);
  body.push_back(7), body.push_back(9);
  PutLe(body, x_pixels, 2), PutLe(body, y_pixels, 2), PutLe(body, 0x1234, 2);
  for (double v : {0.5, 10.0, 100.0, 200.0, 0.0}) PutDouble(body, v);
  PutLe(body, points, 4), PutLe(body, 0xABCD, 4);
  for (uint32_t i = 0; i < points * (three_d ? 3 : 2); ++i) PutDouble(body, i * 1.5);
  return testing::Record({.type = 87, .flags = 0x3000, .level = 1, .id = 5, .body = body});
}

Bytes RunRecord(const Run& run, uint64_t id) {
  Bytes body(72, 0);
  PutLe(body, 0x11, 4);
  body.push_back(1), body.push_back(2);
  PutLe(body, run.x, 2), PutLe(body, run.y, 2), PutLe(body, run.pixels.size(), 2);
  body.insert(body.end(), run.pixels.begin(), run.pixels.end());
  if (body.size() % 2) body.push_back(0);
  return testing::Record({.type = 88, .flags = 0x4000, .level = 1, .id = id, .body = body});
}

DgnRasterHeader* Raster(DgnFile& file, uint32_t flags, uint16_t x_pixels, uint16_t y_pixels,
                        const std::vector<Run>& runs) {
  std::vector<Bytes> records = {HeaderRecord(flags, x_pixels, y_pixels, runs.size())};
  for (size_t i = 0; i < runs.size(); ++i) records.push_back(RunRecord(runs[i], 10 + i));
  DgnElement* first = nullptr;
  for (const Bytes& r : records) {
    DgnElement* e = file.NewElement(r.data(), static_cast<uint32_t>(r.size()), false);
    if (!first) first = e;
  }
  dgn_group_complex_elements(&file);
  return dynamic_cast<DgnRasterHeader*>(first);
}

// The colour at a pixel as 0x00BBGGRR, or -1 when the pixel is outside the bitmap.
int64_t ColorAt(DgnBitmap* bitmap, int32_t x, int32_t y) {
  const uint8_t* p = bitmap->PixelAddress(x, y);
  if (!p) return -1;
  return (int64_t{p[0]} << 16) | (p[1] << 8) | p[2];
}

// A run starting at (2, 0) of a raster 4 pixels wide wraps to the next row; pixel byte b shows
// colour index b - 1, so byte 0 shows index 255. A run past the last row stops at the bitmap's end.
TEST(DgnRasterTest, RunsFillTheBitmapRowByRow) {
  auto* file = new DgnFile();
  DgnRasterHeader* raster = Raster(*file, 0x10, 4, 2, {{2, 0, {1, 2, 3, 0}}, {3, 1, {5, 6, 7, 8, 9}}});
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->GetWidth(), 40);
  EXPECT_EQ(raster->GetHeight(), 20);
  DgnBitmap* bitmap = raster->GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->GetWidth(), 4);
  const struct { int32_t x, y, index; } cases[] = {{2, 0, 0}, {3, 0, 1}, {0, 1, 2}, {1, 1, 255}, {3, 1, 4}};
  for (const auto& c : cases) EXPECT_EQ(ColorAt(bitmap, c.x, c.y), dgn_color_to_rgb(c.index)) << c.x << "," << c.y;
  EXPECT_EQ(ColorAt(bitmap, 0, 0), 0);
  EXPECT_EQ(raster->GetBitmap(), bitmap);
  testing::RecordingOutput out;
  raster->Draw(nullptr, &out);
  ASSERT_EQ(out.Log().size(), 1u);
  EXPECT_EQ(out.Log()[0].rfind("Bitmap3D(", 0), 0u) << out.Log()[0];
  file->Close();
}

// With a colour table of its own, a pixel shows the file's colour of its index, as lines do: pixel byte
// b is colour b - 1, the table's triplet b (its first triplet being the background).
TEST(DgnRasterTest, PixelsTakeTheFilesColoursAsEveryElementDoes) {
  auto* file = new DgnFile();
  Bytes table = {0x11, 0x22};
  for (int i = 0; i < 256; ++i) table.insert(table.end(), {uint8_t(i), uint8_t(255 - i), 0x40});
  const Bytes record = testing::Record({.type = 5, .level = 1, .id = 2, .body = table});
  file->NewElement(record.data(), static_cast<uint32_t>(record.size()), false);
  ASSERT_NE(file->GetColorTable(), nullptr);
  DgnRasterHeader* raster = Raster(*file, 0x10, 3, 1, {{0, 0, {1, 46, 0}}});
  ASSERT_NE(raster, nullptr);
  DgnBitmap* bitmap = raster->GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  // Colour 0 is the second triplet; byte 0, colour 255, wraps to the background's.
  EXPECT_EQ(ColorAt(bitmap, 0, 0), 0x40FE01);
  EXPECT_EQ(ColorAt(bitmap, 1, 0), 0x40D12E);
  EXPECT_EQ(ColorAt(bitmap, 2, 0), 0x40FF00);
  EXPECT_EQ(ColorAt(bitmap, 1, 0), dgn_table_color(file->GetColorTable(), 45));
  file->Close();
}

// Formats other than 2 and rasters too large for pixel memory draw nothing and are not built again.
TEST(DgnRasterTest, UnbuiltRastersDrawNothing) {
  const struct { uint32_t flags; uint16_t x, y; } cases[] = {{0x08, 4, 2}, {0x10, 65535, 65535}, {0x10, 0, 2}};
  for (const auto& c : cases) {
    auto* file = new DgnFile();
    DgnRasterHeader* raster = Raster(*file, c.flags, c.x, c.y, {{0, 0, {1, 2}}});
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->GetBitmap(), nullptr);
    EXPECT_EQ(raster->GetBitmap(), nullptr);
    testing::RecordingOutput out;
    raster->Draw(nullptr, &out);
    EXPECT_TRUE(out.Log().empty());
    file->Close();
  }
  auto* file = new DgnFile();
  DgnRasterHeader* raster = Raster(*file, 0x08, 4, 2, {});
  const std::vector<std::string> dump = testing::DumpOf(raster);
  ASSERT_GE(dump.size(), 2u);
  EXPECT_EQ(dump[dump.size() - 2], "x pixels: 4, y pixels: 2, format: 1");
  file->Close();
}

// Headers with 2D and 3D boundary points and the runs are written back as read; a point count that
// runs past the record is refused.
TEST(DgnRasterTest, RecordsWriteBackAsRead) {
  auto* file = new DgnFile();
  for (const Bytes& record : {HeaderRecord(0x10, 4, 2, 0, false, 2), HeaderRecord(0x10, 4, 2, 0, true, 4),
                              RunRecord({1, 2, {1, 2, 3}}, 7)}) {
    DgnElement* e = file->NewElement(record.data(), static_cast<uint32_t>(record.size()), false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(testing::WriteBack(e), record);
    if (auto* raster = dynamic_cast<DgnRasterHeader*>(e); raster && raster->Is3D()) {
      EXPECT_EQ(raster->GetPoints3D().size(), 4u);
      raster->Prepare();
      EXPECT_EQ(testing::WriteBack(e).size(), 4 + 2 * (84 + 48u));
    }
  }
  Bytes bad = HeaderRecord(0x10, 4, 2, 0, false, 2);
  bad[36 + 128] = 200;  // 200 points in a record holding 2
  EXPECT_EQ(file->NewElement(bad.data(), static_cast<uint32_t>(bad.size()), false), nullptr);
  file->Close();
}

}  // namespace
}  // namespace dgn
