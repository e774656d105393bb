#include "control/core/markup_font.h"

#include <algorithm>
#include <cstring>

#include "control/core/text_limits.h"
#include "ui/font_dialog.h"

namespace lumen::control {

std::string FaceName(const LOGFONT& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

void SetFaceName(LOGFONT* font, std::string_view face) {
  std::string cut(face);
  CutUtf8(&cut, LF_FACESIZE - 1);
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  std::memcpy(font->lfFaceName, cut.data(), cut.size());
}

bool ChooseMarkupFont(HWND owner, LOGFONT* font, COLORREF colour) {
  LOGFONT copy = *font;
  CHOOSEFONTA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpLogFont = &copy;
  dialog.rgbColors = colour;
  dialog.Flags = CF_TTONLY | CF_SCRIPTSONLY | CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  if (!ChooseFontA(&dialog)) return false;
  *font = copy;
  return true;
}

}  // namespace lumen::control
