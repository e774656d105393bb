/*
 * Reads records that lie among the drawn items, keeping a few names, values and placements and
 * passing over the rest by size. Each kClass pairs a class name with the function that creates its
 * object, whose Serialize then takes the fields the file's version stores. The sizes carry the
 * whole stream: one wrong skip shifts everything read afterwards.
 */
#include "feature_records.h"

#include "archive_context.h"
#include "component_properties.h"

namespace lumen::solidworks {

const ArchiveClass moNodeName_c::kClass{"moNodeName_c", nullptr, &CreateArchiveObject<moNodeName_c>};
const ArchiveClass moFolder_c::kClass{"moFolder_c", nullptr, &CreateArchiveObject<moFolder_c>};
const ArchiveClass moSketchBitmapData_c::kClass{"moSketchBitmapData_c", nullptr,
                                                &CreateArchiveObject<moSketchBitmapData_c>};
const ArchiveClass moSketchBitmap_c::kClass{"moSketchBitmap_c", nullptr, &CreateArchiveObject<moSketchBitmap_c>};
const ArchiveClass uiLayerMgr_c::kClass{"uiLayerMgr_c", nullptr, &CreateArchiveObject<uiLayerMgr_c>};

void moSketchBitmapData_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  origin_.Read(ar);
  for (double& d : sizes_) d = ar.ReadDouble();
  ar.Skip(8);
  if (v >= 1828) ar.Skip(4);
  if (v >= 1900) streamName_ = ar.ReadString();
  if (v >= 2956) ar.Skip(4);
  if (v >= 2993) ar.Skip(4 + 4 + 4 + 4);
  if (v >= 3060) ar.Skip(1);
}

void moSketchBitmap_c::SkipSettings(ArchiveReader& ar, int32_t v) {
  // Objects and strings have no fixed size, so they are read in full where plain fields are
  // skipped.
  ar.ReadObjectOf<moNodeName_c>();
  ar.Skip(7 * 4 + 4 + 1 + 4 * 4 + 8 + 4);
  ar.ReadObjectOf<moFolder_c>();
  if (v >= 2011) ar.ReadString();
  if (v >= 2024) ar.Skip(1);
  if (v >= 2057) moEntVisProp_c{}.Read(ar);
  if (v >= 2342) ar.Skip(4);
  if (v >= 2461) ar.Skip(4);
  // The flag byte exists only in versions 2645 to 2664, so the version tests must stand before the
  // read.
  if (v >= 2645 && v <= 2664 && ar.ReadByte() != 0) ar.ReadString();
  if (v >= 2665) ar.Skip(4);
  if (v >= 2763) ar.Skip(2);
}

void moSketchBitmap_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  if (v >= 1904) SkipSettings(ar, v);
  data_ = ar.ReadObjectOf<moSketchBitmapData_c>();
  // The presence word is stored from version 1900 on; for older files the test stops before
  // reading it, and no placement is made.
  if (v >= 1900 && ar.ReadLong() != 0) {
    placement_ = std::make_unique<mgXform_c>();
    placement_->Read(ar);
  }
}

void uiLayerMgr_c::Serialize(ArchiveReader& ar) {
  uint32_t n = ar.ReadCount();
  // The least an entry can take: a 4-byte key and one byte of string. A repeated key keeps the
  // last name.
  ar.RequireElements(n, 5);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t key = ar.ReadDword();
    names_[key] = ar.ReadString();
  }
  n = ar.ReadCount();
  ar.RequireElements(n, 8);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t key = ar.ReadDword();
    values_[key] = ar.ReadDword();
  }
}

}  // namespace lumen::solidworks
