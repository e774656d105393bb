// The tree view control over a Qt tree widget: items under items, their texts, pictures from the
// normal image list, a check box for state images 1 (checked) and 2 (empty), bold texts, item data,
// expansion and selection, and the notifications of a key, a double click and a selection change.
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QTreeWidget>

#include <map>
#include <memory>

#include "ui/image_list.h"
#include "ui/tree_ctrl.h"
#include "ui/window_system.h"

struct _TREEITEM {
  QTreeWidgetItem* item = nullptr;
  HTREEITEM parent = nullptr;
  std::string text;
  UINT state = 0;
  int image = 0, selected_image = 0;
  LPARAM data = 0;
};

namespace lumen::ui::detail {
namespace {

class TreeView;

// Hands the tree's key and focus events to the control; cut off when the control goes first.
class TreeEvents : public QObject {
 public:
  explicit TreeEvents(TreeView* view) : view_(view) {}
  void Detach() { view_ = nullptr; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TreeView* view_;
};

class TreeView : public Control {
 public:
  TreeView(Window* w, QWidget* parent) : hwnd_(w->hwnd) {
    tree_ = new QTreeWidget(parent);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setExpandsOnDoubleClick(false);
    tree_->setRootIsDecorated((w->style & TVS_LINESATROOT) != 0);
    events_ = new TreeEvents(this);
    events_->setParent(tree_);
    tree_->installEventFilter(events_);
    HWND hwnd = hwnd_;
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this, hwnd](QTreeWidgetItem* now, QTreeWidgetItem* was) {
      if (!Find(hwnd) || quiet_) return;
      NMTREEVIEWA nm{};
      nm.itemOld.hItem = HandleOf(was);
      nm.itemNew.hItem = HandleOf(now);
      if (nm.itemNew.hItem) nm.itemNew.lParam = nm.itemNew.hItem->data;
      Send(TVN_SELCHANGED, &nm.hdr);
    });
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, tree_, [this, hwnd](QTreeWidgetItem*, int) {
      if (!Find(hwnd)) return;
      NMHDR nm{};
      Send(NM_DBLCLK, &nm);
    });
  }
  ~TreeView() override {
    if (events_) events_->Detach();
  }

