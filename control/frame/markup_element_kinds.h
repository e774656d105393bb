// What the markup properties and edit dialogs show for each kind of element (type, subtype): the
// caption part and style entries (texts of translation section 78), how a style entry stands for the
// element's alternative (its outline or fill style; 4 is hatched) and back, and which of the hatch,
// rotation, hyperlink, style and width fields apply.
#pragma once

#include <cstdint>
#include <vector>

namespace lumen::control::markup_kinds {

inline constexpr int kTextSection = 78;
inline constexpr int16_t kHatched = 4;

enum class StyleMapping {
  kNone,          // no style list: the alternative is left as it is
  kResetToZero,   // freehand: no style list, the alternative becomes 0
  kIndex,         // entry n is alternative n
  kFromOne,       // entry n is alternative n + 1
  kClosedShape,   // entries for 1, 2, 3, then one for every other alternative (4 on the way back)
};

struct ElementKind {
  int caption = -1;         // section 78 text of the caption's middle part; -1 none
  std::vector<int> styles;  // section 78 texts of the style list, in order
  StyleMapping mapping = StyleMapping::kNone;
  bool hatch = false;       // has the hatch list (only hatched elements enable it)
  bool rotation = true;
  bool hyperlink = true;
  bool style_enabled = true;
  bool width_enabled = true;
};

// The kind as the markup properties dialog shows it.
ElementKind KindOf(int16_t type, int16_t subtype);
// The kind as the text properties dialog shows it: area measures (2, 3) and the dimensions of type 4.
ElementKind TextKindOf(int16_t type, int16_t subtype);

// The style entry that stands for the alternative; -1 for none.
int StyleIndexOf(const ElementKind& kind, int16_t alternative);
// The alternative a chosen entry stands for; with no entry chosen (-1) the alternative stays.
int16_t AlternativeOf(const ElementKind& kind, int index, int16_t alternative);

// The English text of a style entry, for a translation table without it ("" for other numbers).
const char* DefaultStyleText(int number);

// The style list of the markup edit dialog (texts 78-35 to 78-39) and the variants of its entries.
inline constexpr int kEditStyleTexts[] = {35, 36, 37, 38, 39};
inline constexpr int16_t kEditStyleVariants[] = {0, 1, 4, 3, 6};
// The entry of a variant, -1 for a variant the list lacks; and back, where -1 keeps the variant.
int EditStyleIndexOf(int16_t variant);
int16_t EditVariantOf(int index, int16_t variant);

}  // namespace lumen::control::markup_kinds
