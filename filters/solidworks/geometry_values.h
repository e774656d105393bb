// The geometry values of SolidWorks display data, in metres: points, vectors and unit vectors, the
// axis-aligned box mgBBox_c, and the placement transform mgXform_c with its perspective part.
#pragma once

#include <memory>

namespace lumen::solidworks {

class ArchiveReader;

struct mgVector_c {
  double x = 0, y = 0, z = 0;

  mgVector_c() = default;
  mgVector_c(double px, double py, double pz) : x(px), y(py), z(pz) {}
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  double SquaredLength() const { return x * x + y * y + z * z; }
  mgVector_c operator-() const { return {-x, -y, -z}; }
  mgVector_c& operator+=(const mgVector_c& v) {
    x += v.x, y += v.y, z += v.z;
    return *this;
  }
  mgVector_c& operator*=(double s) {
    x *= s, y *= s, z *= s;
    return *this;
  }
  // Some component at least 1e-8 in magnitude.
  bool IsNonZero() const;
  void Read(ArchiveReader& ar);
};

inline mgVector_c operator*(double s, const mgVector_c& v) { return {s * v.x, s * v.y, s * v.z}; }
inline double Dot(const mgVector_c& a, const mgVector_c& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline mgVector_c Cross(const mgVector_c& a, const mgVector_c& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct mgPoint_c {
  double x = 0, y = 0, z = 0;

  mgPoint_c() = default;
  mgPoint_c(double px, double py, double pz) : x(px), y(py), z(pz) {}
  mgPoint_c operator+(const mgVector_c& v) const { return {x + v.x, y + v.y, z + v.z}; }
  void Read(ArchiveReader& ar);
};

// Normalised when built from coordinates (the zero vector when the squared length is below 1e-17);
// assigned from a vector, it takes the components as they are.
struct mgUnitVector_c : mgVector_c {
  mgUnitVector_c() = default;
  mgUnitVector_c(double px, double py, double pz);
  mgUnitVector_c& operator=(const mgVector_c& v) {
    x = v.x, y = v.y, z = v.z;
    return *this;
  }
  // Every component pair strictly less than 1e-12 apart.
  bool operator==(const mgUnitVector_c& o) const;

  static const mgUnitVector_c& XAxis();
  static const mgUnitVector_c& YAxis();
  static const mgUnitVector_c& ZAxis();
};

// The box as stored: nothing is recomputed or checked on reading; the default box is not valid.
struct mgBBox_c {
  mgPoint_c centre;
  mgPoint_c high{-1, -1, -1};
  mgPoint_c low{1, 1, 1};
  double radius = -2.0;

  bool IsValid() const { return radius >= 0 && high.x >= low.x && high.y >= low.y && high.z >= low.z; }
  void Read(ArchiveReader& ar);
};

class mgPerspInfo_c {
 public:
  mgPerspInfo_c() = default;
  mgPerspInfo_c(const mgPoint_c& eye, double distance) : eye_(eye), distance_(distance) {}
  virtual ~mgPerspInfo_c() = default;

  virtual mgPoint_c TargetPoint() const { return {eye_.x, eye_.y, eye_.z + distance_}; }
  double ProjectionDistance() const { return secondDistance_ > 0 ? secondDistance_ : distance_; }
  bool IsOff() const { return secondDistance_ == 0; }

  mgPoint_c eye_;
  double distance_ = 0;
  double secondValue_ = 0;
  double secondDistance_ = -1.0;
};

class mgModelPerspInfo_c : public mgPerspInfo_c {
 public:
  using mgPerspInfo_c::mgPerspInfo_c;
  mgPoint_c TargetPoint() const override { return eye_ + distance_ * direction_; }

  mgUnitVector_c direction_ = mgUnitVector_c::ZAxis();
};

class mgXform_c {
 public:
  mgXform_c() = default;
  mgXform_c(const mgXform_c& t);
  mgXform_c& operator=(const mgXform_c& t);

  // The stored form: a has-matrix byte, the three rows when it is set (orthonormalised once), the
  // translation, the scale and a flag byte.
  void Read(ArchiveReader& ar);
  // Sets the matrix from three rows, orthonormalised once, and its identity flag.
  void SetRows(const mgVector_c& a, const mgVector_c& b, const mgVector_c& c);
  void TransformPoint(mgPoint_c* p) const;

  const mgVector_c& Row(int i) const { return rows_[i]; }
  bool IsIdentity() const { return identity_; }
  const mgVector_c& Translation() const { return translation_; }
  double Scale() const { return scale_; }
  const mgPerspInfo_c* Perspective() const { return perspective_.get(); }
  void SetTranslation(const mgVector_c& t) { translation_ = t; }
  void SetScale(double s) { scale_ = s; }
  void SetPerspective(std::unique_ptr<mgPerspInfo_c> p) { perspective_ = std::move(p); }
  int kind_ = 0;

 private:
  mgVector_c rows_[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bool identity_ = true;
  mgVector_c translation_;
  double scale_ = 1.0;
  std::unique_ptr<mgPerspInfo_c> perspective_;
};

}  // namespace lumen::solidworks
