#include "view_bucket.h"

#include "archive_context.h"

namespace lumen::solidworks {

namespace {

std::unique_ptr<mgXform_c> ReadOptionalTransform(ArchiveReader& ar, std::unique_ptr<mgXform_c> held) {
  if (ar.ReadLong() == 0) return held;
  if (!held) held = std::make_unique<mgXform_c>();
  held->Read(ar);
  return held;
}

}  // namespace

const ArchiveClass moVisualProperties_c::kClass{"moVisualProperties_c", nullptr, &CreateArchiveObject<moVisualProperties_c>};

void moVisualProperties_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  if (v >= 145) colour_ = ar.ReadDword();
  if (v >= 212) secondColour_ = ar.ReadDword();
  if (v >= 173) thirdColour_ = ar.ReadDword();
  material_.Serialize(ar);
  // Files of version 6000 and 7000 store an appearance, then the name and value of version 2860, only
  // for a material with a texture; without one, both are left out.
  const bool appearance = v >= kCorpusFieldsVersion && material_.texture_;
  if (appearance) ReadAppearance(ar);
  if (v < 174) {
    thirdColour_ = 0xC0C0C0;
    if (colour_ == thirdColour_) colour_ = 0;
  }
  if (v >= 2860 && (v < kCorpusFieldsVersion || appearance)) {
    name_ = ar.ReadString();
    value2_ = ar.ReadLong();
  }
  if (v >= 2900) value3_ = ar.ReadLong();
  if (v >= 2902) secondName_ = ar.ReadString();
  if (v >= 3506) value4_ = ar.ReadLong();
  if (v >= 3669) value5_ = ar.ReadLong();
  if (v >= kCorpusFieldsVersion) {
    // Files of version 6000 and 7000 end with a string and three int32 ("", 0, 0 and -1 seen).
    thirdName_ = ar.ReadString();
    for (int32_t& value : laterValues_) value = ar.ReadLong();
  }
}

// The appearance that files of version 6000 and 7000 store after the material, as far as it is known:
// a byte (3 seen), a colour and 19 words (floats and one int32), the appearance file's path, a second
// colour and two floats, the surface-finish picture's path and 19 more words.
void moVisualProperties_c::ReadAppearance(ArchiveReader& ar) {
  constexpr int kWords = 19;
  ar.ReadByte();
  ar.ReadDword();
  ar.Skip(kWords * 4);
  appearancePath_ = ar.ReadString();
  ar.ReadDword();
  ar.ReadFloat();
  ar.ReadFloat();
  finishPath_ = ar.ReadString();
  ar.Skip(kWords * 4);
}

const ArchiveClass uiViewBucket_c::kClass{"uiViewBucket_c", nullptr, &CreateArchiveObject<uiViewBucket_c>};

void uiViewBucket_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  bucket_.Serialize(ar);
  transform1_ = ReadOptionalTransform(ar, std::move(transform1_));
  if (v >= 1290) transform2_ = ReadOptionalTransform(ar, std::move(transform2_));
  value1_ = ar.ReadLong();
  for (int32_t& value : values_) value = ar.ReadLong();
  if (v < 916)
    flags_ = ar.ReadLong() != 0 ? flags_ | 1 : flags_ & ~1;
  else
    flags_ = ar.ReadLong();
  const int32_t n = ar.ReadLong();
  if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, "view bucket of " + std::to_string(n) + " children");
  ar.RequireElements(static_cast<uint32_t>(n), 2);
  for (int32_t i = 0; i < n; ++i) children_.push_back(ar.ReadObjectOf<uiViewBucket_c>());
  if (v >= 2627 && v <= 2649) {
    const int32_t m = ar.ReadLong();
    if (m < 0) ar.Fail(ArchiveErrorKind::kGeneric, "view bucket of " + std::to_string(m) + " triples");
    ar.RequireElements(static_cast<uint32_t>(m), 12);
    ar.Skip(uint64_t(m) * 12);
  }
  // Files of version 6000 and 7000 store one int32 more before the visual properties (0 in the
  // drawings seen).
  if (v >= kCorpusFieldsVersion) ar.ReadLong();
  if (v >= 3217) visual_ = ar.ReadObjectOf<moVisualProperties_c>();
}

const ArchiveClass moViewerComponentData_c::kClass{"moViewerComponentData_c", nullptr,
                                                   &CreateArchiveObject<moViewerComponentData_c>};

void moViewerComponentData_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  name_ = ar.ReadString();
  placement_.Read(ar);
  box_.Read(ar);
  visual_ = ar.ReadObjectOf<moVisualProperties_c>();
  secondName_ = ar.ReadString();
  shown_ = v >= 2131 ? ar.ReadLong() : (ar.ReadLong() != 0 ? 1 : 0);
  word1_ = ar.ReadDword();
  word2_ = ar.ReadDword();
  thirdName_ = ar.ReadString();
  fourthName_ = ar.ReadString();
  if (v >= 1897) value1_ = ar.ReadLong();
  if (v >= 2149) {
    const int32_t n = ar.ReadLong();
    if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, "index list of " + std::to_string(n));
    ar.RequireElements(static_cast<uint32_t>(n), 4);
    for (int32_t i = 0; i < n; ++i) indexes_.push_back(ar.ReadDword());
  }
  if (v >= 2725) {
    mode_ = ar.ReadLong();
    if (mode_ != 6) modeValues_[0] = ar.ReadLong(), modeValues_[1] = ar.ReadLong();
  }
  if (v >= 2971) eightBytes_[0] = ar.ReadDword(), eightBytes_[1] = ar.ReadDword();
  if (v >= 3531) value2_ = ar.ReadLong();
  value2Copy_ = value2_;
  if (v >= 3551) value4_ = ar.ReadLong(), value3_ = ar.ReadDword();
  if (v >= 3555) value5_ = ar.ReadLong(), value6_ = ar.ReadLong();
  if (v >= 3602) value7_ = ar.ReadLong();
  if (v >= kCorpusFieldsVersion) ReadLaterFields(ar);
}

// Files of version 6000 and 7000 end the component data with four int32 (0 or 18, -1, -1 or 0, 0 seen)
// and three strings (the third the part's name), then three int32 (0 seen) at version 6000 and six
// (0, 0, 0, 1, 0, 0 seen) at 7000.
void moViewerComponentData_c::ReadLaterFields(ArchiveReader& ar) {
  const int after = FileVersionOf(ar) >= 7000 ? 6 : 3;
  for (int i = 0; i < 4; ++i) laterValues_[i] = ar.ReadLong();
  for (std::string& name : laterNames_) name = ar.ReadString();
  for (int i = 4; i < 4 + after; ++i) laterValues_[i] = ar.ReadLong();
}

}  // namespace lumen::solidworks
