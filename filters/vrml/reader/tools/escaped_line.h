// Strings printed on one line by the VRML tools: a backslash as "\\", a line feed as "\n", other
// control bytes as "\xHH"; a null string prints empty.
#pragma once

#include <cstdio>
#include <string>

inline std::string escaped_line(const char* s) {
  std::string out;
  for (const char* p = s != nullptr ? s : ""; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
