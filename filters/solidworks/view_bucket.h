// The classes of display lists that place and colour what is drawn: the view bucket uiViewBucket_c
// (a drawing view's or a component wireframe's bucket, transforms, values and child buckets), the
// viewer's data of an assembly component (moViewerComponentData_c) and the visual properties
// (moVisualProperties_c), whose first colour a part is drawn in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "display_item_bucket.h"
#include "geometry_values.h"
#include "model_environment.h"

namespace lumen::solidworks {

class moVisualProperties_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  uint32_t colour_ = 0xC0C0C0;
  uint32_t secondColour_ = 0;
  uint32_t thirdColour_ = 0xC0C0C0;
  uoMaterialProperties material_;
  int32_t value1_ = 0;
  std::string name_;
  int32_t value2_ = 0, value3_ = 0;
  std::string secondName_;
  int32_t value4_ = 0, value5_ = 0;
  // Of files of version 6000 and 7000.
  std::string appearancePath_, finishPath_, thirdName_;
  int32_t laterValues_[3] = {};

 private:
  void ReadAppearance(ArchiveReader& ar);
};

class uiViewBucket_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  gcBucket_c bucket_;
  std::unique_ptr<mgXform_c> transform1_, transform2_;
  int32_t value1_ = 0;
  int32_t values_[5] = {0, 0, 2, 0, 0};  // values 2 to 6
  int32_t flags_ = 1;
  std::vector<uiViewBucket_c*> children_;  // the table's
  moVisualProperties_c* visual_ = nullptr;
};

class moViewerComponentData_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  std::string name_;
  mgXform_c placement_;
  mgBBox_c box_;
  moVisualProperties_c* visual_ = nullptr;
  std::string secondName_;
  int32_t shown_ = 0;
  uint32_t word1_ = 101, word2_ = 0;
  std::string thirdName_, fourthName_;
  int32_t value1_ = 0;
  std::vector<uint32_t> indexes_;
  int32_t mode_ = 6;
  int32_t modeValues_[2] = {0, 1};
  uint32_t eightBytes_[2] = {0, 0};
  int32_t value2_ = 0, value2Copy_ = 0;
  uint32_t value3_ = 0;
  int32_t value4_ = 0, value5_ = 0, value6_ = 0, value7_ = 0;
  // Of files of version 6000 and 7000.
  int32_t laterValues_[10] = {};
  std::string laterNames_[3];

 private:
  void ReadLaterFields(ArchiveReader& ar);
};

}  // namespace lumen::solidworks
