#include "control/output/print_font_dialog.h"

#include <QFontDialog>
#include <QFontInfo>

#include <algorithm>
#include <cstring>

#include "ui/modal.h"
#include "ui/window_system.h"

namespace lumen::control {

bool ChooseScreenFont(HWND owner, LOGFONT* font) {
  if (!font) return false;
  if (lumen::ui::HasModalHook()) {
    lumen::ui::ModalRequest request;
    request.kind = lumen::ui::ModalKind::kDialog;
    request.window = owner;
    request.caption = "Font";
    const lumen::ui::ModalAnswer answer = lumen::ui::AskModalHook(request);
    return answer.answered && answer.result == 1;
  }
  lumen::ui::detail::EnsureApplication();
  QFont initial(QString::fromLocal8Bit(font->lfFaceName));
  if (font->lfHeight != 0) initial.setPixelSize(std::abs(int(font->lfHeight)));
  initial.setWeight(font->lfWeight >= 700 ? QFont::Bold : QFont::Normal);
  initial.setItalic(font->lfItalic != 0);
  initial.setUnderline(font->lfUnderline != 0);
  bool ok = false;
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(owner);
  const QFont chosen = QFontDialog::getFont(&ok, initial, w ? w->widget : nullptr, "Font");
  if (!ok) return false;
  const QFontInfo info(chosen);
  font->lfHeight = -std::max(1, info.pixelSize());
  font->lfWeight = chosen.bold() ? 700 : 400;
  font->lfItalic = chosen.italic();
  font->lfUnderline = chosen.underline();
  const QByteArray face = chosen.family().toLocal8Bit();
  std::memset(font->lfFaceName, 0, sizeof font->lfFaceName);
  std::memcpy(font->lfFaceName, face.constData(), std::min<size_t>(face.size(), sizeof font->lfFaceName - 1));
  return true;
}

}  // namespace lumen::control
