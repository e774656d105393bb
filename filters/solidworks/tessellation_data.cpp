/*
 * Reads shaded and wireframe tessellation records from an archive, with the file version deciding
 * which fields are present. Nothing in the stream marks an absent field, so a wrong version test
 * or a changed read order shifts everything read afterwards. Bodies and parts read their elements
 * through the array base first, then their own trailing fields. Shaded and wireframe component
 * records both start with ReadComponentData and then go separate ways.
 */
#include "tessellation_data.h"

#include <ctime>
#include <string>

#include "archive_context.h"

namespace lumen::solidworks {

namespace {

// 1 January 1990, 00:00:00 local time.
int64_t DefaultTessellationTime() {
  std::tm start{};
  start.tm_year = 90;
  start.tm_mday = 1;
  // A negative value lets mktime work out whether daylight time applied. The result depends on the
  // machine's time zone: 631152000 under UTC.
  start.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&start));
}

// Below version `first` the stream does not move and `otherwise` is the result.
int32_t ReadLongFrom(ArchiveReader& ar, int32_t v, int32_t first, int32_t otherwise) {
  return v >= first ? ar.ReadLong() : otherwise;
}

// Allocates before reading, so the caller must already have ruled out a negative or oversized
// `count`.
std::vector<int32_t> ReadLongs(ArchiveReader& ar, int32_t count) {
  std::vector<int32_t> values(static_cast<size_t>(count));
  for (int32_t& value : values) value = ar.ReadLong();
  return values;
}

}  // namespace

const ArchiveClass uoTempFaceTessData_c::kClass{"uoTempFaceTessData_c", nullptr,
                                                &CreateArchiveObject<uoTempFaceTessData_c>};
const ArchiveClass uoTempBodyTessData_c::kClass{"uoTempBodyTessData_c", &suObArray::kClass,
                                                &CreateArchiveObject<uoTempBodyTessData_c>};
const ArchiveClass uoTempPartTessData_c::kClass{"uoTempPartTessData_c", &suObArray::kClass,
                                                &CreateArchiveObject<uoTempPartTessData_c>};
const ArchiveClass uoTempAssemblySHDData_c::kClass{"uoTempAssemblySHDData_c", nullptr,
                                                   &CreateArchiveObject<uoTempAssemblySHDData_c>};
// Has no Serialize of its own: the stored fields are those of the base, and only IsSubAssembly
// differs.
const ArchiveClass uoTempSubAssemblySHDData_c::kClass{"uoTempSubAssemblySHDData_c", &uoTempAssemblySHDData_c::kClass,
                                                      &CreateArchiveObject<uoTempSubAssemblySHDData_c>};
const ArchiveClass uoTempAssemblySHDDataArray_c::kClass{"uoTempAssemblySHDDataArray_c", &suObArray::kClass,
                                                        &CreateArchiveObject<uoTempAssemblySHDDataArray_c>};
const ArchiveClass uoTempAssemblyWFRData_c::kClass{"uoTempAssemblyWFRData_c", nullptr,
                                                   &CreateArchiveObject<uoTempAssemblyWFRData_c>};
const ArchiveClass uoTempAssemblyWFRDataArray_c::kClass{"uoTempAssemblyWFRDataArray_c", &suObArray::kClass,
                                                        &CreateArchiveObject<uoTempAssemblyWFRDataArray_c>};

void uoTempFaceTessData_c::Serialize(ArchiveReader& ar) {
  tessellation_.Serialize(ar);
  visual_ = ar.ReadObjectOf<moVisualProperties_c>();
}

const ArchiveClass uoBodyPropInfo_c::kClass{"uoBodyPropInfo_c", nullptr, &CreateArchiveObject<uoBodyPropInfo_c>};

