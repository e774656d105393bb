// The translated texts of the control's user interface: texts found by a section number and a text
// number, loaded from a translation file (a local path or a URL).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kernel/label_lines.h"

namespace lumen::control {

class CTranslationTable {
 public:
  // A translation file larger than this is refused.
  static constexpr size_t kMaxFileSize = size_t(16) << 20;

  virtual ~CTranslationTable() = default;

  // Replaces the texts by those of the file at `location`; 1 on success, 0 when it cannot be read.
  // A failed load keeps the texts already held, so the interface keeps its labels.
  int Load(std::string_view location);
  // Replaces the texts by those of a file's content (always succeeds; bad lines are skipped).
  void LoadText(std::string_view content);

  // 1 and the text when the pair exists; 0 and `text` unchanged otherwise.
  int GetText(int section, int number, std::string* text) const;
  // The text, or an empty text when the pair does not exist.
  std::string GetText(int section, int number) const;

  int Loaded() const { return loaded_; }
  size_t SectionCount() const { return sections_.size(); }
  // Whether the table holds the pair, without telling the observer.
  bool Holds(int section, int number) const;

  // Called with every pair asked for, found or not: how tools list the texts a component uses.
  using LookupObserver = std::function<void(int section, int number)>;
  void SetLookupObserver(LookupObserver observer) { observer_ = std::move(observer); }

 private:
  LookupObserver observer_;
  int loaded_ = 0;
  LabelSections sections_;
};

inline constexpr const char* kTranslationFileName = "Lumen.txt";

// Parses one line of a translation file; false for comments, empty lines and lines that break the
// syntax (no quoted text, an empty key, not exactly one '-', a number that does not begin with a digit
// or does not fit an int).
inline bool ParseTranslationLine(std::string_view line, int* section, int* number, std::string* text) {
  return ParseLabelLine(line, section, number, text);
}

}  // namespace lumen::control
