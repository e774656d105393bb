// List boxes (the "ListBox" class) over Qt widgets, with the messages and notifications of their Win32 class.
#include <QAbstractItemView>
#include <QListWidget>

#include <algorithm>
#include <cstring>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

class ListBoxControl : public Control {
 public:
  ListBoxControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), sorted_(w->style & LBS_SORT), notify_(w->style & LBS_NOTIFY) {
    list_ = new QListWidget(parent);
    if (w->style & LBS_EXTENDEDSEL) list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (w->style & LBS_MULTIPLESEL) list_->setSelectionMode(QAbstractItemView::MultiSelection);
    else list_->setSelectionMode(QAbstractItemView::SingleSelection);
    multi_ = w->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL);
    HWND hwnd = hwnd_;
    QObject::connect(list_, &QListWidget::itemSelectionChanged, list_, [this, hwnd] {
      if (!Find(hwnd) || quiet_ || !notify_) return;
      Notify(hwnd, LBN_SELCHANGE);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this, hwnd](QListWidgetItem*) {
      if (Find(hwnd) && notify_) Notify(hwnd, LBN_DBLCLK);
    });
  }

  QWidget* widget() override { return list_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // A selection a message makes sends no LBN_SELCHANGE: only the user's own do.
    struct Quiet {
      bool& q;
      explicit Quiet(bool& f) : q(f) { q = true; }
      ~Quiet() { q = false; }
    } quiet(quiet_);
    return HandleItemEdits(message, wParam, lParam, result) || HandleSelection(message, wParam, lParam, result) ||
           HandleItemTexts(message, wParam, lParam, result);
  }

 private:
  // Adding, inserting, deleting and clearing items.
  bool HandleItemEdits(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto count = [this] { return list_->count(); };
    auto textAt = [this](int i) { return list_->item(i)->text(); };
    const int n = list_->count();
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case LB_ADDSTRING: {
        QString t = Q(lParam);
        int at = sorted_ ? SortedPosition(t, count, textAt) : n;
        list_->insertItem(at, t);
        *result = at;
        return true;
      }
      case LB_INSERTSTRING: {
        if (index < -1 || index > n) {
          *result = LB_ERR;
          return true;
        }
        int at = index == -1 ? n : index;
        list_->insertItem(at, Q(lParam));
        *result = at;
        return true;
      }
      case LB_DELETESTRING:
        if (index < 0 || index >= n) {
          *result = LB_ERR;
          return true;
        }
        delete list_->takeItem(index);
        *result = list_->count();
        return true;
      case LB_RESETCONTENT: list_->clear(); *result = 0; return true;
    }
    return false;
  }

  // The count and the selection, single or multiple.
  bool HandleSelection(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const int n = list_->count();
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case LB_GETCOUNT: *result = n; return true;
      case LB_GETCURSEL:
        if (multi_) *result = list_->currentRow();
        else *result = list_->selectedItems().empty() ? LB_ERR : list_->row(list_->selectedItems().front());
        return true;
      case LB_SETCURSEL:
        if (multi_) {
          *result = LB_ERR;
          return true;
        }
        list_->clearSelection();
        if (index < 0 || index >= n) {
          *result = index == -1 ? LB_ERR : LB_ERR;
          return true;
        }
        list_->setCurrentRow(index);
        list_->item(index)->setSelected(true);
        *result = index;
        return true;
      case LB_SETSEL: {
        int item = static_cast<int>(lParam);
        if (!multi_ || item < -1 || item >= n) {
          *result = LB_ERR;
          return true;
        }
        for (int i = 0; i < n; ++i) {
          if (item == -1 || i == item) list_->item(i)->setSelected(wParam != 0);
        }
        *result = LB_OKAY;
        return true;
      }
      case LB_GETSEL: *result = (index < 0 || index >= n) ? LB_ERR : list_->item(index)->isSelected() ? 1 : 0; return true;
      case LB_GETSELCOUNT: *result = multi_ ? static_cast<LRESULT>(list_->selectedItems().size()) : LB_ERR; return true;
      case LB_GETSELITEMS: {
        if (!multi_) {
          *result = LB_ERR;
          return true;
        }
        int max = static_cast<int>(wParam), got = 0;
        auto* out = reinterpret_cast<int*>(lParam);
        for (int i = 0; i < n && got < max && out; ++i) {
          if (list_->item(i)->isSelected()) out[got++] = i;
        }
        *result = got;
        return true;
      }
    }
    return false;
  }

  // Item texts, searches, item data and the top item.
  bool HandleItemTexts(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto count = [this] { return list_->count(); };
    auto textAt = [this](int i) { return list_->item(i)->text(); };
    const int n = list_->count();
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case LB_GETTEXT:
        if (index < 0 || index >= n || !lParam) {
          *result = LB_ERR;
          return true;
        }
        {
          std::string t = S(list_->item(index)->text());
          std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
          *result = static_cast<LRESULT>(t.size());
        }
        return true;
      case LB_GETTEXTLEN: *result = (index < 0 || index >= n) ? LB_ERR : static_cast<LRESULT>(S(list_->item(index)->text()).size()); return true;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT: *result = FindText(Q(lParam), index, message == LB_FINDSTRINGEXACT, count, textAt); return true;
      case LB_SELECTSTRING: {
        int found = FindText(Q(lParam), index, false, count, textAt);
        if (found >= 0 && !multi_) {
          list_->clearSelection();
          list_->setCurrentRow(found);
          list_->item(found)->setSelected(true);
        }
        *result = found;
        return true;
      }
      case LB_SETITEMDATA:
        if (index < 0 || index >= n) {
          *result = LB_ERR;
          return true;
        }
        list_->item(index)->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
        *result = LB_OKAY;
        return true;
      case LB_GETITEMDATA: *result = (index < 0 || index >= n) ? LB_ERR : static_cast<LRESULT>(list_->item(index)->data(kDataRole).toLongLong()); return true;
      case LB_GETTOPINDEX: *result = std::max(0, list_->indexAt(QPoint(1, 1)).row()); return true;
      case LB_SETTOPINDEX:
        if (index >= 0 && index < n) list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
        *result = LB_OKAY;
        return true;
    }
    return false;
  }

  HWND hwnd_;
  bool sorted_, notify_;
  bool multi_ = false;
  bool quiet_ = false;
  QListWidget* list_;
};

}  // namespace

std::unique_ptr<Control> CreateListBoxControl(Window* w, QWidget* parent) { return std::make_unique<ListBoxControl>(w, parent); }

}  // namespace lumen::ui::detail
