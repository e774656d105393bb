// Curves (type 11): a point string whose first two and last two points are end conditions; the
// curve draws as a line string through the points between them.
#pragma once

#include "elements/dgn_linear_elements.h"

namespace dgn {

class DgnCurve2D : public DgnVertexElement<DgnPointArray2D> {
 public:
  explicit DgnCurve2D(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool GetKeyPoint(void*, void*, void*) override { return false; }
  bool GetAssociationPoint(const void*, DgnPoint3*) override { return false; }

 protected:
  const char* DumpTitle() const override { return "2d Curve"; }
};

class DgnCurve3D : public DgnVertexElement<DgnPointArray3D> {
 public:
  explicit DgnCurve3D(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool GetKeyPoint(void*, void*, void*) override { return false; }
  bool GetAssociationPoint(const void*, DgnPoint3*) override { return false; }

 protected:
  const char* DumpTitle() const override { return "3d Curve"; }
};

}  // namespace dgn
