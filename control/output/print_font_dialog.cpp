#include "control/output/print_font_dialog.h"

#include "ui/font_dialog.h"

namespace lumen::control {

bool ChooseScreenFont(HWND owner, LOGFONT* font) {
  if (!font) return false;
  CHOOSEFONTA choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = owner;
  choice.lpLogFont = font;
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  return ChooseFontA(&choice) != FALSE;
}

}  // namespace lumen::control
