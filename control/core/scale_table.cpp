#include "control/core/scale_table.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "kernel/text_case.h"

namespace lumen::control {

namespace {

// Leading white space, then as many characters as form a decimal number ("12abc" reads 12); 0 when
// nothing does, like the C library's atof in the "C" locale.
double ReadDecimal(std::string_view text) {
  std::string copy(text.substr(0, 400));
  const char* begin = copy.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  // strtod understands hexadecimal and "inf"/"nan", which no scale text means.
  if (begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) return 0.0;
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value)) return 0.0;
  for (const char* p = begin; p < end; ++p) {
    if (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N') return 0.0;
  }
  return value;
}

// A decimal integer token as atoi reads it; false when it leaves the 32-bit range.
bool ReadInteger(std::string_view token, long long* value) {
  std::string copy(token.substr(0, 40));
  errno = 0;
  char* end = nullptr;
  long long read = std::strtoll(copy.c_str(), &end, 10);
  if (errno == ERANGE || read > std::numeric_limits<int>::max() || read < std::numeric_limits<int>::min()) {
    return false;
  }
  *value = end == copy.c_str() ? 0 : read;
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

CScaleEntry CScaleTable::GetAt(size_t index) const {
  return index < entries_.size() ? entries_[index] : CScaleEntry{};
}

bool CScaleTable::Add(const CScaleEntry& entry) {
  if (entries_.size() >= kMaxEntries) return false;
  CScaleEntry copy = entry;
  if (copy.Name.size() > CScaleEntry::kMaxNameLength) copy.Name.resize(CScaleEntry::kMaxNameLength);
  entries_.push_back(std::move(copy));
  return true;
}

bool CScaleTable::ContainsName(std::string_view name) const {
  for (const CScaleEntry& entry : entries_) {
    if (lumen::EqualsNoCase(entry.Name, name)) return true;
  }
  return false;
}

void CScaleTable::AddDefaultsWhenEmpty() {
  if (!entries_.empty()) return;
  Add({"1:1", 1.0});
  Add({"1:100", 0.01});
}

bool ParseCalibrationLine(std::string_view line, CScaleEntry* entry) {
  if (!line.empty() && line.front() == ';') return false;
  char name[160];
  if (line.find(':') != std::string_view::npos) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start <= line.size() && tokens.size() < 2) {
      size_t end = line.find_first_of(", :", start);
      if (end == std::string_view::npos) end = line.size();
      if (end > start) tokens.push_back(line.substr(start, end - start));
      start = end + 1;
    }
    long long a = 0, b = 1;
    if (tokens.empty() || !ReadInteger(tokens[0], &a)) return false;
    if (tokens.size() > 1 && !ReadInteger(tokens[1], &b)) return false;
    if (a == 0 || b == 0) return false;
    std::snprintf(name, sizeof(name), "%d:%d", static_cast<int>(a), static_cast<int>(b));
    entry->Name = name;
    entry->Factor = static_cast<double>(a) / static_cast<double>(b);
    return true;
  }
  double x = ReadDecimal(line);
  if (x == 0.0) return false;
  int length = std::snprintf(name, sizeof(name), "%2.5f", x);
  if (length < 0 || static_cast<size_t>(length) > CScaleEntry::kMaxNameLength) return false;
  entry->Name = name;
  entry->Factor = x;
  return true;
}

bool CScaleTable::AddCalibrationText(std::string_view text) {
  std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty() || lines[0].substr(0, 79).find(kCalibrationHeader) == std::string_view::npos) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    CScaleEntry entry;
    if (ParseCalibrationLine(lines[i], &entry)) Add(entry);
  }
  return true;
}

bool CScaleTable::AddServerReply(std::string_view reply) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= reply.size()) {
    size_t end = reply.find(';', start);
    if (end == std::string_view::npos) end = reply.size();
    fields.push_back(reply.substr(start, end - start));
    start = end + 1;
  }
  long long count = 0;
  if (fields.empty() || !ReadInteger(fields[0], &count) || count < 1 || count > 399) return false;
  for (size_t i = 1; i + 1 < fields.size(); i += 2) {
    if (!Add({std::string(fields[i]), ReadDecimal(fields[i + 1])})) break;
  }
  return true;
}

}  // namespace lumen::control
