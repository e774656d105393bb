// Which families stand for a LOGFONT: the kinds of Windows faces with the Debian families and Windows
// names that stand for them, and the files fontconfig finds for a family.
#pragma once

#include <string>

#include "gdi/font_face.h"

namespace lumen::gdi {

// The Debian family each kind stands for, and the generic name fontconfig falls back on.
const char* TargetFamily(FaceKind kind);
const char* GenericFamily(FaceKind kind);
bool IsCjkCharset(BYTE cs);
bool IsCjkKind(FaceKind kind);
// The Windows face that a kind stands in for when the caller named none (or one we do not have).
std::u16string CanonicalName(FaceKind kind, BYTE charSet);
FaceKind KindFor(const LOGFONTW& lf);
// A character every face covering a character set has.
char32_t SampleOf(BYTE cs);

struct FcFound {
  std::string path;
  int index = 0;
  std::string family;
};
// The file of a family in the closest style; with `exact` the family must be the one asked for
// (fontconfig otherwise answers with a substitute of its own choosing).
FcFound FindFamily(const std::string& family, int weight, bool italic, bool exact);

}  // namespace lumen::gdi
