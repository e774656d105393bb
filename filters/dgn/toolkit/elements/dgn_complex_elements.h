// Complex chains (type 12) and shapes (type 14) of 2D and 3D models, surface and solid headers
// (types 18 and 19) and cones (type 23) of 3D models. The four headers own the components that
// follow them; a cone is two circles joined by its silhouette.
#pragma once

#include <cstdint>

#include "geometry/dgn_graphic_element.h"

namespace dgn {

// The header part common to chains, shapes, surfaces and solids: the component count (the node's
// child count), the stored length and, for surfaces and solids, a kind and three further values,
// all written back as read.
class DgnComplexHeader : public DgnGraphicElement {
 public:
  bool ReadV8(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  bool Transform(const DgnMatrix* m) override;

  uint32_t GetStoredLength() const { return stored_length_; }
  int16_t GetKind() const { return kind_; }
  const int16_t* GetFurtherValues() const { return further_; }

 protected:
  // `with_kind`: the record carries the kind and the three values (linkages at 60 words, else 56).
  DgnComplexHeader(DgnFile* file, uint16_t type, bool with_kind);
  void CopyHeaderInto(DgnComplexHeader* copy, DgnFile* target, uint32_t flags);
  uint32_t LinkageWords() const { return with_kind_ ? 60 : 56; }
  // Sets the linkage offset and the size from the linkages held.
  void SetOffsets();
  // Chains and shapes: the count from the V7 word count at 36.
  bool ReadV7Count(DgnRecordReader& record);

  bool with_kind_;
  uint32_t stored_length_ = 0;
  int16_t kind_ = 0;
  int16_t further_[3] = {0, 0, 0};
};

class DgnComplexChain : public DgnComplexHeader {
 public:
  explicit DgnComplexChain(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  // An output of kind 1 also gets a Line3D from each component's end to the next one's start.
  void Draw(void* context, DgnGeometryOutput* output) override;

 private:
  void DrawBridged(void* context, DgnGeometryOutput* output);
};

class DgnComplexShape : public DgnComplexHeader {
 public:
  explicit DgnComplexShape(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  // A filled shape brackets its components' outline with BeginComplex and EndComplex.
  void Draw(void* context, DgnGeometryOutput* output) override;
};

// Surface (18) and solid (19) headers: symbology, then the components.
class DgnSurfaceHeader : public DgnComplexHeader {
 public:
  explicit DgnSurfaceHeader(DgnFile* file, uint16_t type = 18);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV7(DgnRecordReader& record) override;
  // Word counts only.
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
};

class DgnSolidHeader : public DgnSurfaceHeader {
 public:
  static constexpr int16_t kProjection = 0, kRevolution = 1, kBoundedByElements = 2;
  explicit DgnSolidHeader(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
};

struct DgnConeParams {
  int16_t values[4];  // the first also from V7 records
  DgnQuaternion rotation;
  DgnPoint3 centre1;
  double radius1;
  DgnPoint3 centre2;
  double radius2;
};

class DgnCone : public DgnGraphicElement {
 public:
  explicit DgnCone(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  // The two circles, then the two silhouette lines seen across the projected axis.
  void Draw(void* context, DgnGeometryOutput* output) override;
  // Moves both centres; radii and rotation stay.
  bool Transform(const DgnMatrix* m) override;
  const DgnConeParams* GetGeometry() const { return &cone_; }

 private:
  DgnConeParams cone_{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0}, 0, {0, 0, 0}, 0};
};

}  // namespace dgn
