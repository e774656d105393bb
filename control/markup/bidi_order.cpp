#include "control/markup/bidi_order.h"

#include <QChar>

#include <algorithm>
#include <cstdint>

namespace lumen::control {

namespace {

enum class Kind : uint8_t { kLeft, kRight, kNumber, kNeutral };

Kind KindOf(char32_t c) {
  switch (QChar::direction(c)) {
    case QChar::DirL: return Kind::kLeft;
    case QChar::DirR:
    case QChar::DirAL: return Kind::kRight;
    case QChar::DirEN:
    case QChar::DirAN: return Kind::kNumber;
    default: return Kind::kNeutral;
  }
}

// The embedding level of each character: 0 left to right, 1 right to left, 2 a number or a left to
// right run inside right-to-left text.
std::vector<uint8_t> Levels(const std::vector<char32_t>& line, uint8_t paragraph) {
  std::vector<Kind> kinds(line.size());
  for (size_t i = 0; i < line.size(); ++i) kinds[i] = KindOf(line[i]);
  // A number after left-to-right text (with no right-to-left text between) is left to right.
  Kind last_strong = paragraph ? Kind::kRight : Kind::kLeft;
  for (Kind& k : kinds) {
    if (k == Kind::kLeft || k == Kind::kRight) last_strong = k;
    if (k == Kind::kNumber && last_strong == Kind::kLeft) k = Kind::kLeft;
  }
  // Neutrals between two characters of one direction take it (numbers count as right to left);
  // others take the paragraph's.
  auto direction = [](Kind k) { return k == Kind::kLeft ? Kind::kLeft : Kind::kRight; };
  for (size_t i = 0; i < kinds.size();) {
    if (kinds[i] != Kind::kNeutral) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < kinds.size() && kinds[end] == Kind::kNeutral) ++end;
    const Kind before = i == 0 ? (paragraph ? Kind::kRight : Kind::kLeft) : direction(kinds[i - 1]);
    const Kind after = end == kinds.size() ? (paragraph ? Kind::kRight : Kind::kLeft) : direction(kinds[end]);
    const Kind resolved = before == after ? before : (paragraph ? Kind::kRight : Kind::kLeft);
    std::fill(kinds.begin() + long(i), kinds.begin() + long(end), resolved);
    i = end;
  }
  std::vector<uint8_t> levels(line.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    const Kind k = kinds[i];
    if (paragraph == 0) levels[i] = k == Kind::kLeft ? 0 : k == Kind::kRight ? 1 : 2;
    else levels[i] = k == Kind::kRight ? 1 : 2;
  }
  return levels;
}

}  // namespace

void ToVisualOrder(std::vector<char32_t>* line) {
  if (!line || std::none_of(line->begin(), line->end(), [](char32_t c) { return KindOf(c) == Kind::kRight; })) return;
  // The paragraph's direction is that of its first strong character.
  uint8_t paragraph = 0;
  for (char32_t c : *line) {
    const Kind k = KindOf(c);
    if (k == Kind::kLeft || k == Kind::kRight) {
      paragraph = k == Kind::kRight ? 1 : 0;
      break;
    }
  }
  std::vector<uint8_t> levels = Levels(*line, paragraph);
  for (size_t i = 0; i < line->size(); ++i)
    if (levels[i] % 2) (*line)[i] = QChar::mirroredChar(char32_t((*line)[i]));
  // From the highest level down, every run at that level or above is reversed.
  for (uint8_t level = 2; level >= 1; --level) {
    for (size_t i = 0; i < line->size();) {
      if (levels[i] < level) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < line->size() && levels[end] >= level) ++end;
      std::reverse(line->begin() + long(i), line->begin() + long(end));
      std::reverse(levels.begin() + long(i), levels.begin() + long(end));
      i = end;
    }
  }
}

}  // namespace lumen::control
