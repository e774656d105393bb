// The shaded display data that closes a part's or assembly's display lists: faces with their triangle
// strips (uoTempFaceTessData_c), bodies as lists of faces, parts as lists of bodies, and, for
// assemblies, the shaded record of each component, which pairs the component's placement with the
// tessellation of its part. Every object belongs to the stream's object table, which frees it once
// however many records refer to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "archive_containers.h"
#include "face_tessellation.h"
#include "view_bucket.h"

namespace lumen::solidworks {

class uoTempFaceTessData_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  uoFaceTessellation_c tessellation_;
  moVisualProperties_c* visual_ = nullptr;  // the face's own colour, or null
};

// The faces of one body; every element that is not null is a face.
// The properties a body of files of version 6000 and 7000 holds after its faces, in place of its
// visual properties, as far as they are known: a WORD and seven int32 (0; 1, 6, 0, 1, 0, 1, -1 seen).
class uoBodyPropInfo_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override { ar.Skip(2 + 7 * 4); }
};

class uoTempBodyTessData_c : public suObArray {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  int32_t value1_ = 0, value2_ = -1, value3_ = 0;
  int32_t value4_ = 0, value5_ = 0;          // of files of version 6000 and later
  ArchiveObject* properties_ = nullptr;      // the same
  moVisualProperties_c* visual_ = nullptr;
};

// The bodies of one part, with the part's own colour.
class uoTempPartTessData_c : public suObArray {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  moVisualProperties_c* visual_ = nullptr;
  int64_t time_ = 0;  // seconds since 1970; 1 January 1990 for files that store none
  std::vector<int32_t> firstList_, secondList_;
  int32_t flag_ = 0;
};

// The shaded record of one assembly component.
class uoTempAssemblySHDData_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  virtual bool IsSubAssembly() const { return false; }

  moViewerComponentData_c component_;
  uoTempPartTessData_c* part_ = nullptr;  // may be shared by several records
  int32_t value_ = -1;
  std::vector<ArchiveObject*> others_;
  uoTempAssemblySHDData_c* next_ = nullptr;
  int32_t laterValues_[8] = {};  // of files of version 6000 and later
};

class uoTempSubAssemblySHDData_c : public uoTempAssemblySHDData_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  bool IsSubAssembly() const override { return true; }
};

class uoTempAssemblySHDDataArray_c : public suObArray {
 public:
  LUMEN_ARCHIVE_CLASS()
};

// The wireframe record of one assembly component.
class uoTempAssemblyWFRData_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  moViewerComponentData_c component_;
  uiViewBucket_c* wireframe_ = nullptr;
  std::vector<gcBucketPolyline_c> polylines_;
  int32_t value_ = 0;
};

class uoTempAssemblyWFRDataArray_c : public suObArray {
 public:
  LUMEN_ARCHIVE_CLASS()
};

// The component data of a shaded or wireframe record: from file version 931 a
// moViewerComponentData_c in place, before it the name, placement, box and colour it is built from.
void ReadComponentData(ArchiveReader& ar, moViewerComponentData_c* component);

}  // namespace lumen::solidworks
