// Records of display lists that are read to stay in step and not drawn: feature names (moNodeName_c),
// folder markers (moFolder_c), sketch pictures with their placement (moSketchBitmap_c) and picture
// data (moSketchBitmapData_c), and a drawing's layer manager (uiLayerMgr_c, its layer names and
// values by layer number).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "archive.h"
#include "geometry_values.h"

namespace lumen::solidworks {

class moNodeName_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override { name_ = ar.ReadString(); }
  std::string name_;
};

class moFolder_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader&) override {}
};

class moSketchBitmapData_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  mgPoint_c origin_;
  double sizes_[3] = {0.001, 0.001, 0};
  std::string streamName_;  // of the picture's pixels, which are not loaded
};

class moSketchBitmap_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  moSketchBitmapData_c* data_ = nullptr;  // the table's
  std::unique_ptr<mgXform_c> placement_;

 private:
  void SkipSettings(ArchiveReader& ar, int32_t v);
};

class uiLayerMgr_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  std::map<uint32_t, std::string> names_;
  std::map<uint32_t, uint32_t> values_;
};

}  // namespace lumen::solidworks
