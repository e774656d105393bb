/*
 * Reads the scene lights so that the stream stands at the right place after each one. Every kind
 * starts with moLight_c::Serialize, which reads the common fields, and then reads its own fields
 * where it has some. Below version 1064 the base reads the whole old parameter block itself and
 * hands it to the virtual SetFromOldParameters, so the kinds take no geometry from the stream. The
 * file version decides which fields are present, and a wrong gate would shift everything read
 * afterwards.
 */
#include "lights.h"

#include "archive_context.h"

namespace lumen::solidworks {

namespace {

// The version from which lights store their own form rather than the old parameters.
constexpr int32_t kLightFormVersion = 1064;

mgVector_c ReadVector(ArchiveReader& ar) {
  mgVector_c v;
  v.Read(ar);
  return v;
}

// Takes the vector by value, so the caller's copy keeps its length.
mgVector_c Scaled(mgVector_c v, double s) {
  v *= s;
  return v;
}

}  // namespace

const ArchiveClass moLight_c::kClass{"moLight_c", nullptr, &CreateArchiveObject<moLight_c>};
const ArchiveClass moAmbientLight_c::kClass{"moAmbientLight_c", &moLight_c::kClass, &CreateArchiveObject<moAmbientLight_c>};
const ArchiveClass moDirectionLight_c::kClass{"moDirectionLight_c", &moLight_c::kClass,
                                              &CreateArchiveObject<moDirectionLight_c>};
const ArchiveClass moSpotLight_c::kClass{"moSpotLight_c", &moLight_c::kClass, &CreateArchiveObject<moSpotLight_c>};
const ArchiveClass moPointLight_c::kClass{"moPointLight_c", &moLight_c::kClass, &CreateArchiveObject<moPointLight_c>};
const ArchiveClass moEyeLight_c::kClass{"moEyeLight_c", &moLight_c::kClass, &CreateArchiveObject<moEyeLight_c>};

void moLight_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  // The old form interleaves its doubles: d1 is stored between valueA_ and valueB_, and d2 and d3
  // come after valueC_.
  if (v < kLightFormVersion) {
    valueA_ = ar.ReadDouble();
    const double d1 = ar.ReadDouble();
    valueB_ = ar.ReadDouble();
    valueC_ = ar.ReadDouble();
    const double d2 = ar.ReadDouble();
    const double d3 = ar.ReadDouble();
    // The three declarators are evaluated from left to right, so the vectors are read in stored
    // order. They could not be moved into the call below, where the order of argument evaluation
    // is not fixed.
    const mgVector_c v1 = ReadVector(ar), v2 = ReadVector(ar), v3 = ReadVector(ar);
    SetFromOldParameters(v1, d1, v2, d2, d3, v3);
    colour_ = ar.ReadDword();
    words_[0] = ar.ReadLong();
    words_[1] = words_[2] = 0;
    words_[3] = 1;
  } else {
    valueA_ = ar.ReadDouble();
    valueB_ = ar.ReadDouble();
    valueC_ = ar.ReadDouble();
    colour_ = ar.ReadDword();
    words_[0] = ar.ReadLong();
    words_[1] = ar.ReadLong();
    // This value is read only to move past it; words_[2] is 0 in both forms.
    ar.ReadLong();
    words_[2] = 0;
    words_[3] = v < 1106 ? 1 : ar.ReadLong();
  }
  if (v >= 381) {
    name_ = ar.ReadString();
    // A second string follows the name except in versions 1031 to 1107: version 1050 stores one
    // string, version 1108 two. It is read past and not kept.
    if (v < 1031 || v > 1107) ar.ReadString();
  }
  if (v >= 3265) word5_ = ar.ReadLong();
  if (v >= 3330) word6_ = ar.ReadLong();
  ReadUserProperties(ar);
  if (v >= kCorpusFieldsVersion) {
    // Files of version 6000 and 7000 end the base form with a double, an int32, a double and two
    // int32 (1.0, 0 or 1, 16.0, 0 and a number that differs from light to light, seen).
    later_.reals[0] = ar.ReadDouble();
    later_.words[0] = ar.ReadLong();
    later_.reals[1] = ar.ReadDouble();
    later_.words[1] = ar.ReadLong();
    later_.words[2] = ar.ReadLong();
  }
}

void moDirectionLight_c::Serialize(ArchiveReader& ar) {
  moLight_c::Serialize(ar);
  if (FileVersionOf(ar) >= kLightFormVersion) direction_ = ReadVector(ar);
  // Files of version 6000 and 7000 add a double (0 seen).
  if (FileVersionOf(ar) >= kCorpusFieldsVersion) laterDouble_ = ar.ReadDouble();
}

void moPointLight_c::Serialize(ArchiveReader& ar) {
  moLight_c::Serialize(ar);
  if (FileVersionOf(ar) >= kLightFormVersion) position_ = ReadVector(ar);
}

void moSpotLight_c::Serialize(ArchiveReader& ar) {
  moLight_c::Serialize(ar);
  const int32_t v = FileVersionOf(ar);
  // The old form has already been taken by the base through SetFromOldParameters, and nothing of
  // this kind follows it in the stream.
  if (v < kLightFormVersion) return;
  position_ = ReadVector(ar);
  target_ = ReadVector(ar);
  spot4_ = ar.ReadDouble();
  // Versions 1064 to 1086 end here, so spot5_, spot_ and cone_ keep their defaults.
  if (v < 1087) return;
  spot5_ = ar.ReadDouble();
  for (double& value : spot_) value = ar.ReadDouble();
  cone_ = ar.ReadDouble();
}

void moSpotLight_c::SetFromOldParameters(const mgVector_c& v1, double d1, const mgVector_c& v2, double d2, double d3,
                                         const mgVector_c& v3) {
  cone_ = d1;
  spot4_ = d2;
  spot5_ = d3;
  spot_[0] = v3.x, spot_[1] = v3.y, spot_[2] = v3.z;
  // Both old vectors are scaled by d1, and the target is relative to the position, which must
  // therefore be set first. With v1 (1, 0, 0), v2 (0, 0, 1) and d1 2, the position is (2, 0, 0)
  // and the target (2, 0, 2).
  position_ = Scaled(v1, d1);
  target_ = Scaled(v2, d1);
  target_ += position_;
}

void moEyeLight_c::SetFromOldParameters(const mgVector_c& v1, double d1, const mgVector_c& v2, double d2, double d3,
                                        const mgVector_c&) {
  first_ = v1;
  second_ = v2;
  pairs_[0] = d1, pairs_[1] = d2, pairs_[2] = d3;
}

}  // namespace lumen::solidworks
