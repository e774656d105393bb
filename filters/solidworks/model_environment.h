// How a model looks and how its window was arranged: the user-property list (moUserProperty_c), the
// material with its optional texture (uoMaterialProperties), and the model environment
// (uiUserModelEnv_c) with its window splitters (uiSplitterInfo_c). Read to keep the stream in step.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "geometry_values.h"

namespace lumen::solidworks {

struct UserPropertyValue {
  int32_t tag = 0;  // 0 float, 1 int32, 2 string; others carry nothing
  float real = 0;
  int32_t integer = 0;
  std::string text;
  int32_t later = 0;  // of files of version 6000 and later
};

// The list of tagged values that materials and lights carry beside their own fields.
class moUserProperty_c {
 public:
  void ReadUserProperties(ArchiveReader& ar);
  std::vector<UserPropertyValue> userValues_;
};

struct uoMaterialTextureProperties {
  double values[13] = {1.0, 1.0};
  std::string name;
  int16_t shortValue = 0;
  int32_t last = 1;
  double later[2] = {};  // of files of version 6000 and later
  void Read(ArchiveReader& ar);
};

class uoMaterialProperties : public ArchiveObject, public moUserProperty_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  // Differs in a name or a coefficient; texture, values and list are not compared.
  bool operator!=(const uoMaterialProperties& o) const;

  std::string nameA_, nameB_;
  double coefficients_[6] = {1.0, 1.0, 1.0, 0.3125, 0, 0};
  std::unique_ptr<uoMaterialTextureProperties> texture_;
  int32_t values_[5] = {1, 0, 1, 1, 1};
  std::string thirdName_;
  int32_t lastValue_ = 0;
};

class uiSplitterInfo_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  static constexpr int kMaxPanes = 4;
  struct Pane {
    mgXform_c first, second;
    int32_t value1 = -1;
    int32_t value2 = -1;
    double real = -1.0;
    std::string text;
  };
  void Serialize(ArchiveReader& ar) override;

  uint32_t rows_ = 1, columns_ = 1;
  uint32_t more_[6] = {};
  std::array<Pane, kMaxPanes> panes_;
};

class uiUserModelEnv_c : public ArchiveObject {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;

  std::string name_;
  uiSplitterInfo_c first_;
  int32_t values1_[2] = {-1, -1};
  uiSplitterInfo_c second_;
  int32_t values2_[2] = {};
  int32_t value3_ = 0;
};

}  // namespace lumen::solidworks
