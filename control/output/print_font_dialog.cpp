/*
 * Runs the system font dialog on a LOGFONT, and for a page commits font, face string and label
 * together.
 */
#include "control/output/print_font_dialog.h"

#include "ui/font_dialog.h"
#include "ui/winuser.h"

namespace lumen::control {

bool ChooseScreenFont(HWND owner, LOGFONT* font) {
  if (!font) return false;
  CHOOSEFONTA choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = owner;
  choice.lpLogFont = font;
  // Without CF_INITTOLOGFONTSTRUCT the dialog would not start from *font; CF_EFFECTS adds
  // strikeout and underline.
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  return ChooseFontA(&choice) != FALSE;
}

void ChooseStoredFont(HWND page, LOGFONT* stored, std::string* face, int faceLabel) {
  LOGFONT font = *stored;
  if (!ChooseScreenFont(page, &font)) return;
  *stored = font;
  *face = font.lfFaceName;
  ::SetDlgItemTextA(page, faceLabel, face->c_str());
}

}  // namespace lumen::control