  QWidget* widget() override { return tree_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case TVM_INSERTITEMA: *result = reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCTA*>(lParam))); return true;
      case TVM_DELETEITEM: *result = Delete(reinterpret_cast<HTREEITEM>(lParam)); return true;
      case TVM_GETCOUNT: *result = static_cast<LRESULT>(items_.size()); return true;
      case TVM_EXPAND: *result = Expand(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)); return true;
      case TVM_GETNEXTITEM: *result = reinterpret_cast<LRESULT>(Next(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam))); return true;
      case TVM_SELECTITEM: {
        HTREEITEM item = Known(reinterpret_cast<HTREEITEM>(lParam));
        if (!item && lParam) {
          *result = FALSE;
          return true;
        }
        tree_->setCurrentItem(item ? item->item : nullptr);
        *result = TRUE;
        return true;
      }
      case TVM_GETITEMA: *result = GetItem(reinterpret_cast<TVITEMA*>(lParam)); return true;
      case TVM_SETITEMA: *result = SetItem(reinterpret_cast<const TVITEMA*>(lParam)); return true;
      case TVM_SETIMAGELIST: {
        HIMAGELIST list = reinterpret_cast<HIMAGELIST>(lParam);
        HIMAGELIST* slot = wParam == TVSIL_NORMAL ? &normal_ : wParam == TVSIL_STATE ? &state_ : nullptr;
        *result = slot ? reinterpret_cast<LRESULT>(std::exchange(*slot, list)) : 0;
        int cx = 0, cy = 0;
        if (wParam == TVSIL_NORMAL && ImageList_GetIconSize(list, &cx, &cy)) tree_->setIconSize(QSize(cx, cy));
        for (auto& [handle, owned] : items_) Show(handle);
        return true;
      }
      case TVM_GETIMAGELIST:
        *result = reinterpret_cast<LRESULT>(wParam == TVSIL_NORMAL ? normal_ : wParam == TVSIL_STATE ? state_ : nullptr);
        return true;
    }
    return false;
  }

  bool Filter(QObject* o, QEvent* e) {
    if (!Find(hwnd_) || o != tree_) return false;
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      NMTVKEYDOWN nm{};
      nm.wVKey = static_cast<WORD>(VirtualKeyFromQt(k->key(), k->modifiers()));
      if (nm.wVKey) Send(TVN_KEYDOWN, &nm.hdr);
    } else if (e->type() == QEvent::FocusIn) {
      NoteFocus(hwnd_);
    }
    return false;
  }

 private:
  LRESULT Send(UINT code, NMHDR* hdr) { return SendNotification(hwnd_, code, hdr); }

  HTREEITEM Known(HTREEITEM item) const { return items_.count(item) ? item : nullptr; }
  HTREEITEM HandleOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const auto found = by_widget_.find(item);
    return found == by_widget_.end() ? nullptr : found->second;
  }

  HTREEITEM Insert(const TVINSERTSTRUCTA* insert) {
    if (!insert) return nullptr;
    HTREEITEM parent = insert->hParent == TVI_ROOT || !insert->hParent ? nullptr : Known(insert->hParent);
    if (insert->hParent && insert->hParent != TVI_ROOT && !parent) return nullptr;
    auto owned = std::make_unique<_TREEITEM>();
    HTREEITEM handle = owned.get();
    handle->parent = parent;
    const TVITEMA& item = insert->item;
    if (item.mask & TVIF_TEXT) handle->text = item.pszText ? item.pszText : "";
    if (item.mask & TVIF_IMAGE) handle->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) handle->selected_image = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) handle->data = item.lParam;
    if (item.mask & TVIF_STATE) handle->state = item.state & item.stateMask;
    ScopedFlag q(quiet_);
    handle->item = new QTreeWidgetItem();
    if (parent) {
      int at = parent->item->childCount();
      if (insert->hInsertAfter == TVI_FIRST) at = 0;
      else if (HTREEITEM after = Known(insert->hInsertAfter); after && after->parent == parent)
        at = parent->item->indexOfChild(after->item) + 1;
      parent->item->insertChild(at, handle->item);
    } else {
      int at = tree_->topLevelItemCount();
      if (insert->hInsertAfter == TVI_FIRST) at = 0;
      else if (HTREEITEM after = Known(insert->hInsertAfter); after && !after->parent)
        at = tree_->indexOfTopLevelItem(after->item) + 1;
      tree_->insertTopLevelItem(at, handle->item);
    }
    by_widget_[handle->item] = handle;
    items_[handle] = std::move(owned);
    Show(handle);
    return handle;
  }

  // Forgets the item and everything under it; the caller deletes the widget item.
  void Forget(HTREEITEM item) {
    for (int i = 0; i < item->item->childCount(); ++i) {
      if (HTREEITEM child = HandleOf(item->item->child(i))) Forget(child);
    }
    by_widget_.erase(item->item);
    items_.erase(item);
  }

  BOOL Delete(HTREEITEM item) {
    ScopedFlag q(quiet_);
    if (item == TVI_ROOT || !item) {
      tree_->clear();
      by_widget_.clear();
      items_.clear();
      return TRUE;
    }
    if (!Known(item)) return FALSE;
    QTreeWidgetItem* widget = item->item;
    Forget(item);
    delete widget;
    return TRUE;
  }

  BOOL Expand(HTREEITEM item, UINT code) {
    if (!Known(item)) return FALSE;
    const bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !item->item->isExpanded());
    item->item->setExpanded(open);
    item->state = open ? item->state | TVIS_EXPANDED : item->state & ~TVIS_EXPANDED;
    return TRUE;
  }

  HTREEITEM Next(HTREEITEM item, UINT code) const {
    switch (code) {
      case TVGN_ROOT: return tree_->topLevelItemCount() ? HandleOf(tree_->topLevelItem(0)) : nullptr;
      case TVGN_CARET: return HandleOf(tree_->currentItem());
      default: break;
    }
    if (!Known(item)) return nullptr;
    QTreeWidgetItem* parent = item->item->parent();
    const int index = parent ? parent->indexOfChild(item->item) : tree_->indexOfTopLevelItem(item->item);
    const int siblings = parent ? parent->childCount() : tree_->topLevelItemCount();
    auto sibling = [&](int i) { return parent ? parent->child(i) : tree_->topLevelItem(i); };
    switch (code) {
      case TVGN_CHILD: return item->item->childCount() ? HandleOf(item->item->child(0)) : nullptr;
      case TVGN_PARENT: return item->parent;
      case TVGN_NEXT: return index + 1 < siblings ? HandleOf(sibling(index + 1)) : nullptr;
      case TVGN_PREVIOUS: return index > 0 ? HandleOf(sibling(index - 1)) : nullptr;
      default: return nullptr;
    }
  }

  BOOL GetItem(TVITEMA* item) const {
    if (!item || !Known(item->hItem)) return FALSE;
    const _TREEITEM& t = *item->hItem;
    if (item->mask & TVIF_TEXT) CopyText(t.text, item->pszText, item->cchTextMax);
    if (item->mask & TVIF_IMAGE) item->iImage = t.image;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = t.selected_image;
    if (item->mask & TVIF_PARAM) item->lParam = t.data;
    if (item->mask & TVIF_STATE) {
      UINT state = t.state;
      if (tree_->currentItem() == t.item) state |= TVIS_SELECTED;
      item->state = state & item->stateMask;
    }
    item->cChildren = t.item->childCount();
    return TRUE;
  }

  BOOL SetItem(const TVITEMA* item) {
    if (!item || !Known(item->hItem)) return FALSE;
    _TREEITEM& t = *item->hItem;
    if (item->mask & TVIF_TEXT) t.text = item->pszText ? item->pszText : "";
    if (item->mask & TVIF_IMAGE) t.image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE) t.selected_image = item->iSelectedImage;
    if (item->mask & TVIF_PARAM) t.data = item->lParam;
    if (item->mask & TVIF_STATE) {
      const UINT mask = item->stateMask & ~TVIS_SELECTED;
      t.state = (t.state & ~mask) | (item->state & mask);
      if (item->stateMask & TVIS_EXPANDED) t.item->setExpanded(t.state & TVIS_EXPANDED);
      if (item->stateMask & TVIS_SELECTED && item->state & TVIS_SELECTED) tree_->setCurrentItem(t.item);
    }
    Show(&t);
    return TRUE;
  }

  void Show(HTREEITEM t) {
    ScopedFlag q(quiet_);
    t->item->setText(0, QString::fromStdString(t->text));
    QFont font = t->item->font(0);
    font.setBold(t->state & TVIS_BOLD);
    t->item->setFont(0, font);
    QImage picture;
    if (normal_ && ImageListPicture(normal_, t->image, &picture))
      t->item->setIcon(0, QIcon(QPixmap::fromImage(picture)));
    else
      t->item->setIcon(0, QIcon());
    // The check box stands for the state image; the user changes it through the owner only.
    const UINT state_image = (t->state & TVIS_STATEIMAGEMASK) >> 12;
    if (state_image == 1 || state_image == 2)
      t->item->setCheckState(0, state_image == 1 ? Qt::Checked : Qt::Unchecked);
    else
      t->item->setData(0, Qt::CheckStateRole, QVariant());
    t->item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }

  HWND hwnd_;
  QTreeWidget* tree_;
  TreeEvents* events_ = nullptr;  // owned by the tree
  std::map<HTREEITEM, std::unique_ptr<_TREEITEM>> items_;
  std::map<const QTreeWidgetItem*, HTREEITEM> by_widget_;
  HIMAGELIST normal_ = nullptr;
  HIMAGELIST state_ = nullptr;
  bool quiet_ = false;
};

