// Drawing scales offered in the scale box, in measuring and in printing: named ratios with their
// factor, filled from the calibration file beside the control module or from the document server.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::control {

// One drawing scale. Names hold at most kMaxNameLength bytes.
struct CScaleEntry {
  static constexpr size_t kMaxNameLength = 103;
  std::string Name;
  double Factor = 0.0;
};

// The scales in insertion order; no sorting and no duplicate check.
class CScaleTable {
 public:
  // More entries than this are not kept (a hostile reply or file cannot grow the list without end).
  static constexpr size_t kMaxEntries = 100000;

  size_t GetSize() const { return entries_.size(); }
  bool IsEmpty() const { return entries_.empty(); }
  // A copy of entry `index`; an empty entry for an index out of range.
  CScaleEntry GetAt(size_t index) const;
  // Appends a copy, the name cut to kMaxNameLength bytes; false when the list is full.
  bool Add(const CScaleEntry& entry);
  void RemoveAll() { entries_.clear(); }
  // An entry of this name, compared without regard to (ASCII) case.
  bool ContainsName(std::string_view name) const;
  // "1:1" (1.0) and "1:100" (0.01) when the list is empty.
  void AddDefaultsWhenEmpty();

  // Adds the scale lines of a calibration file's content; false (nothing added) when the first line
  // does not carry the calibration header within its first 79 characters.
  bool AddCalibrationText(std::string_view text);
  // Adds the pairs of a "GetCalibrationValues" reply; false when its count is outside 1..399.
  bool AddServerReply(std::string_view reply);

 private:
  std::vector<CScaleEntry> entries_;
};

// The header the first line of the calibration file must contain.
inline constexpr std::string_view kCalibrationHeader = "[Kelvanto Panorel Calibration Version 9]";
inline constexpr const char* kCalibrationFileName = "KvCalibrate.ini";

// Parses one scale line of the calibration file: false for comments, lines with factor 0, ratios with
// a second number 0 (no finite factor), numbers out of the integer range and names too long to keep.
bool ParseCalibrationLine(std::string_view line, CScaleEntry* entry);

}  // namespace lumen::control
