// Rasters held in the design file: a raster header (type 87) places an image of x by y pixels and its
// components, raster data elements (type 88), carry runs of pixel bytes. A header of pixel format 2
// (one colour index a pixel) is turned into a 24-bit bitmap and drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/dgn_bitmap.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

inline constexpr uint16_t kTypeRasterHeader = 87, kTypeRasterData = 88;

// One run of pixel bytes starting at column xofst of row yofst.
class DgnRasterData : public DgnGraphicElement {
 public:
  explicit DgnRasterData(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void*, DgnGeometryOutput*) override {}

  uint16_t GetX() const { return x_; }
  uint16_t GetY() const { return y_; }
  uint16_t GetPixelCount() const { return count_; }
  const std::vector<uint8_t>& GetPixels() const { return pixels_; }
  void SetRun(uint16_t x, uint16_t y, std::vector<uint8_t> pixels);

 private:
  uint32_t first_ = 0;
  uint8_t second_ = 0, third_ = 0;
  uint16_t x_ = 0, y_ = 0, count_ = 0;
  std::vector<uint8_t> pixels_;
};

class DgnRasterHeader : public DgnGraphicElement {
 public:
  explicit DgnRasterHeader(DgnFile* file);
  ~DgnRasterHeader() override;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;

  // The bitmap of a header of pixel format 2, built once from the raster data components; null for
  // other formats or when the bitmap has no pixel memory (and then on every later call).
  DgnBitmap* GetBitmap();
  const std::vector<DgnPoint2>& GetPoints2D() const { return points2_; }
  const std::vector<DgnPoint3>& GetPoints3D() const { return points3_; }
  uint32_t GetRasterFlags() const { return raster_flags_; }
  int32_t GetFormat() const { return static_cast<int32_t>((raster_flags_ >> 3) & 0x1F); }
  void SetRaster(uint32_t raster_flags, uint16_t x_pixels, uint16_t y_pixels, double pixel_size, DgnPoint3 origin);
  double GetWidth() const { return x_pixels_ * pixel_size_; }
  double GetHeight() const { return y_pixels_ * pixel_size_; }

 private:
  bool ReadPoints(DgnRecordReader& record, uint32_t count);
  uint32_t PixelColor(uint8_t pixel) const;

  uint32_t component_count_ = 0, raster_flags_ = 0, value168_ = 0;
  uint8_t byte116_ = 0, byte117_ = 0;
  uint16_t x_pixels_ = 0, y_pixels_ = 0, value122_ = 0;
  double value124_ = 0, pixel_size_ = 0;
  DgnPoint3 origin_{};
  std::vector<DgnPoint2> points2_;
  std::vector<DgnPoint3> points3_;
  DgnBitmap* bitmap_ = nullptr;
  bool bitmap_failed_ = false;
};

}  // namespace dgn
