/*
 * Describes markup elements as data for dialogs and translates between an entry of a style list
 * and the number an element stores. KindOf and TextKindOf build an ElementKind by value;
 * StyleIndexOf and AlternativeOf then read its mapping and styles, one to pick the entry to show,
 * the other to turn the chosen entry back. None of the functions keeps state between calls.
 */
#include "control/frame/markup_element_kinds.h"

#include <iterator>

namespace lumen::control::markup_kinds {

namespace {

constexpr int16_t kFreehand = 1, kPolyline = 2, kShape = 3, kArrow = 4, kSymbol = 7;

ElementKind Dimension(int16_t subtype) {
  ElementKind k;
  k.caption = subtype == 0 ? 24 : 25;
  k.styles = subtype == 0 ? std::vector<int>{26, 27, 28, 29} : std::vector<int>{30, 31, 32, 33};
  k.mapping = StyleMapping::kIndex;
  k.rotation = false;
  return k;
}

}  // namespace

ElementKind KindOf(int16_t type, int16_t subtype) {
  ElementKind k;
  if (type == kFreehand) {
    k.caption = 9;
    k.mapping = StyleMapping::kResetToZero;
    k.rotation = k.hyperlink = false;
  } else if (type == kPolyline && subtype >= 0 && subtype <= 2) {
    k.caption = 10 + subtype;
    k.styles = {14, 15, 16, 17, 18};
    k.mapping = StyleMapping::kIndex;
    k.hatch = true;
    k.rotation = false;
    k.hyperlink = subtype != 0;
  } else if (type == kPolyline && subtype == 3) {
    k.caption = 13;
    k.styles = {41, 16, 17, 18};
    k.mapping = StyleMapping::kClosedShape;
    k.hatch = true;
    k.rotation = false;
  } else if (type == kShape && subtype >= 0 && subtype <= 3) {
    k.caption = 20 + subtype;
    k.styles = {14, 16, 17, 18};
    // The list has no Closed Outline, and its numbering starts at 1: entry 0, Outline, is
    // alternative 1, and entry 3, Hatched, is 3 + 1 = 4, which equals kHatched.
    k.mapping = StyleMapping::kFromOne;
    k.hatch = true;
  } else if (type == kArrow && subtype >= 0 && subtype <= 3) {
    k = Dimension(subtype);
  } else if (type == kSymbol) {
    k.style_enabled = k.width_enabled = false;
  }
  return k;
}

ElementKind TextKindOf(int16_t type, int16_t subtype) {
  if (type == kPolyline && subtype == 3) return KindOf(type, subtype);
  // The subtype plays no part for this type: even subtype 0 gets caption 25 and entries 30 to 33,
  // where KindOf would give caption 24 and entries 26 to 29.
  if (type == kArrow) return Dimension(1);
  ElementKind k;
  k.rotation = false;
  return k;
}

int StyleIndexOf(const ElementKind& kind, int16_t alternative) {
  const int count = static_cast<int>(kind.styles.size());
  int index = -1;
  switch (kind.mapping) {
    case StyleMapping::kNone:
    case StyleMapping::kResetToZero: return -1;
    case StyleMapping::kIndex: index = alternative; break;
    case StyleMapping::kFromOne: index = alternative - 1; break;
    // Never gives -1: 1, 2 and 3 become entries 0, 1 and 2, and anything else entry 3. The way
    // back can differ, as alternative 7 shows as entry 3, which AlternativeOf turns into 4.
    case StyleMapping::kClosedShape: return alternative >= 1 && alternative <= 3 ? alternative - 1 : 3;
  }
  // With the four entries of a kFromOne list, alternative 0 gives -1 and 5 gives 4; both lie
  // outside the list and mean no entry.
  return index >= 0 && index < count ? index : -1;
}

int16_t AlternativeOf(const ElementKind& kind, int index, int16_t alternative) {
  // Tested before the index, since this mapping comes with an empty style list and the range check
  // below would keep the old alternative.
  if (kind.mapping == StyleMapping::kResetToZero) return 0;
  if (kind.mapping == StyleMapping::kNone || index < 0 || index >= static_cast<int>(kind.styles.size()))
    return alternative;
  switch (kind.mapping) {
    case StyleMapping::kIndex: return static_cast<int16_t>(index);
    case StyleMapping::kFromOne: return static_cast<int16_t>(index + 1);
    case StyleMapping::kClosedShape: return static_cast<int16_t>(index <= 2 ? index + 1 : kHatched);
    default: return alternative;
  }
}

const char* DefaultStyleText(int number) {
  struct Text {
    int number;
    const char* text;
  };
  static constexpr Text kTexts[] = {
      {14, "Outline"},          {15, "Closed Outline"},     {16, "Filled"},          {17, "Filled with Border"},
      {18, "Hatched"},          {26, "Arrow at the Start"}, {27, "Filled Arrow at the Start"},
      {28, "Arrows at Both Ends"}, {29, "Filled Arrows at Both Ends"}, {30, "End Bars"}, {31, "Dots"},
      {32, "Open Arrows"},      {33, "Filled Arrows"},             {35, "No Frame"},           {36, "Rectangle Frame"}, {37, "Filled Rectangle"},
      {38, "Bubble Frame"},     {39, "Filled Bubble"},      {41, "Outline"},
  };
  for (const Text& t : kTexts)
    if (t.number == number) return t.text;
  return "";
}

int EditStyleIndexOf(int16_t variant) {
  for (int i = 0; i < static_cast<int>(std::size(kEditStyleVariants)); ++i)
    if (kEditStyleVariants[i] == variant) return i;
  return -1;
}

// A variant the list lacks survives the round trip: 2 gives index -1, and -1 hands 2 back. Listed
// variants go by position, so index 2 gives 4.
int16_t EditVariantOf(int index, int16_t variant) {
  return index >= 0 && index < static_cast<int>(std::size(kEditStyleVariants)) ? kEditStyleVariants[index] : variant;
}

}  // namespace lumen::control::markup_kinds
