// How lines are drawn, as SolidWorks files store it: the kinds of drawn lines with their default line
// types, the line visibility of a polyline (moLineViz_c), named dash patterns (moLineStyle_c), the
// line-font setting of one kind (uiLFConfig_c) and the map of settings by kind (uiLineFontMgr_c),
// which brings files of old versions up to the settings of today.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "dynamic_array.h"

namespace lumen::solidworks {

inline constexpr int kLineFontLayerCount = 19;
// The layer name of each kind of drawn line, "Visible" to "*User Center".
const char* LineFontLayerName(int index);
// The default line type of a layer name (compared exactly), or null for a name outside the table.
const char* DefaultLineType(const std::string& layerName);

struct moLineViz_c {
  std::string styleName;
  int32_t word1 = -1;
  int32_t word2 = -1;
  int32_t shown = 0;
  int32_t word3 = 0;

  void Read(ArchiveReader& ar);
};

class moLineStyle_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  moLineStyle_c();
  void Serialize(ArchiveReader& ar) override;
  void AddDash(double length);

  std::string name_;
  std::string description_;
  DynArray dashes_;
  uint8_t secondLine_ = 0;
  double lengthSum_ = 1.0;
};

// The line-style table of a drawing: an int32 count, then references to moLineStyle_c objects.
std::vector<moLineStyle_c*> ReadLineStyleTable(ArchiveReader& ar);

class uiLFConfig_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  void CopyFrom(const uiLFConfig_c& other) {
    typeName_ = other.typeName_;
    weight_ = other.weight_;
  }

  std::string typeName_ = "Visible";
  int32_t weight_ = 0;
  int32_t secondValue_ = 0;
  float thirdValue_ = -1.0f;
};

class uiLineFontMgr_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  // Copies the kind's type name and weight into `out` when the kind is present.
  bool Lookup(const std::string& kind, uiLFConfig_c* out) const;
  const std::map<std::string, uiLFConfig_c*>& Settings() const { return settings_; }

 private:
  uiLFConfig_c* Put(const std::string& kind, const char* typeName, int32_t weight = 0);
  void Upgrade(int32_t version);

  // Settings read from the stream are the table's; those the upgrade makes are the manager's.
  std::map<std::string, uiLFConfig_c*> settings_;
  std::vector<std::unique_ptr<uiLFConfig_c>> made_;
};

}  // namespace lumen::solidworks
