/*
 * Picks the pages and their text spans out of the text device's XML by searching for tags, without
 * building a tree. A page tag opens a new list, a span tag sets the box and font size, char tags
 * add their characters, and the closing span tag stores the result in the latest page. Entities
 * are replaced only in the characters' own attribute.
 */
#include "ghostscript_text.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "kernel/unicode.h"

namespace lumen::stellent {
namespace {

// A character of a numeric reference; what is no character becomes U+FFFD.
void AppendUtf8(uint32_t c, std::string* out) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  std::u16string units;
  if (c < 0x10000) {
    units.push_back(char16_t(c));
  } else {
    // U+1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200 and gives the pair D83D
    // DE00.
    units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
    units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
  *out += Utf16ToUtf8(units);
}

// The text of an attribute value with the XML entities replaced.
std::string Unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '&') {
      out.push_back(v[i]);
      continue;
    }
    const size_t end = v.find(';', i);
    // The longest valid reference, such as &#x10FFFF;, has its semicolon 9 places after the
    // ampersand. Anything farther off means a bare ampersand, kept as it is.
    if (end == std::string_view::npos || end - i > 10) {
      out.push_back('&');
      continue;
    }
    std::string_view name = v.substr(i + 1, end - i - 1);
    if (name == "amp") out.push_back('&');
    else if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    else if (name.size() > 1 && name[0] == '#') {
      uint32_t c = 0;
      const bool hex = name[1] == 'x' || name[1] == 'X';
      std::string_view digits = name.substr(hex ? 2 : 1);
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
      // All digits must be used up: &#65; gives A, but &#6z; gives U+FFFD.
      AppendUtf8(ec == std::errc() && p == digits.data() + digits.size() ? c : 0xFFFD, &out);
    } else {
      out.append(v.substr(i, end - i + 1));
    }
    i = end;
  }
  return out;
}

// The value of attribute `name` in the tag text, or nothing.
std::string_view AttributeOf(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    const size_t eq = at + name.size();
    // Looking for "c" in a char tag, the first letter of "char" is passed over because no equals
    // sign and quote follow it.
    if ((at == 0 || tag[at - 1] == ' ') && eq + 1 < tag.size() && tag[eq] == '=' && tag[eq + 1] == '"') {
      const size_t close = tag.find('"', eq + 2);
      if (close == std::string_view::npos) return {};
      return tag.substr(eq + 2, close - eq - 2);
    }
    at = eq;
  }
  return {};
}

// The text is copied because strtod needs a terminating zero, which a view does not have. Too few
// numbers give false, with the earlier values already written.
bool ReadNumbers(std::string_view text, double* values, int count) {
  std::string copy(text);
  const char* p = copy.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    values[i] = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
  }
  return true;
}

}  // namespace

std::vector<std::vector<PageText>> ReadGhostscriptTexts(std::string_view xml, size_t maxPages) {
  std::vector<std::vector<PageText>> pages;
  PageText span;
  bool inSpan = false;
  double size = 0;
  size_t at = 0;
  while ((at = xml.find('<', at)) != std::string_view::npos) {
    const size_t end = xml.find('>', at);
    if (end == std::string_view::npos) break;
    std::string_view tag = xml.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag == "page" || tag.starts_with("page ")) {
      if (pages.size() >= maxPages) break;
      // A page without text keeps its empty entry, as the renderer takes its page count from this
      // list.
      pages.emplace_back();
    } else if (tag.starts_with("span ") && !pages.empty()) {
      double box[4];
      inSpan = ReadNumbers(AttributeOf(tag, "bbox"), box, 4);
      if (!inSpan) continue;
      double fontSize = 0;
      // The range test is negated as a whole so that NaN also falls back to 10.
      if (!ReadNumbers(AttributeOf(tag, "size"), &fontSize, 1) || !(fontSize > 0 && fontSize < 10000)) fontSize = 10;
      // With size 10 and a baseline at 100, the box runs from 92 to 102.
      size = fontSize;
      // The box the device gives is the baseline; the text stands on it.
      span = PageText{{}, box[0], box[1] - 0.8 * size, box[2], box[3] + 0.2 * size};
    } else if (tag == "/span" && inSpan) {
      inSpan = false;
      while (!span.text.empty() && span.text.back() == ' ') span.text.pop_back();
      // Spans of nothing but spaces are dropped here.
      if (!span.text.empty()) pages.back().push_back(std::move(span));
      span = PageText{};
    } else if (tag.starts_with("char ") && inSpan) {
      span.text += Unescape(AttributeOf(tag, "c"));
    }
  }
  return pages;
}

}  // namespace lumen::stellent
