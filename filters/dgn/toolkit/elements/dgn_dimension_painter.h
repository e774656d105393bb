// What the drawing of a dimension shares between its 3D and 2D forms: the block's distances, the
// text record, terminators and the readable-text rules. Used by the two drawing files only.
#pragma once

#include <cstdint>
#include <string>

#include "elements/dgn_dimensions.h"
#include "geometry/dgn_geometry_output.h"

namespace dgn {

class DgnDimensionPainter {
 public:
  DgnDimensionPainter(DgnDimension& dimension, DgnGeometryOutput* output);
  void Draw();

 private:
  // 3D kinds.
  void Linear3D();
  void Angular3D();
  void Radius3D();
  void Diameter3D();
  void DiameterParallel3D();
  void Ordinate3D();
  void Centre3D();
  void Label3D();
  void Note3D();
  // 2D kinds.
  void Linear2D();
  void Angular2D();
  void Radius2D();
  void Diameter2D();
  void DiameterParallel2D();
  void Ordinate2D();
  void Centre2D();
  void Label2D();
  void Note2D();

  // 3D frame: local() into the dimension's plane, world() back.
  DgnPoint3 Local(DgnPoint3 p) const;
  DgnPoint3 World(DgnPoint3 p) const;
  DgnPoint3 LocalPoint(int32_t i) const { return Local(d_.GetDrawPoint(i)); }
  DgnPoint3 LocalStored(int32_t i) const;
  void Line3(DgnPoint3 a, DgnPoint3 b);
  void Line2(DgnPoint2 a, DgnPoint2 b);
  // A terminator at world point p pointing along local angle a.
  void Terminator3D(double a, DgnPoint3 p);
  // A terminator at p with unit direction dir.
  void Terminator2D(DgnPoint2 p, DgnPoint2 dir);
  // T turned so the text reads from left to right and upwards; true when the second turn was made.
  bool Readable3D(DgnQuaternion* t);
  static bool Readable2D(double* angle);
  // Q(a) x R.
  DgnQuaternion TextRotation(double a) const;
  void Text3D(const std::string& text, DgnPoint3 origin, const DgnQuaternion& rotation, uint16_t justification);
  void Text2D(const std::string& text, DgnPoint2 origin, double angle, uint16_t justification);
  double TextWidth(const std::string& text) const;
  double StackStep() const;
  std::string Number(double value) const;
  std::string Diameter(double value) const;
  DgnPoint2 Point2(int32_t i) const;
  DgnPoint2 Stored2(int32_t i) const;
  // The model point a note's associative point names, or false.
  bool NotePoint(DgnPoint3* out) const;

  DgnDimension& d_;
  DgnGeometryOutput* out_;
  uint8_t type_;
  int32_t count_;
  double unit_;
  double gap_, ext_, tw_, th_, step_, cs_, text_width_, text_height_;
  int32_t text_color_;
  uint32_t flags_;
  DgnQuaternion rotation_;
  DgnPoint2 x_axis_, y_axis_;
};

}  // namespace dgn
