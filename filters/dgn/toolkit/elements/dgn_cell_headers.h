// Cell headers (type 2): a named, placed group of the components that follow the header, stored
// already placed. One implementation holds both dimensions; the 2D class keeps a 2 x 2 matrix and a
// 2D origin inside the 3D fields (z parts 0, the matrix's third row and column the identity's).
#pragma once

#include <cstdint>

#include "core/dgn_string.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

class DgnCellHeader : public DgnGraphicElement {
 public:
  ~DgnCellHeader() override = default;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix* m) override;
  bool GetKeyPoint(void* kind, void* argument, void* point) override;

  bool IsThreeD() const { return three_d_; }
  int16_t GetCellClass() const { return cell_class_; }
  DgnString* GetName() { return &name_; }
  // Three doubles (2D: two).
  void GetOrigin(double* out) const;
  // Row by row: M[0][0], M[0][1], M[0][2], M[1][0] ...
  const double* GetMatrix() const { return &matrix_[0][0]; }
  const double* GetRange() const { return range_; }
  bool IsRangeValid() const { return range_valid_ != 0; }
  const uint32_t* GetV7LevelMask() const { return v7_level_mask_; }
  uint32_t GetV7PackedName() const { return v7_packed_name_; }
  // Draws the header into a range collector and keeps the collector's range; answers the range.
  const double* RecomputeRange();

 protected:
  DgnCellHeader(DgnFile* file, bool three_d);

 private:
  uint32_t LinkageWords() const { return three_d_ ? 128 : 96; }
  // The fill a cell of holes draws as one region, or null (step 5 and 6 of the drawing).
  DgnFillInfo* FindCellFill();
  void StoreName();

  bool three_d_;
  int16_t cell_class_ = 0;
  int16_t reserved_ = 0;
  double range_[6] = {0, 0, 0, 0, 0, 0};
  uint8_t range_valid_ = 0;
  double matrix_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double origin_[3] = {0, 0, 0};
  DgnString name_;
  uint32_t v7_packed_name_ = 0;
  uint32_t v7_level_mask_[2] = {0, 0};
};

class DgnCellHeader3D : public DgnCellHeader {
 public:
  explicit DgnCellHeader3D(DgnFile* file) : DgnCellHeader(file, true) {}
};

class DgnCellHeader2D : public DgnCellHeader {
 public:
  explicit DgnCellHeader2D(DgnFile* file) : DgnCellHeader(file, false) {}
};

}  // namespace dgn
