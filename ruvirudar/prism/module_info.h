// Version numbers and texts of modules, and the system's message texts.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/module.h"

namespace prism {

// Four numbers, printed "%.2d.%.2d.%.2d.%.2d".
class VersionText {
 public:
  VersionText() = default;
  explicit VersionText(uint32_t packed);
  // Up to four numbers of a text whose non-digits count as spaces (at most 127 characters).
  explicit VersionText(const std::string& text);
  VersionText(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth);
  std::string Display() const;
  uint32_t part(int i) const { return parts_[i]; }

 private:
  uint32_t parts_[4] = {0, 0, 0, 0};
};

// The version block of a module: its texts and versions, with the product's defaults for a module
// that has no block, and the text at its "GetBuildDate" export as the build date.
struct ModuleInfo {
  explicit ModuleInfo(HMODULE module);
  std::string fileName, internalName, companyName, fileDescription, legalCopyright, legalTrademarks, productName,
      comments, buildDate, releaseDate;
  VersionText fileVersion, productVersion;
  HMODULE module = nullptr;
};
VersionText ModuleVersion(HMODULE module);

// The system's text for a code without its final newline, else "Unknown(%d,%x)".
std::string SystemMessageText(uint32_t code);

}  // namespace prism
