// Combo boxes: drop-down lists and editable combos (the "ComboBox" class) over Qt widgets, with the
// messages and notifications of their Win32 class.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/owner_draw.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

class ComboWidget : public QComboBox {
 public:
  ComboWidget(HWND hwnd, bool ownerDrawn, QWidget* parent) : QComboBox(parent), hwnd_(hwnd), ownerDrawn_(ownerDrawn) {
    if (ownerDrawn_) MakeComboOwnerDrawn(this, hwnd_, kDataRole);
  }
  void showPopup() override {
    // Sent before the list opens, so the parent can still fill it in its handler.
    Notify(hwnd_, CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    Notify(hwnd_, CBN_CLOSEUP);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // An editable combo keeps Qt's own face, since its line edit shows the text.
    if (ownerDrawn_ && !isEditable()) PaintOwnerDrawnComboFace(this, hwnd_, kDataRole);
    else QComboBox::paintEvent(event);
  }

 private:
  HWND hwnd_;
  bool ownerDrawn_;
};

class ComboControl : public Control {
 public:
  ComboControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), sorted_(w->style & CBS_SORT) {
    combo_ = new ComboWidget(hwnd_, (w->style & CBS_OWNERDRAWFIXED) != 0, parent);
    // The low two bits hold the combo kind as a number, not as separate flags, so they are masked
    // and compared whole. CBS_SIMPLE gets the same editable widget as CBS_DROPDOWN.
    DWORD kind = w->style & 3;
    combo_->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Otherwise Qt would add typed text to the list when the user presses Enter.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // The height given to a Win32 combo includes its open list, so it sets the number of visible
    // rows at 16 pixels each. A height of 200 gives 12 rows; a height of 20 gives 1, raised to 3.
    combo_->setMaxVisibleItems(std::max(3, (w->rect.bottom - w->rect.top) / 16));
    HWND hwnd = hwnd_;
    auto* events = new ControlEvents(hwnd_, CBN_SETFOCUS, CBN_KILLFOCUS);
    events->setParent(combo_);
    combo_->installEventFilter(events);
    // activated fires for the user's choices but not for setCurrentIndex, so selecting by message
    // does not notify the parent. The lambda keeps the handle rather than this, and looks it up
    // again before the second notification because the parent may destroy the combo while handling
    // the first.
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), combo_, [hwnd](int) {
      if (!Find(hwnd)) return;
      Notify(hwnd, CBN_SELCHANGE);
      if (Find(hwnd)) Notify(hwnd, CBN_SELENDOK);
    });
    if (combo_->lineEdit()) {
      // textEdited reports typing only; text set by WM_SETTEXT does not raise it.
      QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, combo_, [hwnd](const QString&) {
        if (!Find(hwnd)) return;
        Notify(hwnd, CBN_EDITUPDATE);
        Notify(hwnd, CBN_EDITCHANGE);
      });
    }
  }

  QWidget* widget() override { return combo_; }

  // Each group answers false for a message it does not know, and the next one is tried. If all
  // three answer false, the result has not been written.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    return HandleItemEdits(message, wParam, lParam, result) || HandleSelectionAndItems(message, wParam, lParam, result) ||
           HandleDropDownAndText(message, wParam, lParam, result);
  }

 private:
  // Adding, inserting, deleting and clearing items.
  bool HandleItemEdits(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto count = [this] { return combo_->count(); };
    auto textAt = [this](int i) { return combo_->itemText(i); };
    const int n = combo_->count();
    // An index of -1 arrives as a WPARAM with all bits set; the signed casts turn it back into -1
    // for the range checks.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case CB_ADDSTRING: {
        QString t = Q(lParam);
        int at = sorted_ ? SortedPosition(t, count, textAt) : n;
        // Inserting can move Qt's current index, and the blocker keeps that from being signalled
        // as a change.
        QSignalBlocker block(combo_);
        combo_->insertItem(at, t);
        // Qt selects the first item put into an empty list that is not editable, while a Win32
        // combo stays without a selection, so -1 is put back.
        if (combo_->currentIndex() >= 0 && !combo_->isEditable() && selected_ < 0) combo_->setCurrentIndex(-1);
        *result = at;
        return true;
      }
      case CB_INSERTSTRING: {
        // Both -1 and n append. With three items, -1 and 3 insert at 3, and 4 fails. The position
        // is taken as given even in a sorted combo.
        if (index < -1 || index > n) {
          *result = CB_ERR;
          return true;
        }
        int at = index == -1 ? n : index;
        QSignalBlocker block(combo_);
        combo_->insertItem(at, Q(lParam));
        // An insertion at or before the selected item moves it down by one: with item 2 selected,
        // inserting at 1 makes it 3.
        if (selected_ < 0 && !combo_->isEditable()) combo_->setCurrentIndex(-1);
        else if (selected_ >= at) ++selected_;
        *result = at;
        return true;
      }
      case CB_DELETESTRING:
        if (index < 0 || index >= n) {
          *result = CB_ERR;
          return true;
        }
        {
          QSignalBlocker block(combo_);
          combo_->removeItem(index);
          // Deleting the selected item leaves none selected, where Qt would move on to a
          // neighbour. Deleting an earlier one shifts the index: with 3 selected, deleting 1 makes
          // it 2.
          if (selected_ == index) Select(-1);
          else if (selected_ > index) --selected_;
        }
        *result = combo_->count();
        return true;
      case CB_RESETCONTENT: {
        QSignalBlocker block(combo_);
        combo_->clear();
        selected_ = -1;
        *result = CB_OKAY;
        return true;
      }
    }
    return false;
  }

  // The count, the selection, item texts, searches and item data.
  bool HandleSelectionAndItems(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto count = [this] { return combo_->count(); };
    auto textAt = [this](int i) { return combo_->itemText(i); };
    const int n = combo_->count();
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case CB_GETCOUNT: *result = n; return true;
      case CB_GETCURSEL: *result = combo_->currentIndex(); return true;
      case CB_SETCURSEL:
        // An index out of range, -1 included, clears the selection and answers CB_ERR.
        if (index < 0 || index >= n) {
          Select(-1);
          *result = CB_ERR;
        } else {
          Select(index);
          *result = index;
        }
        return true;
      case CB_GETLBTEXT:
        if (index < 0 || index >= n || !lParam) {
          *result = CB_ERR;
          return true;
        }
        {
          // The caller sized the buffer with CB_GETLBTEXTLEN.
          std::string t = S(combo_->itemText(index));
          // Copies the terminating null as well but leaves it out of the answer: "Red" writes four
          // bytes and returns 3.
          std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
          *result = static_cast<LRESULT>(t.size());
        }
        return true;
      case CB_GETLBTEXTLEN:
        *result = (index < 0 || index >= n) ? CB_ERR : static_cast<LRESULT>(S(combo_->itemText(index)).size());
        return true;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        *result = FindText(Q(lParam), index, message == CB_FINDSTRINGEXACT, count, textAt);
        return true;
      case CB_SELECTSTRING: {
        int found = FindText(Q(lParam), index, false, count, textAt);
        // When nothing matches, the selection stays as it was.
        if (found >= 0) Select(found);
        *result = found;
        return true;
      }
      case CB_SETITEMDATA:
        if (index < 0 || index >= n) {
          *result = CB_ERR;
          return true;
        }
        // Stored as a 64-bit integer, wide enough for a pointer, under the role that is also
        // handed to the owner-draw helpers. An item whose data was not set reads back as 0.
        combo_->setItemData(index, QVariant::fromValue<qlonglong>(lParam), kDataRole);
        *result = CB_OKAY;
        return true;
      case CB_GETITEMDATA:
        *result = (index < 0 || index >= n) ? CB_ERR : static_cast<LRESULT>(combo_->itemData(index, kDataRole).toLongLong());
        return true;
    }
    return false;
  }

  // The drop-down list, item heights and the edit text.
  bool HandleDropDownAndText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto count = [this] { return combo_->count(); };
    auto textAt = [this](int i) { return combo_->itemText(i); };
    switch (message) {
      case CB_SETDROPPEDWIDTH:
        droppedWidth_ = static_cast<int>(wParam);
        combo_->view()->setMinimumWidth(droppedWidth_);
        *result = droppedWidth_;
        return true;
      // The list is at least as wide as the combo: in a combo 120 wide, a set width of 200 answers
      // 200 and a set width of 80 answers 120.
      case CB_GETDROPPEDWIDTH: *result = std::max(droppedWidth_, combo_->width()); return true;
      case CB_SHOWDROPDOWN:
        if (wParam) combo_->showPopup();
        else combo_->hidePopup();
        *result = TRUE;
        return true;
      case CB_GETDROPPEDSTATE: *result = combo_->view()->isVisible(); return true;
      case CB_LIMITTEXT:
        // Zero means the largest limit. The value is capped while still unsigned, so a huge one
        // cannot turn negative in the cast to int.
        if (combo_->lineEdit()) combo_->lineEdit()->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE);
        *result = TRUE;
        return true;
      case CB_SETITEMHEIGHT: itemHeight_ = static_cast<int>(lParam); *result = 0; return true;
      case CB_GETITEMHEIGHT: *result = itemHeight_; return true;
      case WM_SETTEXT:
        if (combo_->lineEdit()) {
          QSignalBlocker block(combo_->lineEdit());
          combo_->lineEdit()->setText(Q(lParam));
          *result = TRUE;
        } else {
          // Without an edit field the text can only pick an item that matches it exactly. Unknown
          // text answers CB_ERR and leaves the selection alone.
          int found = FindText(Q(lParam), -1, true, count, textAt);
          if (found >= 0) Select(found);
          *result = found >= 0 ? TRUE : CB_ERR;
        }
        return true;
      case WM_GETTEXT: *result = CopyText(S(combo_->currentText()), reinterpret_cast<char*>(lParam), static_cast<int>(wParam)); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(S(combo_->currentText()).size()); return true;
    }
    return false;
  }

  void Select(int index) {
    QSignalBlocker block(combo_);
    combo_->setCurrentIndex(index);
    selected_ = index;
    // clear() does not raise textEdited, so the parent gets no CBN_EDITCHANGE for it.
    if (index < 0 && combo_->lineEdit()) combo_->lineEdit()->clear();
  }

  HWND hwnd_;
  bool sorted_;
  ComboWidget* combo_;
  int selected_ = -1;
  // Zero until CB_SETDROPPEDWIDTH sets it; CB_GETDROPPEDWIDTH then answers the combo's own width.
  int droppedWidth_ = 0;
  int itemHeight_ = 16;
};

}  // namespace

std::unique_ptr<Control> CreateComboControl(Window* w, QWidget* parent) { return std::make_unique<ComboControl>(w, parent); }

}  // namespace lumen::ui::detail
