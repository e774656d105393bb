// The display properties of an assembly component: moComponentPropertyHolder refers to a
// moComponentProperty, fifteen line-font settings and the visibility properties. Read to keep the
// stream in step; nothing is drawn from them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "archive.h"
#include "line_fonts.h"

namespace lumen::solidworks {

struct moVisProp_c {
  uint32_t word = 0xFFFFFFFF;
  int16_t valueC = -1;
  int16_t valueD = -1;
  void Read(ArchiveReader& ar);
};

struct moEntVisProp_c {
  int16_t valueA = -1;
  int16_t valueB = 0;
  int32_t flag = 1;
  moVisProp_c visibility;
  void Read(ArchiveReader& ar);
};

class moComponentProperty : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  static constexpr int kSettingCount = 15;
  void Serialize(ArchiveReader& ar) override;
  // How many settings a file of version `v` stores.
  static int StoredSettings(int32_t v);

  std::array<uiLFConfig_c, kSettingCount> settings_;
  moEntVisProp_c visibility_;
};

class moComponentPropertyHolder : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  ArchiveObject* reference_ = nullptr;
  std::string name_;
  moComponentProperty* property_ = nullptr;
  std::vector<uint32_t> list_;
};

}  // namespace lumen::solidworks
