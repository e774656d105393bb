// The key an output format is looked up by: its name or file extension, without a leading dot, in
// upper case ("png", ".Png" and "PNG" are all "PNG").
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace lumen::engine {

inline std::string FormatNameKey(std::string_view name) {
  std::string upper(name);
  if (!upper.empty() && upper[0] == '.') upper.erase(0, 1);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

}  // namespace lumen::engine
