/*
 * Gets the expected values for font tests by running fc-match and fontTools in a shell and picking
 * numbers out of the XML text with plain string searches. A file path from the first feeds the
 * second, whose dump then goes to the integer and glyph readers. Failures are recorded without
 * stopping the test, and the readers return zeros or an empty outline. The rest builds logical
 * fonts and holds them selected in a DC.
 */
#include "font_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace lumen::gdi::test {

std::string FontFile(const std::string& pattern) { return Shell("fc-match -f '%{file}' '" + pattern + "'"); }

std::string Ttx(const std::string& file, const std::string& tables) {
  // Debian's fontTools belongs to the system interpreter, whatever python3 the PATH finds first.
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string args;
  size_t at = 0;
  while (at < tables.size()) {
    size_t end = tables.find(' ', at);
    if (end == std::string::npos) end = tables.size();
    args += " -t '" + tables.substr(at, end - at) + "'";
    // Steps over the blank: "head hhea" starts tables at 0 and 5, then 10 passes the length of 9
    // and ends the loop.
    at = end + 1;
  }
  std::string xml = Shell(python + " -m fontTools.ttx -q" + args + " -o - '" + file + "' 2>/dev/null");
  EXPECT_FALSE(xml.empty()) << "ttx (python3-fonttools) gave nothing for " << file;
  return xml;
}

int XmlInt(const std::string& xml, const std::string& element, const std::string& attribute) {
  size_t at = xml.find("<" + element);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no <" << element << "> in the dump";
    return 0;
  }
  size_t end = xml.find('>', at);
  size_t a = xml.find(" " + attribute + "=\"", at);
  // A match beyond the closing bracket belongs to a later element, so it counts as missing.
  if (a == std::string::npos || a > end) {
    ADD_FAILURE() << "no " << attribute << " in <" << element << ">";
    return 0;
  }
  // The 3 covers the leading blank, the equals sign and the opening quote; stoi stops at the
  // closing quote.
  return std::stoi(xml.substr(a + attribute.size() + 3));
}

TtGlyph GlyfGlyph(const std::string& ttx, const std::string& name) {
  TtGlyph g;
  // The closing quote keeps "A" from matching "Aacute".
  std::string head = "<TTGlyph name=\"" + name + "\"";
  size_t at = ttx.find(head);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no glyph " << name;
    return g;
  }
  size_t end = ttx.find("</TTGlyph>", at);
  std::string body = ttx.substr(at, end - at);
  g.xMin = XmlInt(body, "TTGlyph name=\"" + name + "\"", "xMin");
  g.yMin = XmlInt(body, "TTGlyph name=\"" + name + "\"", "yMin");
  g.xMax = XmlInt(body, "TTGlyph name=\"" + name + "\"", "xMax");
  g.yMax = XmlInt(body, "TTGlyph name=\"" + name + "\"", "yMax");
  size_t c = 0;
  while ((c = body.find("<contour>", c)) != std::string::npos) {
    size_t ce = body.find("</contour>", c);
    std::vector<TtPoint> contour;
    size_t p = c;
    // The bound at ce leaves the points of later contours to their own pass.
    while ((p = body.find("<pt ", p)) != std::string::npos && p < ce) {
      std::string pt = body.substr(p, body.find("/>", p) - p);
      contour.push_back({XmlInt(pt, "pt", "x"), XmlInt(pt, "pt", "y"), XmlInt(pt, "pt", "on") != 0});
      ++p;
    }
    g.contours.push_back(contour);
    c = ce;
  }
  return g;
}

LOGFONTW Font(const char16_t* face, LONG height, LONG weight, BYTE charSet, LONG escapement) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charSet;
  lf.lfEscapement = lf.lfOrientation = escapement;
  // Copies at most LF_FACESIZE - 1 units, so the zeroed structure keeps its terminator.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

FontScope::FontScope(HDC dc, const LOGFONTW& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
  old_ = SelectObject(dc_, font_);
}

FontScope::FontScope(HDC dc, const char16_t* face, LONG height, LONG weight, BYTE charSet, LONG escapement)
    : FontScope(dc, Font(face, height, weight, charSet, escapement)) {}

FontScope::~FontScope() {
  // The old font goes back first, because a font must not be deleted while selected; nested scopes
  // on one DC therefore unwind in reverse order.
  SelectObject(dc_, old_);
  DeleteObject(font_);
}

}  // namespace lumen::gdi::test

// fontconfig keeps a few hundred bytes from its initialisation that it never frees; the leak checker
// of sanitizer builds is told so rather than failing every font test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
