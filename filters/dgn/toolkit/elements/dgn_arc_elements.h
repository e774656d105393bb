// Elliptical arcs (type 16) and ellipses (type 15), each in a 2D and a 3D class. The element keeps
// its curve as the parameter block of the record (axes, rotation, centre and an arc's angles) and
// hands it to the output by address; stroking is the output's business. Ellipses may be filled.
#pragma once

#include <cstdint>

#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

// The part the four classes share: the block read, written and copied whole.
template <typename Block>
class DgnConicElement : public DgnGraphicElement {
 public:
  // `type` is 15 or 16 in the classes below and later decides whether a fill is looked for;
  // `three_d` adds the 3D property bit to the display header.
  DgnConicElement(DgnFile* file, uint16_t type, bool three_d);
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  // Points into the element, so it is valid only as long as the element is, and it shows later
  // changes by SetGeometry or Transform.
  const Block* GetGeometry() const { return &block_; }
  // Replaces the curve as given, without checks; the size of the record does not depend on the
  // values.
  void SetGeometry(const Block& block) { block_ = block; }

 protected:
  // Holds only while Block consists of doubles alone; a field of another type would break the
  // reading and writing of the block as an array.
  static constexpr uint32_t kDoubles = sizeof(Block) / sizeof(double);
  // Counted in 16-bit words, with 104 bytes taken ahead of the block: a block of 56 bytes puts the
  // linkages at (104 + 56) / 2 = 80.
  static constexpr uint32_t kLinkageOffsetWords = (104 + sizeof(Block)) / 2;
  // The V7 fields, `bytes` of them at the cursor, into the block.
  virtual uint32_t V7Bytes() const = 0;
  // Called with at least V7Bytes() readable bytes at the cursor. An override must read no more
  // than that, so the two have to be changed together.
  virtual void ReadV7Fields(const uint8_t* cursor) = 0;
  virtual const char* DumpTitle() const = 0;
  virtual void DumpFields(const DgnLineWriter& write) = 0;
  // Called only when neither axis is close to zero, after the symbology and inside the fill if
  // there is one.
  virtual void DrawCurve(DgnGeometryOutput* output) = 0;
  // `Copy` is the concrete class, so that a clone has the same type as its source.
  template <typename Copy>
  DgnElement* CloneAs(DgnFile* target, uint32_t flags);

  Block block_{};
};

class DgnArc2D : public DgnConicElement<DgnArcParams2D> {
 public:
  explicit DgnArc2D(DgnFile* file) : DgnConicElement(file, 16, false) {}
  DgnElement* Clone(DgnFile* target, uint32_t flags) override { return CloneAs<DgnArc2D>(target, flags); }
  bool Transform(const DgnMatrix* m) override;
  bool GetAssociationPoint(const void* association, DgnPoint3* point) override;

 protected:
  // Three angles of 4 bytes and four doubles of 8: 12 + 32 = 44.
  uint32_t V7Bytes() const override { return 44; }
  void ReadV7Fields(const uint8_t* cursor) override;
  const char* DumpTitle() const override { return "2d Elliptical Arc"; }
  void DumpFields(const DgnLineWriter& write) override;
  // The output receives the address of the element's own block, not a copy.
  void DrawCurve(DgnGeometryOutput* output) override { output->Arc2D(&block_); }
};

class DgnArc3D : public DgnConicElement<DgnArcParams3D> {
 public:
  explicit DgnArc3D(DgnFile* file) : DgnConicElement(file, 16, true) {}
  DgnElement* Clone(DgnFile* target, uint32_t flags) override { return CloneAs<DgnArc3D>(target, flags); }
  bool Transform(const DgnMatrix* m) override;
  bool GetAssociationPoint(const void* association, DgnPoint3* point) override;

 protected:
  // Two angles, five doubles and a quaternion of 16 bytes: 8 + 40 + 16 = 64.
  uint32_t V7Bytes() const override { return 64; }
  void ReadV7Fields(const uint8_t* cursor) override;
  const char* DumpTitle() const override { return "3d Elliptical Arc"; }
  void DumpFields(const DgnLineWriter& write) override;
  void DrawCurve(DgnGeometryOutput* output) override { output->Arc3D(&block_); }
};

class DgnEllipse2D : public DgnConicElement<DgnEllipseParams2D> {
 public:
  explicit DgnEllipse2D(DgnFile* file) : DgnConicElement(file, 15, false) {}
  DgnElement* Clone(DgnFile* target, uint32_t flags) override { return CloneAs<DgnEllipse2D>(target, flags); }
  bool Transform(const DgnMatrix* m) override;
  bool GetAssociationPoint(const void* association, DgnPoint3* point) override;

 protected:
  // The 2D arc's 44 bytes less the start and sweep angles: one angle and four doubles, 4 + 32 =
  // 36.
  uint32_t V7Bytes() const override { return 36; }
  void ReadV7Fields(const uint8_t* cursor) override;
  const char* DumpTitle() const override { return "2d Ellipse"; }
  void DumpFields(const DgnLineWriter& write) override;
  void DrawCurve(DgnGeometryOutput* output) override { output->Ellipse2D(&block_); }
};

class DgnEllipse3D : public DgnConicElement<DgnEllipseParams3D> {
 public:
  explicit DgnEllipse3D(DgnFile* file) : DgnConicElement(file, 15, true) {}
  DgnElement* Clone(DgnFile* target, uint32_t flags) override { return CloneAs<DgnEllipse3D>(target, flags); }
  bool Transform(const DgnMatrix* m) override;
  bool GetAssociationPoint(const void* association, DgnPoint3* point) override;

 protected:
  // Five doubles and the quaternion, 40 + 16 = 56, again 8 bytes less than the arc.
  uint32_t V7Bytes() const override { return 56; }
  void ReadV7Fields(const uint8_t* cursor) override;
  const char* DumpTitle() const override { return "3d Ellipse"; }
  void DumpFields(const DgnLineWriter& write) override;
  void DrawCurve(DgnGeometryOutput* output) override { output->Ellipse3D(&block_); }
};

}  // namespace dgn
