// What the text tests compare against: the installed font files as fontconfig's fc-match finds them and
// their tables as fontTools' ttx dumps them, both independent of our own readers.
#pragma once

#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi_test_util.h"

namespace lumen::gdi::test {

// The file fc-match gives for a fontconfig pattern ("Liberation Sans:bold").
std::string FontFile(const std::string& pattern);
// `ttx -t <table> ...` of a font file (tables separated by blanks), as XML text.
std::string Ttx(const std::string& file, const std::string& tables);
// The integer value of `attribute` in the first element <element ...> (element may carry attributes,
// e.g. `mtx name="A"`); `value` for elements like <unitsPerEm value="2048"/>.
int XmlInt(const std::string& xml, const std::string& element, const std::string& attribute = "value");

struct TtPoint {
  int x, y;
  bool on;
};
struct TtGlyph {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::vector<std::vector<TtPoint>> contours;
};
// A simple glyph of a `ttx -t glyf` dump.
TtGlyph GlyfGlyph(const std::string& ttx, const std::string& name);

// The screen DC for the scope.
struct ScopedScreen {
  HDC dc = GetDC(nullptr);
  ~ScopedScreen() { ReleaseDC(nullptr, dc); }
};

// A font created, selected into `dc` and deleted with the scope.
class FontScope {
 public:
  FontScope(HDC dc, const LOGFONTW& font);
  FontScope(HDC dc, const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE charSet = DEFAULT_CHARSET,
            LONG escapement = 0);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

LOGFONTW Font(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE charSet = DEFAULT_CHARSET,
              LONG escapement = 0);

}  // namespace lumen::gdi::test
