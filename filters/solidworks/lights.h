// The scene lights of a model's data: the base moLight_c and its five kinds. They are read to keep the
// stream in step; nothing is drawn with them. Files below version 1064 store an older form, from
// which the kinds set their own members.
#pragma once

#include <cstdint>
#include <string>

#include "archive.h"
#include "geometry_values.h"
#include "model_environment.h"

namespace lumen::solidworks {

class moLight_c : public ArchiveObject, public moUserProperty_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  // The members a kind takes from the old stored form.
  virtual void SetFromOldParameters(const mgVector_c& v1, double d1, const mgVector_c& v2, double d2, double d3,
                                    const mgVector_c& v3) {}

  double valueA_ = 0, valueB_ = 0, valueC_ = 0;
  double cone_ = 0;
  double spot_[3] = {1.0, 0, 0};
  uint32_t colour_ = 0xFFFFFF;
  int32_t words_[4] = {};
  std::string name_ = "UnNamed", secondName_ = "UnNamed";
  int32_t word5_ = 0, word6_ = 0;
  struct {
    double reals[2] = {};
    int32_t words[3] = {};
  } later_;  // of files of version 6000 and later
};

class moAmbientLight_c : public moLight_c {
 public:
  LUMEN_ARCHIVE_CLASS()
};

class moDirectionLight_c : public moLight_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  void SetFromOldParameters(const mgVector_c& v1, double, const mgVector_c&, double, double,
                            const mgVector_c&) override {
    direction_ = v1;
  }
  mgVector_c direction_;
  double laterDouble_ = 0;  // of files of version 6000 and later
};

class moSpotLight_c : public moLight_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  void SetFromOldParameters(const mgVector_c& v1, double d1, const mgVector_c& v2, double d2, double d3,
                            const mgVector_c& v3) override;
  mgVector_c position_, target_;
  double spot4_ = 0, spot5_ = 0;
};

class moPointLight_c : public moLight_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void Serialize(ArchiveReader& ar) override;
  mgVector_c position_;
};

class moEyeLight_c : public moLight_c {
 public:
  LUMEN_ARCHIVE_CLASS()
  void SetFromOldParameters(const mgVector_c& v1, double d1, const mgVector_c& v2, double d2, double d3,
                            const mgVector_c&) override;
  mgVector_c first_, second_;
  double pairs_[3] = {};
};

}  // namespace lumen::solidworks
