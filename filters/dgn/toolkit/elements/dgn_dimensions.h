// Dimension elements (type 33): a 200-byte block of the dimension's values, its points (48 bytes
// each) and the bytes that follow them up to the linkages; one class per model dimension. The drawing
// of every kind lives in dgn_dimension_drawing.cpp.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/dgn_record_array.h"
#include "geometry/dgn_graphic_element.h"
#include "kernel/little_endian.h"

namespace dgn {

inline constexpr uint16_t kTypeDimension = 33;
inline constexpr uint32_t kDimensionBlockBytes = 200;
inline constexpr uint32_t kDimensionPointBytes = 48;

struct DgnDimensionPoint {
  double x, y, z;
  double offset;
  uint8_t kept[8];
  uint16_t word40;
  uint16_t flags;  // bit 0 associative; bits 1 and 2 relative to point 0
  uint32_t word44;
};
static_assert(sizeof(DgnDimensionPoint) == kDimensionPointBytes);

// Offsets of the block's interpreted fields.
namespace dimension_block {
inline constexpr uint32_t kType = 29, kPointCount = 31, kTextWidth = 48, kTextHeight = 56, kTextColor = 68,
                          kWitnessOffset = 88, kWitnessExtension = 96, kTerminatorWidth = 128,
                          kTerminatorHeight = 136, kStackOffset = 144, kCentreSize = 152, kFlags = 160,
                          kRotation = 168;
}  // namespace dimension_block

class DgnDimension : public DgnGraphicElement {
 public:
  ~DgnDimension() override;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  // Refuses a record whose points run past its linkage area.
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  // Moves the points and turns the rotation (quaternion or 2 x 2 axes) with the matrix.
  bool Transform(const DgnMatrix* m) override;

  bool IsThreeD() const { return three_d_; }
  uint8_t GetDimensionType() const { return block_[dimension_block::kType]; }
  int32_t GetPointCount() const { return points_ ? points_->GetCount() : 0; }
  // The stored record of a point, or null past the count.
  const DgnDimensionPoint* GetPoint(int32_t index) const;
  // Point i as the drawing sees it: point 0 added to a relative point.
  DgnPoint3 GetDrawPoint(int32_t index) const;
  DgnRecordArray* GetPoints() { return points_; }
  DgnRecordArray* GetTrailingData() { return trailing_; }
  double BlockDouble(uint32_t offset) const { return lumen::little_endian::F64(block_ + offset); }
  uint32_t BlockU32(uint32_t offset) const { return lumen::little_endian::U32(block_ + offset); }
  void SetBlockDouble(uint32_t offset, double v) { lumen::little_endian::PutF64(block_ + offset, v); }
  const uint8_t* GetBlock() const { return block_; }
  // The note text 32 bytes into the trailing block, bounded by it; null when there is none.
  const char* GetNoteText(size_t* length) const;

 protected:
  DgnDimension(DgnFile* file, bool three_d);

 private:
  void ReadV7Block(const uint8_t* body);
  bool ReadV7Points(const uint8_t* body, uint32_t count);
  // Where a V7 associative point lies, from its element; false when that element is missing.
  bool ResolveV7Association(const uint8_t* point, uint32_t index, DgnDimensionPoint* out);

  bool three_d_;
  uint8_t block_[kDimensionBlockBytes] = {};
  DgnRecordArray* points_;
  DgnRecordArray* trailing_;
};

class DgnDimension3D : public DgnDimension {
 public:
  explicit DgnDimension3D(DgnFile* file) : DgnDimension(file, true) {}
};

class DgnDimension2D : public DgnDimension {
 public:
  explicit DgnDimension2D(DgnFile* file) : DgnDimension(file, false) {}
};

}  // namespace dgn
