#include "kernel/label_lines.h"

#include <limits>

namespace lumen {

namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Digits from the start up to the first other character (with `whole`, to the end); the text must
// begin with a digit.
bool ReadNumber(std::string_view text, bool whole, int* value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  long long read = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      if (whole) return false;
      break;
    }
    read = read * 10 + (c - '0');
    if (read > std::numeric_limits<int>::max()) return false;
  }
  *value = static_cast<int>(read);
  return true;
}

}  // namespace

bool ParseLabelLine(std::string_view line, int* section, int* number, std::string* text, bool wholeNumbers) {
  if (!line.empty() && line.front() == ';') return false;
  line = TrimSpaces(line);
  if (line.empty()) return false;
  size_t open = line.find('"');
  if (open == std::string_view::npos) return false;
  size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return false;
  std::string_view key = TrimSpaces(line.substr(0, open));
  if (key.empty()) return false;
  size_t dash = key.find('-');
  if (dash == std::string_view::npos || key.find('-', dash + 1) != std::string_view::npos) return false;
  if (!ReadNumber(TrimSpaces(key.substr(0, dash)), wholeNumbers, section)) return false;
  if (!ReadNumber(TrimSpaces(key.substr(dash + 1)), wholeNumbers, number)) return false;
  text->assign(line.substr(open + 1, close - open - 1));
  return true;
}

LabelSections ParseLabelText(std::string_view content, bool wholeNumbers) {
  LabelSections sections;
  // Whole lines are parsed, however long: cutting them would parse their tails as lines of their own.
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    int section = 0, number = 0;
    std::string text;
    if (ParseLabelLine(content.substr(start, end - start), &section, &number, &text, wholeNumbers))
      sections[section].emplace(number, std::move(text));  // the first occurrence stays
    start = end + 1;
  }
  return sections;
}

}  // namespace lumen
