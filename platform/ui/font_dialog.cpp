/*
 * Runs the font choice and translates between LOGFONT and QFont in both directions. ChooseFontA
 * checks the structure, builds a request and offers it to the modal hook first; Qt's dialog opens
 * only when the hook gives no answer. Both routes end by overwriting the caller's LOGFONT and
 * deriving iPointSize from it, and a cancel leaves both as they were.
 */
#include "ui/font_dialog.h"

#include <QFontDialog>

#include <algorithm>
#include <cstring>

#include "ui/window_system.h"

namespace lumen::ui {
namespace {

// The LOGFONT of a font the user chose: the character height in pixels (negative, as fonts are
// asked for by their character height), the weight on the same 100-900 scale, the face cut to fit.
LOGFONTA LogFontOf(const QFont& font, const LOGFONTA& start) {
  // Fields that a QFont is not asked for keep the values of the starting font.
  LOGFONTA lf = start;
  // pixelSize is -1 for a font sized in points; 12 points then become 12 * 96 / 72 = 16 pixels.
  const int pixels = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
  lf.lfHeight = -std::max(1, pixels);
  lf.lfWeight = font.weight();
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  const QByteArray face = font.family().toUtf8();
  std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
  std::memcpy(lf.lfFaceName, face.constData(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
  return lf;
}

// A height of -16 gives 16 * 720 / 96 = 120, which is 12 points.
int TenthsOfPoint(const LOGFONTA& lf) { return std::abs(static_cast<int>(lf.lfHeight)) * 720 / 96; }

}  // namespace
}  // namespace lumen::ui

BOOL ChooseFontA(CHOOSEFONTA* cf) {
  using namespace lumen::ui;
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONTA) || !cf->lpLogFont) return FALSE;
  detail::EnsureApplication();
  ModalRequest request;
  request.kind = ModalKind::kFont;
  request.window = cf->hwndOwner;
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) request.font = *cf->lpLogFont;
  request.color = cf->rgbColors;
  ModalAnswer answer = AskModalHook(request);
  if (answer.answered) {
    if (answer.result == 0) return FALSE;
    *cf->lpLogFont = answer.font;
    cf->lpLogFont->lfFaceName[LF_FACESIZE - 1] = '\0';
    cf->iPointSize = TenthsOfPoint(*cf->lpLogFont);
    return TRUE;
  }
  detail::Window* owner = detail::Find(cf->hwndOwner);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, detail::QtFontOfLogFont(request.font), owner ? owner->widget : nullptr);
  if (!ok) return FALSE;
  *cf->lpLogFont = LogFontOf(chosen, request.font);
  cf->iPointSize = TenthsOfPoint(*cf->lpLogFont);
  return TRUE;
}
