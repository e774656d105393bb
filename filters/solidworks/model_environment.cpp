/*
 * Reads the model's surroundings: user properties, materials with an optional texture, the panes
 * of a split window and the user environment that holds two such splitters. Each reader takes its
 * fields in stored order and tests the file version before the later ones, whose members otherwise
 * keep their values. ReadUserProperties is shared by classes that derive from moUserProperty_c,
 * and each must call it at the place where its own form stores the list.
 */
#include "model_environment.h"

#include "archive_context.h"

namespace lumen::solidworks {

void moUserProperty_c::ReadUserProperties(ArchiveReader& ar) {
  const uint32_t n = ar.ReadDword();
  // Four bytes is the least an entry takes, namely its tag alone.
  ar.RequireElements(n, 4);
  for (uint32_t i = 0; i < n; ++i) {
    UserPropertyValue value;
    value.tag = ar.ReadLong();
    // Files of version 6000 and 7000 store an int32 after the tag (0 seen).
    if (FileVersionOf(ar) >= kCorpusFieldsVersion) value.later = ar.ReadLong();
    // The tag selects the value's type; with any other tag nothing more is read and the entry is
    // still kept.
    if (value.tag == 0)
      value.real = ar.ReadFloat();
    else if (value.tag == 1)
      value.integer = ar.ReadLong();
    else if (value.tag == 2)
      value.text = ar.ReadString();
    userValues_.push_back(std::move(value));
  }
}

void uoMaterialTextureProperties::Read(ArchiveReader& ar) {
  for (double& value : values) value = ar.ReadDouble();
  name = ar.ReadString();
  shortValue = ar.ReadShort();
  last = ar.ReadLong();
  // Files of version 6000 and 7000 add two doubles (equal, about 0.0117, seen).
  if (FileVersionOf(ar) >= kCorpusFieldsVersion)
    for (double& value : later) value = ar.ReadDouble();
}

const ArchiveClass uoMaterialProperties::kClass{"uoMaterialProperties", nullptr, &CreateArchiveObject<uoMaterialProperties>};

void uoMaterialProperties::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  nameA_ = ar.ReadString();
  nameB_ = ar.ReadString();
  for (double& c : coefficients_) c = ar.ReadDouble();
  // The version is tested first so that older files do not lose four bytes to the presence flag. A
  // zero flag leaves texture_ as it is.
  if (v >= 2360 && ar.ReadLong() != 0) {
    texture_ = std::make_unique<uoMaterialTextureProperties>();
    texture_->Read(ar);
  }
  if (v >= 2389)
    for (int32_t& value : values_) value = ar.ReadLong();
  if (v >= 2566) thirdName_ = ar.ReadString();
  if (v >= 3508) lastValue_ = ar.ReadLong();
  ReadUserProperties(ar);
}

// Compares the two names and six coefficients, exactly and without tolerance. Materials that
// differ only in texture, third name or user properties count as equal.
bool uoMaterialProperties::operator!=(const uoMaterialProperties& o) const {
  if (nameA_ != o.nameA_ || nameB_ != o.nameB_) return true;
  for (int i = 0; i < 6; ++i)
    if (coefficients_[i] != o.coefficients_[i]) return true;
  return false;
}

const ArchiveClass uiSplitterInfo_c::kClass{"uiSplitterInfo_c", nullptr, &CreateArchiveObject<uiSplitterInfo_c>};

void uiSplitterInfo_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  rows_ = ar.ReadWord();
  columns_ = ar.ReadWord();
  // These words come before the panes and are read whatever the pane count is.
  for (uint32_t& value : more_) value = ar.ReadWord();
  // The record holds four panes; more would not fit.
  if (rows_ * columns_ > kMaxPanes)
    ar.Fail(ArchiveErrorKind::kGeneric, "splitter of " + std::to_string(rows_) + " x " + std::to_string(columns_) + " panes");
  // The product was checked above, so the index stays within panes_: 2 x 2 fills all four, and
  // zero rows or columns read none.
  for (uint32_t i = 0; i < rows_ * columns_; ++i) {
    Pane& pane = panes_[i];
    pane.first.Read(ar);
    pane.second.Read(ar);
    pane.value1 = ar.ReadShort();
    if (v >= 1117) {
      const uint16_t w = ar.ReadWord();
      // 0xFFFF is taken as 0 rather than -1; other words keep their signed value, so 0xFFFE gives
      // -2.
      pane.value2 = w == 0xFFFF ? 0 : static_cast<int16_t>(w);
    }
    if (v >= 438) pane.real = ar.ReadDouble();
    if (v >= 3035) pane.text = ar.ReadString();
  }
}

const ArchiveClass uiUserModelEnv_c::kClass{"uiUserModelEnv_c", nullptr, &CreateArchiveObject<uiUserModelEnv_c>};

void uiUserModelEnv_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  name_ = ar.ReadString();
  // The splitters are members read in place by a direct call, not through ReadObjectOf as separate
  // archive objects.
  first_.Serialize(ar);
  if (v >= 904)
    for (int32_t& value : values1_) value = ar.ReadLong();
  if (v >= 1301) second_.Serialize(ar);
  if (v >= 2278)
    for (int32_t& value : values2_) value = ar.ReadLong();
  // Files of version 6000 and 7000 add an int32 (0 in every one seen).
  if (v >= kCorpusFieldsVersion) value3_ = ar.ReadLong();
}

}  // namespace lumen::solidworks