bool TreeEvents::eventFilter(QObject* o, QEvent* e) { return view_ != nullptr && view_->Filter(o, e); }

}  // namespace

std::unique_ptr<Control> CreateTreeView(Window* w, QWidget* parent) { return std::make_unique<TreeView>(w, parent); }

}  // namespace lumen::ui::detail

// --- CTreeCtrl ---

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selected_image, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPSTR>(text ? text : "");
  insert.item.iImage = image;
  insert.item.iSelectedImage = selected_image;
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMA t{};
  t.mask = TVIF_STATE;
  t.hItem = item;
  t.state = state;
  t.stateMask = mask;
  return SetItem(&t);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEMA t{};
  t.mask = TVIF_STATE;
  t.hItem = item;
  t.stateMask = mask;
  return GetItem(&t) ? t.state : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMA t{};
  t.mask = TVIF_PARAM;
  t.hItem = item;
  t.lParam = static_cast<LPARAM>(data);
  return SetItem(&t);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA t{};
  t.mask = TVIF_PARAM;
  t.hItem = item;
  return GetItem(&t) ? static_cast<DWORD_PTR>(t.lParam) : 0;
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
  char text[1024] = {};
  TVITEMA t{};
  t.mask = TVIF_TEXT;
  t.hItem = item;
  t.pszText = text;
  t.cchTextMax = sizeof text;
  return GetItem(&t) ? std::string(text) : std::string();
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selected_image) const {
  TVITEMA t{};
  t.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  t.hItem = item;
  if (!GetItem(&t)) return FALSE;
  image = t.iImage;
  selected_image = t.iSelectedImage;
  return TRUE;
}
