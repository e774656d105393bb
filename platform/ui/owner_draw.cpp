/*
 * Lets a parent window draw the items of a Qt combo box through Win32 messages. Both the delegate
 * for the drop-down entries and the painter of the closed box build a DRAWITEMSTRUCT and pass it
 * to DrawItemByOwner, which sends it to the parent with a memory DC and returns the result as an
 * image. The delegate also asks the parent for the entry height and keeps the answer. A null image
 * means there was nothing to draw with, and both callers then paint no item.
 */
#include "ui/owner_draw.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

#include "gdi/qt_device.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {

// The struct is taken by value, so filling in the remaining fields leaves the caller's copy
// unchanged.
QImage DrawItemByOwner(HWND hwnd, DRAWITEMSTRUCT item, const QRect& client) {
  Window* w = Find(hwnd);
  if (!w || !w->parent || client.isEmpty()) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateBitmap(client.width(), client.height(), 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  // The owner draws in the control's client coordinates; the picture starts at the item's corner.
  SetViewportOrgEx(dc, -client.left(), -client.top(), nullptr);
  item.CtlID = static_cast<UINT>(w->id);
  item.hwndItem = hwnd;
  item.hDC = dc;
  // Right and bottom are exclusive, as in Win32, whereas QRect::right() would be one less. A 100
  // by 20 field at (3, 2) gives {3, 2, 103, 22}, and the viewport origin of (-3, -2) puts its
  // corner at pixel (0, 0) of the picture.
  item.rcItem = {client.left(), client.top(), client.left() + client.width(), client.top() + client.height()};
  // SendMessageA returns only after the parent has handled the message, so the drawing is finished
  // before the picture is read below.
  SendMessageA(w->parent->hwnd, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&item));
  // The bitmap is taken out of the DC first, because a bitmap still selected into a DC cannot be
  // deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  // RGB32 has no alpha, so the picture covers whatever lies beneath it.
  QImage image = lumen::gdi::BitmapToImage(picture).convertToFormat(QImage::Format_RGB32);
  DeleteObject(picture);
  return image;
}

namespace {

// An index of -1 becomes 0xFFFFFFFF in the unsigned itemID, which is how an owner recognises that
// no entry is selected.
DRAWITEMSTRUCT ComboItem(int index, UINT state, ULONG_PTR data) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.itemID = static_cast<UINT>(index);
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.itemData = data;
  return item;
}

ULONG_PTR ComboData(QComboBox* combo, int index, int dataRole) {
  return index < 0 ? 0 : static_cast<ULONG_PTR>(combo->itemData(index, dataRole).toLongLong());
}

// The entries of the drop-down list, each the picture its owner drew.
class OwnerDrawnEntries : public QStyledItemDelegate {
 public:
  OwnerDrawnEntries(HWND hwnd, int dataRole, QObject* parent) : QStyledItemDelegate(parent), hwnd_(hwnd), dataRole_(dataRole) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    DRAWITEMSTRUCT item = ComboItem(index.row(), (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0,
                                    static_cast<ULONG_PTR>(index.data(dataRole_).toLongLong()));
    const QImage image = DrawItemByOwner(hwnd_, item, option.rect);
    if (!image.isNull()) painter->drawImage(option.rect.topLeft(), image);
  }

  // The width stays the view's own and only the height is replaced. The method is const, so the
  // cached height has to be mutable.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (height_ < 0) height_ = MeasuredHeight();
    if (height_ > 0) size.setHeight(height_);
    return size;
  }

 private:
  // itemHeight starts at 0, so a parent that ignores the message leaves the view's own height in
  // force. Larger answers are capped: 300 becomes 255.
  int MeasuredHeight() const {
    Window* w = Find(hwnd_);
    if (!w || !w->parent) return 0;
    MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(w->id), 0, 0, 0, 0};
    SendMessageA(w->parent->hwnd, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&measure));
    return static_cast<int>(std::min<UINT>(measure.itemHeight, 255));
  }

  HWND hwnd_;
  int dataRole_;
  mutable int height_ = -1;  // asked of the owner when first needed: -1 not yet, 0 the view's own
};

}  // namespace

void MakeComboOwnerDrawn(QComboBox* combo, HWND hwnd, int dataRole) {
  // The combo is also the delegate's QObject parent, so the delegate is destroyed with it.
  combo->setItemDelegate(new OwnerDrawnEntries(hwnd, dataRole, combo));
}

void PaintOwnerDrawnComboFace(QComboBox* combo, HWND hwnd, int dataRole) {
  // Paints directly on the widget, so this has to run inside the combo's paint event.
  QStylePainter painter(combo);
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = false;
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  const int index = combo->currentIndex();
  // With the focus the closed box is reported as selected too, so an owner that highlights on
  // ODS_SELECTED shows it highlighted.
  const UINT focus = combo->hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0;
  const QImage image = DrawItemByOwner(hwnd, ComboItem(index, ODS_COMBOBOXEDIT | focus, ComboData(combo, index, dataRole)), field);
  if (!image.isNull()) painter.drawImage(field.topLeft(), image);
}

}  // namespace lumen::ui::detail
