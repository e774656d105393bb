// The built-in control classes by window class (each class's control stands in a file of its own),
// the notifications controls send, and control fonts.
#include <QFont>
#include <QWidget>

#include <algorithm>

#include "ui/control_support.h"
#include "ui/resources.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {

LRESULT SendNotification(HWND control, UINT code, NMHDR* header) {
  Window* w = Find(control);
  if (!w || !w->parent) return 0;
  header->hwndFrom = control;
  header->idFrom = w->id;
  header->code = code;
  return SendMessageA(w->parent->hwnd, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(header));
}

std::unique_ptr<Control> CreateControl(Window* w, QWidget* parent) {
  std::unique_ptr<Control> c;
  switch (w->cls->kind) {
    case ClassKind::kButton: c = CreateButtonControl(w, parent); break;
    case ClassKind::kEdit: c = CreateEditControl(w, parent); break;
    case ClassKind::kStatic: c = CreateStaticControl(w, parent); break;
    case ClassKind::kComboBox: c = CreateComboControl(w, parent); break;
    case ClassKind::kListBox: c = CreateListBoxControl(w, parent); break;
    case ClassKind::kScrollBar: c = CreateScrollBarControl(w, parent); break;
    case ClassKind::kTrackBar: c = CreateTrackBarControl(w, parent); break;
    case ClassKind::kListView: c = CreateListView(w, parent); break;
    case ClassKind::kTreeView: c = CreateTreeView(w, parent); break;
    case ClassKind::kProgress: c = CreateProgressControl(w, parent); break;
    default: break;
  }
  if (c && c->widget() && w->parent && w->parent->font) ApplyFontToWidget(c->widget(), w->parent->font);
  return c;
}

void ApplyFontToWidget(QWidget* widget, HFONT font) {
  LOGFONTA lf{};
  if (!font || GetObjectA(font, sizeof(lf), &lf) != sizeof(lf)) return;
  widget->setFont(QtFontOfLogFont(lf));
}

QFont QtFontOfLogFont(LOGFONTA lf) {
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  QFont f(QString::fromStdString(SubstituteFace(lf.lfFaceName)));
  // A negative height is the character height; a positive one the cell, which is a little larger.
  int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? std::max(1, int(lf.lfHeight / 1.15 + 0.5)) : 11;
  f.setPixelSize(std::clamp(height, 1, 1000));
  if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  return f;
}

}  // namespace lumen::ui::detail
