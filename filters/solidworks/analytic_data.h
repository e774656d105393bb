// The exact form of faces and edges that display lists may carry next to the tessellation: planes,
// cylinders, cones, spheres and tori, and lines, circles and ellipses. They are read so that streams
// holding them load; nothing draws from them.
#pragma once

#include "archive.h"
#include "archive_containers.h"
#include "geometry_values.h"

namespace lumen::solidworks {

// An edge of a face: its end points, a word, its box and a second word.
class gcFCEdgeData_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  // Line 0, circle 1, ellipse 2, the edge itself 3.
  virtual int Kind() const { return 3; }

  mgPoint_c first_, second_;
  int32_t word1_ = 0;
  mgBBox_c box_;
  int32_t word2_ = 0;
};

class gcFCLine_c : public gcFCEdgeData_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  int Kind() const override { return 0; }

  mgPoint_c point_;
  mgVector_c vector_;
};

class gcFCCircle_c : public gcFCEdgeData_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  int Kind() const override { return 1; }

  mgPoint_c centre_;
  double value_ = 0;
  mgVector_c vector_;
};

class gcFCEllipse_c : public gcFCEdgeData_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  int Kind() const override { return 2; }

  mgPoint_c centre_;
  double value1_ = 0, value2_ = 0;
  mgVector_c vector1_, vector2_;
};

// A face's exact form and its edge list. The edges (of any class a stream names) belong to the
// stream's object table, which deletes them with the face.
class gcFCAnalyticData_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  // Plane 0, cylinder 1, cone 2, sphere 3, torus 4, the face itself 5.
  virtual int Kind() const { return 5; }

  CObList edges_;
};

class gcFCPlane_c : public gcFCAnalyticData_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  int Kind() const override { return 0; }

  mgPoint_c point_;
  mgVector_c vector_;
};

// The stored form of a cylinder and of a cone.
class gcFCAxial_c : public gcFCAnalyticData_c {
 public:
  void Serialize(ArchiveReader& ar) override;

  mgPoint_c point_;
  mgVector_c vector_;
  double value1_ = 0, value2_ = 0;
};

class gcFCCylinder_c : public gcFCAxial_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  int Kind() const override { return 1; }
};

class gcFCCone_c : public gcFCAxial_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  int Kind() const override { return 2; }
};

class gcFCSphere_c : public gcFCAnalyticData_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  int Kind() const override { return 3; }

  mgPoint_c centre_;
  double value_ = 0;
};

class gcFCTorus_c : public gcFCSphere_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  int Kind() const override { return 4; }

  mgVector_c vector_;
  double secondValue_ = 0;
};

}  // namespace lumen::solidworks