void uoTempBodyTessData_c::Serialize(ArchiveReader& ar) {
  CObArray::Serialize(ar);
  // Null entries are accepted; any other element must be a face.
  for (ArchiveObject* face : elements_)
    if (face && !face->IsKindOf(&uoTempFaceTessData_c::kClass))
      ar.Fail(ArchiveErrorKind::kBadClass, std::string("body holding a ") + face->Class()->name);
  // A file of version 2100, for example, stores the first two values but not the third, which
  // becomes 0, and holds no visual properties.
  const int32_t v = FileVersionOf(ar);
  value1_ = ReadLongFrom(ar, v, 1287, 0);
  value2_ = ReadLongFrom(ar, v, 2091, -1);
  value3_ = ReadLongFrom(ar, v, 2131, 0);
  if (v >= kCorpusFieldsVersion) {
    // Files of version 6000 and 7000: two int32 (1 and -1 seen), then a uoBodyPropInfo_c where the
    // visual properties were.
    value4_ = ar.ReadLong();
    value5_ = ar.ReadLong();
    properties_ = ar.ReadObject();
    // Leaves visual_ null. Without this return the version test below would also hold and read an
    // object these files do not have.
    return;
  }
  if (v >= 2891) visual_ = ar.ReadObjectOf<moVisualProperties_c>();
}

void uoTempPartTessData_c::Serialize(ArchiveReader& ar) {
  // Must come first: whether any bodies were read decides if the extra word below is consumed.
  CObArray::Serialize(ar);
  const int32_t v = FileVersionOf(ar);
  if (v >= 998) visual_ = ar.ReadObjectOf<moVisualProperties_c>();
  // A part tessellation without bodies (an assembly's own record) stores a word more there in files of
  // version 6000 and 7000 (0 seen).
  if (v >= kCorpusFieldsVersion && elements_.empty()) ar.ReadWord();
  time_ = v >= 1271 ? static_cast<int64_t>(ar.ReadDword()) : DefaultTessellationTime();
  if (v >= 2131) {
    const int32_t k = ar.ReadLong();
    // A count of zero or less leaves both lists empty.
    if (k > 0) {
      // Each entry takes one int32 in each list, so k = 3 needs 24 bytes. The lists are stored one
      // after the other, and the check precedes both allocations.
      ar.RequireElements(static_cast<uint64_t>(k), 8);
      firstList_ = ReadLongs(ar, k);
      secondList_ = ReadLongs(ar, k);
    }
  }
  // Derived from the version alone; no bytes are read for it.
  flag_ = v >= 2160 ? 1 : 0;
}

void ReadComponentData(ArchiveReader& ar, moViewerComponentData_c* component) {
  if (FileVersionOf(ar) >= 931) {
    component->Serialize(ar);
    return;
  }
  component->name_ = ar.ReadString();
  component->placement_.Read(ar);
  component->box_.Read(ar);
  component->visual_ = ar.ReadObjectOf<moVisualProperties_c>();
}

void uoTempAssemblySHDData_c::Serialize(ArchiveReader& ar) {
  ReadComponentData(ar, &component_);
  part_ = ar.ReadObjectOf<uoTempPartTessData_c>();
  const int32_t v = FileVersionOf(ar);
  value_ = ReadLongFrom(ar, v, 3183, -1);
  if (v >= kCorpusFieldsVersion) {
    // Files of version 6000 and 7000 hold eight int32 here (0, -1 or 1, 0, -1, 0, 0, 0, -1 or 1 seen)
    // where the list of other records and the next record were.
    for (int32_t& later : laterValues_) later = ar.ReadLong();
    // These versions also pass the 3551 test below, so returning here keeps the older layout from
    // being read on top.
    return;
  }
  if (v >= 3551) {
    // The record is not an array itself, so a temporary one reads the list and gives up its
    // pointers. Their classes are not checked here, unlike a body's faces.
    CObArray others;
    others.Serialize(ar);
    others_ = std::move(others.elements_);
    next_ = ar.ReadObjectOf<uoTempAssemblySHDData_c>();
  }
}

void uoTempAssemblyWFRData_c::Serialize(ArchiveReader& ar) {
  ReadComponentData(ar, &component_);
  wireframe_ = ar.ReadObjectOf<uiViewBucket_c>();
  const int32_t m = ar.ReadLong();
  // Tested before the cast below, which would turn -1 into 2^64 - 1.
  if (m < 0) ar.Fail(ArchiveErrorKind::kGeneric, "wireframe record of " + std::to_string(m) + " polylines");
  // Ties the count to 4 bytes of input per polyline before resize allocates.
  ar.RequireElements(static_cast<uint64_t>(m), 4);
  polylines_.resize(static_cast<size_t>(m));
  for (gcBucketPolyline_c& polyline : polylines_) polyline.Read(ar);
  value_ = ar.ReadLong();
}

}  // namespace lumen::solidworks
