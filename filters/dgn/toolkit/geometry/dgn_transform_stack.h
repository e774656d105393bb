// DgnTransformStack: 64 levels of 4 x 4 matrices that every geometry output owns. "Post" operations
// multiply the current matrix on the right (the new matrix acts after it), "pre" ones on the left
// (it acts first, in the coordinates of what follows). Points are transformed only above level 0.
//
// A push at the top level is refused and counted: while such pushes are outstanding the stack is
// overflowed, matrix changes are ignored (so that the levels below keep their placement) and the
// matching pops only pay the count back. Callers see the refusal in Push's answer and IsOverflowed.
#pragma once

#include <cstdint>

#include "geometry/dgn_maths.h"

namespace dgn {

class DgnTransformStack {
 public:
  static constexpr int32_t kLevels = 64;

  DgnTransformStack();
  virtual ~DgnTransformStack() = default;

  virtual void Destroy(uint32_t flags);
  // False (and the stack overflowed) at the top level.
  virtual bool Push();
  // Answers the new level.
  virtual int32_t Pop();
  virtual void MultiplyPost(const DgnMatrix* m);
  virtual void MultiplyPre(const DgnMatrix* m);
  virtual void LoadIdentity();
  virtual void LoadMatrix(const DgnMatrix* m);
  virtual void GetMatrix(DgnMatrix* m) const;
  virtual const DgnMatrix* CurrentMatrix() const { return &matrices_[level_]; }
  virtual void TranslatePost(double tx, double ty, double tz);
  virtual void TranslatePre(double tx, double ty, double tz);
  virtual void ScalePost(double sx, double sy, double sz);
  virtual void ScalePre(double sx, double sy, double sz);
  virtual void RotateZPost(double a);
  virtual void RotateZPre(double a);
  virtual void RotateXPost(double a);
  virtual void RotateXPre(double a);
  virtual void RotateYPost(double a);
  virtual void RotateYPre(double a);
  virtual void SkewPost(double a1, double a2);
  virtual void SkewPre(double a1, double a2);
  virtual void TransformPoint3D(DgnPoint3* p) const;
  virtual void TransformPoint2D(DgnPoint2* p) const;

  int32_t GetLevel() const { return level_; }
  bool IsOverflowed() const { return refused_pushes_ > 0; }
  // Back to the state of a new stack: level 0 holding the identity, no refused pushes.
  void Reset();

 private:
  DgnMatrix matrices_[kLevels];
  int32_t level_ = 0;
  int32_t refused_pushes_ = 0;
};

}  // namespace dgn

// A new stack at level 0 holding the identity; null when memory runs out.
dgn::DgnTransformStack* dgn_new_transform_stack();
