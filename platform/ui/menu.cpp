// Menus: the HMENU model with its Win32 calls, menus built from resources, the menu bar of a window and
// popup menus, both shown through Qt menus that are refilled from the model each time they open.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "ui/modal.h"
#include "ui/resources.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// One entry of the menu model that both the Win32 calls and the Qt menus work from. A non-null
// `sub` makes the item a popup; otherwise `id` is its command. `sub` is a handle, not a pointer,
// so it can outlive the menu it names, and code that follows it goes through FindMenu and copes
// with null.
struct MenuItemData {
  UINT id = 0;
  std::string text;
  UINT type = MFT_STRING;
  UINT state = 0;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
};

struct MenuData {
  // Display order. The positions taken by the Win32 calls index this vector directly, separators
  // included.
  std::vector<MenuItemData> items;
};

// Each menu sits behind its own unique_ptr, so a MenuData* stays valid while other menus are added
// and the map rehashes. The map is never deleted, so handles can still be looked up while static
// objects are being destroyed.
std::unordered_map<HMENU, std::unique_ptr<MenuData>>& Menus() {
  static auto* menus = new std::unordered_map<HMENU, std::unique_ptr<MenuData>>;
  return *menus;
}

// Handles are made-up numbers, 0x00B00000, 0x00B00004 and so on. The counter is not set back when
// a menu is destroyed, so a stale handle fails the lookup and does not name a newer menu.
uintptr_t g_nextMenu = 0x00B00000;

// Null for a null, unknown or destroyed handle. The pointer lasts only until that menu is
// destroyed, so look it up again after sending a message whose handler could do that.
MenuData* FindMenu(HMENU menu) {
  auto it = Menus().find(menu);
  return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
  HMENU h = reinterpret_cast<HMENU>(g_nextMenu);
  g_nextMenu += 4;
  Menus().emplace(h, std::make_unique<MenuData>());
  return h;
}

// The item that `item` names by position or (searching submenus too) by command.
bool Locate(HMENU menu, UINT item, UINT flags, MenuData** owner, size_t* index, int depth = 0) {
  MenuData* m = FindMenu(menu);
  // Nothing prevents a menu from being inserted below itself, so the depth limit is what ends the
  // recursion on such a loop. `owner` and `index` are written only on success; InsertMenuA and
  // InsertMenuItemA depend on that for their defaults.
  if (!m || depth > 32) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *owner = m;
    *index = item;
    return true;
  }
  // The menu's own items are tried before any submenu, so a command present in both is found at
  // the upper level. Popups and separators do not match by id; they can be reached only by
  // position.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!m->items[i].sub && !(m->items[i].type & MFT_SEPARATOR) && m->items[i].id == item) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  for (MenuItemData& it : m->items) {
    if (it.sub && Locate(it.sub, item, flags, owner, index, depth + 1)) return true;
  }
  return false;
}

// Turns the flags of the old-style calls into an item. `idOrPopup` and `text` change meaning with
// the flags: the first is a command or a menu handle, the second a string, a bitmap handle or
// owner-draw data.
MenuItemData ItemFromFlags(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuItemData d;
  // A separator drops everything else passed in, so its id stays 0 and its text empty.
  if (flags & MF_SEPARATOR) {
    d.type = MFT_SEPARATOR;
    return d;
  }
  if (flags & MF_POPUP) d.sub = reinterpret_cast<HMENU>(idOrPopup);
  else d.id = static_cast<UINT>(idOrPopup);
  if (flags & MF_BITMAP) {
    d.type |= MFT_BITMAP;
    d.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  } else if (flags & MF_OWNERDRAW) {
    d.type |= MFT_OWNERDRAW;
    d.data = reinterpret_cast<ULONG_PTR>(text);
  } else {
    // The string is copied, so the caller may free its buffer. A value that is only a small
    // integer is no string pointer and must not be read, hence the empty text.
    d.text = text && !IS_INTRESOURCE(text) ? text : "";
  }
  if (flags & MF_MENUBARBREAK) d.type |= MFT_MENUBARBREAK;
  if (flags & MF_MENUBREAK) d.type |= MFT_MENUBREAK;
  if (flags & MF_RIGHTJUSTIFY) d.type |= MFT_RIGHTJUSTIFY;
  // Gray takes precedence when both flags are given. Either state makes Enabled return false.
  if (flags & MF_GRAYED) d.state |= MFS_GRAYED;
  else if (flags & MF_DISABLED) d.state |= MF_DISABLED;
  if (flags & MF_CHECKED) d.state |= MFS_CHECKED;
  if (flags & MF_DEFAULT) d.state |= MFS_DEFAULT;
  return d;
}

// Destroys a menu together with the submenus its items name. Items in other menus that name a
// destroyed handle are left as they are and from then on lead to a failed lookup.
void DestroyMenuTree(HMENU menu, int depth = 0) {
  auto it = Menus().find(menu);
  if (it == Menus().end() || depth > 32) return;
  // The menu leaves the map before its submenus are visited. If one of them leads back here, the
  // lookup fails and the recursion ends, while `data` keeps the items alive for the loop.
  std::unique_ptr<MenuData> data = std::move(it->second);
  Menus().erase(it);
  for (MenuItemData& item : data->items) {
    if (item.sub) DestroyMenuTree(item.sub, depth + 1);
  }
}

void AddResourceItems(HMENU menu, const std::vector<MenuResourceItem>& items, int depth) {
  for (const MenuResourceItem& r : items) {
    // An item with children counts as a popup even when its flag is missing, so the children are
    // not lost.
    if ((r.flags & MF_POPUP) || !r.items.empty()) {
      HMENU sub = CreatePopupMenu();
      // Below this depth a popup is still created and appended, but stays empty.
      if (depth < 16) AddResourceItems(sub, r.items, depth + 1);
      AppendMenuA(menu, (r.flags & ~MFT_RADIOCHECK) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), r.text);
    } else {
      AppendMenuA(menu, r.flags & ~MFT_RADIOCHECK, r.id, r.text);
    }
    // ItemFromFlags does not carry the radio mark over, so it is set afterwards. AppendMenuA adds
    // at the end of this menu, which makes back() the item just added.
    if (r.flags & MFT_RADIOCHECK) {
      MenuData* m = FindMenu(menu);
      m->items.back().type |= MFT_RADIOCHECK;
    }
  }
}

bool Enabled(const MenuItemData& d) { return !(d.state & (MF_GRAYED | MF_DISABLED)); }

// Whether `id` is a command that the user could choose in the menu now.
bool Choosable(HMENU menu, UINT id, int depth = 0) {
  MenuData* m = FindMenu(menu);
  // Id 0 stands for "nothing chosen" in TrackPopupMenuEx, so it is refused even if an item has
  // that id.
  if (!m || depth > 32 || id == 0) return false;
  for (const MenuItemData& d : m->items) {
    // A disabled popup is skipped whole, which makes the enabled commands beneath it unreachable
    // too.
    if (d.type & MFT_SEPARATOR || !Enabled(d)) continue;
    if (d.sub ? Choosable(d.sub, id, depth + 1) : d.id == id) return true;
  }
  return false;
}

// The text goes over unchanged because Qt marks the mnemonic letter with `&` just as Win32 does.
// It is read as UTF-8.
QString ActionText(const MenuItemData& d) { return QString::fromStdString(d.text); }

// Fills a Qt menu from the model; `opened` runs before a submenu is shown, `chosen` when a command is.
void Fill(QMenu* qmenu, HMENU menu, HWND owner, const std::function<void(UINT)>& chosen, int depth = 0) {
  // Clearing comes before the lookup, so refilling adds no duplicates and a menu destroyed in the
  // meantime shows up empty.
  qmenu->clear();
  MenuData* m = FindMenu(menu);
  if (!m || depth > 16) return;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItemData& d = m->items[i];
    if (d.type & MFT_SEPARATOR) {
      qmenu->addSeparator();
      continue;
    }
    if (d.sub) {
      QMenu* sub = qmenu->addMenu(ActionText(d));
      sub->setEnabled(Enabled(d));
      // The handler below captures copies and not `d`, because a change to the menu before it
      // opens can move the items or remove them.
      HMENU subMenu = d.sub;
      UINT index = static_cast<UINT>(i);
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subMenu, owner, index, chosen, depth] {
        // The window hears of the opening first, since its handler may enable, check or replace
        // items. The refill after it then shows the result.
        if (owner && IsWindow(owner))
          SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subMenu), MAKELPARAM(index, FALSE));
        Fill(sub, subMenu, owner, chosen, depth + 1);
      });
      // Also filled right away, so the submenu has its items before it is first opened.
      Fill(sub, subMenu, owner, chosen, depth + 1);
      continue;
    }
    QAction* a = qmenu->addAction(ActionText(d));
    a->setEnabled(Enabled(d));
    // QAction ignores setChecked on an action that is not checkable, so this order matters. Qt
    // flips the mark when such an action is triggered; the next fill restores the state held by
    // the model.
    a->setCheckable(d.state & MFS_CHECKED);
    a->setChecked(d.state & MFS_CHECKED);
    // ShowMenuBarPopup and TriggerMenuBarCommand read the command back from here.
    a->setData(QVariant::fromValue<uint>(d.id));
    UINT id = d.id;
    QObject::connect(a, &QAction::triggered, a, [chosen, id] { chosen(id); });
  }
}

// Needs a non-null w->menuBar, which both callers check. Replaces the whole content of the bar and
// leaves it empty if the menu is gone.
void RebuildBar(Window* w) {
  QMenuBar* bar = w->menuBar;
  bar->clear();
  MenuData* m = FindMenu(w->menu);
  if (!m) return;
  HWND owner = w->hwnd;
  // Captures the window handle, not `w`, because the window may be destroyed before a command
  // arrives. The id is cut to 16 bits: 0x12345 would arrive as 0x2345.
  auto chosen = [owner](UINT id) {
    // The command arrives once the menu has closed, as WM_COMMAND from a menu does.
    if (IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  };
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItemData& d = m->items[i];
    // Separators get no action in the bar, so Qt's order and the model's positions can differ.
    // With File, separator, Help, the Help popup is action 1 in Qt, yet its WM_INITMENUPOPUP
    // carries index 2.
    if (d.type & MFT_SEPARATOR) continue;
    if (d.sub) {
      QMenu* popup = bar->addMenu(ActionText(d));
      popup->setEnabled(Enabled(d));
      HMENU sub = d.sub;
      UINT index = static_cast<UINT>(i);
      QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, sub, owner, index, chosen] {
        if (!IsWindow(owner)) return;
        // Same order as in Win32: WM_INITMENU for the whole bar, then WM_INITMENUPOPUP for this
        // popup. The fill has to come last to pick up what the two handlers changed.
        SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(owner)), 0);
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, FALSE));
        Fill(popup, sub, owner, chosen);
      });
      // TriggerMenuBarCommand reads the actions without opening the popup, so it relies on this
      // early fill.
      Fill(popup, sub, owner, chosen);
    } else {
      QAction* a = bar->addAction(ActionText(d));
      a->setEnabled(Enabled(d));
      UINT id = d.id;
      QObject::connect(a, &QAction::triggered, a, [chosen, id] { chosen(id); });
    }
  }
}

}  // namespace

// The caller owns the new menu. A resource without items gives an empty menu, not null.
HMENU BuildMenuFromResource(const lumen::ui::MenuResource& resource) {
  HMENU menu = CreateMenu();
  AddResourceItems(menu, resource.items, 0);
  return menu;
}

void RebuildMenuBar(Window* w) {
  if (!w->widget) return;
  // A handle whose menu was destroyed is treated like no menu, so the bar disappears.
  if (!w->menu || !FindMenu(w->menu)) {
    DestroyMenuBar(w);
    return;
  }
  if (!w->menuBar) {
    w->menuBar = new QMenuBar(w->widget);
    // Keeps the bar inside the window on platforms that would otherwise move it to a shared system
    // menu bar.
    w->menuBar->setNativeMenuBar(false);
    w->menuBar->show();
  }
  // Filled first, so the layout and the size notice run with the current items in place.
  RebuildBar(w);
  LayoutNonClient(w);
  NotifySizeChange(w);
}

void DestroyMenuBar(Window* w) {
  if (!w->menuBar) return;
  w->menuBar->hide();
  // Deletion waits for the event loop because the call can come from a handler run by one of the
  // bar's own menus, for example SetMenu during WM_INITMENUPOPUP. The pointer is cleared before
  // the layout so that no bar is counted.
  w->menuBar->deleteLater();
  w->menuBar = nullptr;
  LayoutNonClient(w);
}

// Reports what a popup of the bar would show, without putting it on screen. `index` counts the
// bar's actions without separators, so it is not always the model position. An unknown window, a
// bad index or a plain command gives an empty list.
std::vector<ShownMenuItem> ShowMenuBarPopup(HWND hwnd, int index) {
  std::vector<ShownMenuItem> out;
  Window* w = Find(hwnd);
  if (!w || !w->menuBar) return out;
  QList<QAction*> top;
  for (QAction* a : w->menuBar->actions()) {
    if (!a->isSeparator()) top.push_back(a);
  }
  if (index < 0 || index >= top.size() || !top[index]->menu()) return out;
  QMenu* popup = top[index]->menu();
  // Emitting the signal by hand runs the handler from RebuildBar, so the window gets its init
  // messages and the popup is refilled before it is read.
  emit popup->aboutToShow();
  for (QAction* a : popup->actions()) {
    ShownMenuItem item;
    item.separator = a->isSeparator();
    item.popup = a->menu() != nullptr;
    item.text = a->text().toStdString();
    item.enabled = a->isEnabled();
    item.checked = a->isChecked();
    // Separators and popups carry no data, so their id reads as 0.
    item.id = a->data().toUInt();
    out.push_back(item);
  }
  return out;
}

// Looks only at the direct items of one popup, not at nested ones, and uses the enabled states of
// the last fill because it does not announce an opening.
bool TriggerMenuBarCommand(HWND hwnd, int index, UINT id) {
  Window* w = Find(hwnd);
  if (!w || !w->menuBar) return false;
  QList<QAction*> top;
  for (QAction* a : w->menuBar->actions()) {
    if (!a->isSeparator()) top.push_back(a);
  }
  if (index < 0 || index >= top.size() || !top[index]->menu()) return false;
  for (QAction* a : top[index]->menu()->actions()) {
    if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id) {
      if (!a->isEnabled()) return false;
      // The command is posted, not sent, so true means that it was triggered, not that the window
      // has handled it.
      a->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace lumen::ui::detail

using namespace lumen::ui::detail;

// Bars and popups share one model, so either call gives a handle that works in both roles.
HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  if (!FindMenu(menu)) return FALSE;
  DestroyMenuTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

int GetMenuItemCount(HMENU menu) {
  MenuData* m = FindMenu(menu);
  // -1 tells an unknown handle from an empty menu, which gives 0.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuData* m = FindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const MenuItemData& d = m->items[position];
  if (d.sub) return static_cast<UINT>(-1);
  // A separator gives 0, while a popup or a bad position gives -1.
  return (d.type & MFT_SEPARATOR) ? 0 : d.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuData* m = FindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[position].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuData* owner;
  size_t index;
  if (!Locate(menu, item, flags, &owner, &index)) return static_cast<UINT>(-1);
  const MenuItemData& d = owner->items[index];
  UINT state = d.state | (d.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW | MFT_MENUBARBREAK | MFT_MENUBREAK));
  if (d.sub) {
    MenuData* sub = FindMenu(d.sub);
    // For a popup the low byte holds the flags and the next byte the item count: an enabled popup
    // with 3 items gives 0x310. The count stops at 255 so that it cannot spill past its byte.
    state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(sub ? std::min<size_t>(sub->items.size(), 255) : 0) << 8);
  }
  return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
  MenuData* owner;
  size_t index;
  if (!Locate(menu, item, flags, &owner, &index)) return 0;
  const std::string& t = owner->items[index].text;
  // Without a buffer the full length is returned, not counting a terminator, and `size` is
  // ignored. CMenu::GetMenuString sizes its buffer this way.
  if (!text) return static_cast<int>(t.size());
  return CopyText(t, text, size);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuData* m = FindMenu(menu);
  if (!m) return FALSE;
  // Checked before anything changes, so a bad popup handle leaves the menu as it was.
  if ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
  MenuData* owner = m;
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    // -1 means the end, and a position past the end is cut back to it: position 9 in a menu of 3
    // items inserts at 3.
    if (position != static_cast<UINT>(-1)) at = std::min<size_t>(position, m->items.size());
  } else {
    size_t index;
    // A command found in a submenu redirects `owner`, so the new item lands in that submenu, just
    // before the match. A command not found anywhere leaves the defaults and appends to `menu`.
    if (Locate(menu, position, flags, &owner, &index)) at = index;
  }
  owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(at), ItemFromFlags(flags, idOrPopup, text));
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  // The position flag is forced because -1 means the end only by position; without it, -1 would be
  // looked up as a command.
  return InsertMenuA(menu, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idOrPopup, text);
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuData* owner;
  size_t index;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  if ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
  MenuItemData replaced = ItemFromFlags(flags, idOrPopup, text);
  MenuItemData& d = owner->items[index];
  // A popup replaced by something else is destroyed, as the system does.
  if (d.sub && d.sub != replaced.sub) DestroyMenuTree(d.sub);
  // The whole item is overwritten, so a check mark, gray state or item data that the new flags and
  // text do not supply is gone.
  d = replaced;
  return TRUE;
}

// Takes out only the item. A submenu it named stays alive and its handle can be used again;
// DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  MenuData* owner;
  size_t index;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuData* owner;
  size_t index;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  // Saved before the erase, which destroys the item that holds it.
  HMENU sub = owner->items[index].sub;
  owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
  if (sub) DestroyMenuTree(sub);
  return TRUE;
}

// `enable` carries both the lookup flag and the new state. Passing neither gray nor disabled
// enables the item. Returns the earlier state bits, so 0 means that it was enabled, and -1 means
// not found.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  MenuData* owner;
  size_t index;
  if (!Locate(menu, item, enable, &owner, &index)) return static_cast<UINT>(-1);
  MenuItemData& d = owner->items[index];
  UINT old = d.state & (MF_GRAYED | MF_DISABLED);
  d.state = (d.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  MenuData* owner;
  size_t index;
  if (!Locate(menu, item, check, &owner, &index)) return static_cast<DWORD>(-1);
  MenuItemData& d = owner->items[index];
  // The earlier state is read before it is overwritten, as it is the return value.
  DWORD old = d.state & MF_CHECKED;
  d.state = (d.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  MenuData* m = FindMenu(menu);
  if (!m) return FALSE;
  MenuData* owner = m;
  size_t from, to, on;
  if (flags & MF_BYPOSITION) {
    if (first > last || last >= m->items.size() || check < first || check > last) return FALSE;
    from = first, to = last, on = check;
  } else {
    size_t a, b, c;
    MenuData *oa, *ob, *oc;
    // With commands, all three items must sit in the same menu, which may be a submenu of `menu`.
    if (!Locate(menu, first, 0, &oa, &a) || !Locate(menu, last, 0, &ob, &b) || !Locate(menu, check, 0, &oc, &c) ||
        oa != ob || oa != oc)
      return FALSE;
    owner = oa;
    // The two commands may be given in either order. If `first` is at position 5 and `last` at 2,
    // the range is still 2 to 5.
    from = std::min(a, b), to = std::max(a, b), on = c;
  }
  for (size_t i = from; i <= to; ++i) {
    MenuItemData& d = owner->items[i];
    if (i == on) {
      d.state |= MFS_CHECKED;
      // The radio style stays on an item once set; unchecking it later clears only the check mark.
      d.type |= MFT_RADIOCHECK;
    } else {
      d.state &= ~MFS_CHECKED;
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  // A structure smaller by one HBITMAP is accepted too, as passed by callers built without that
  // last field.
  if (!info || info->cbSize < sizeof(MENUITEMINFOA) - sizeof(HBITMAP)) return FALSE;
  MenuData* owner;
  size_t index;
  if (!Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index)) return FALSE;
  MenuItemData& d = owner->items[index];
  if (info->fMask & MIIM_TYPE) {
    // The old combined mask sets the type and, for a string item, its text.
    d.type = info->fType;
    if (!(info->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))
      d.text = info->dwTypeData ? info->dwTypeData : "";
  }
  // Keeps the bitmap bit the item already has, because this mask can neither set nor clear it.
  if (info->fMask & MIIM_FTYPE) d.type = (info->fType & ~MFT_BITMAP) | (d.type & MFT_BITMAP);
  if (info->fMask & MIIM_STRING) d.text = info->dwTypeData ? info->dwTypeData : "";
  if (info->fMask & MIIM_STATE) d.state = info->fState;
  if (info->fMask & MIIM_ID) d.id = info->wID;
  // Only the link changes: unlike ModifyMenuA, this does not destroy the submenu that was attached
  // before. A null handle turns the popup into a plain item.
  if (info->fMask & MIIM_SUBMENU) {
    if (info->hSubMenu && !FindMenu(info->hSubMenu)) return FALSE;
    d.sub = info->hSubMenu;
  }
  if (info->fMask & MIIM_DATA) d.data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP) d.bitmap = info->hbmpItem;
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  if (!info || info->cbSize < sizeof(MENUITEMINFOA) - sizeof(HBITMAP)) return FALSE;
  MenuData* owner;
  size_t index;
  if (!Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index)) return FALSE;
  const MenuItemData& d = owner->items[index];
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = d.type;
  if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
    // `cch` is the buffer size going in and the text length coming out. For "Open", a call without
    // a buffer reports 4, and the caller then needs a buffer of 5 to hold the terminator.
    if (info->dwTypeData && info->cch > 0) {
      info->cch = static_cast<UINT>(CopyText(d.text, info->dwTypeData, static_cast<int>(info->cch)));
    } else {
      info->cch = static_cast<UINT>(d.text.size());
    }
  }
  if (info->fMask & MIIM_STATE) info->fState = d.state;
  if (info->fMask & MIIM_ID) info->wID = d.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = d.sub;
  if (info->fMask & MIIM_DATA) info->dwItemData = d.data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = d.bitmap;
  return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!info) return FALSE;
  MenuData* m = FindMenu(menu);
  if (!m) return FALSE;
  MenuData* owner = m;
  size_t at = m->items.size();
  if (byPosition) {
    if (item != static_cast<UINT>(-1)) at = std::min<size_t>(item, m->items.size());
  } else {
    size_t index;
    if (Locate(menu, item, MF_BYCOMMAND, &owner, &index)) at = index;
  }
  // An empty item is put in place first and filled below. As in InsertMenuA, `owner` may be a
  // submenu when the place was given by command.
  owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(at), MenuItemData{});
  UINT position = static_cast<UINT>(at);
  // The new item is in `owner`; fill it through the same rules as SetMenuItemInfo.
  HMENU ownerHandle = nullptr;
  // SetMenuItemInfoA takes a handle while Locate gave a pointer, so the map is searched backwards.
  for (auto& [h, data] : Menus()) {
    if (data.get() == owner) ownerHandle = h;
  }
  // Goes by position because the new item still has id 0 and could not be found by its command.
  return SetMenuItemInfoA(ownerHandle, position, TRUE, info);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  if (!FindMenu(menu) || !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  // The handler of the message may have destroyed the menu.
  if (!FindMenu(menu)) return FALSE;
  UINT chosen = 0;
  lumen::ui::ModalRequest request;
  request.kind = lumen::ui::ModalKind::kPopupMenu;
  request.window = owner;
  request.menu = menu;
  request.point = {x, y};
  request.type = flags;
  // The hook is asked after WM_INITMENUPOPUP, so the model is already up to date when it answers
  // in place of a user.
  lumen::ui::ModalAnswer answer = lumen::ui::AskModalHook(request);
  if (answer.answered) {
    chosen = static_cast<UINT>(answer.result);
  } else {
    QMenu popup;
    // Capturing `chosen` by reference works because exec blocks until the popup closes. It stays 0
    // if the user dismisses the popup.
    Fill(&popup, menu, owner, [&chosen](UINT id) { chosen = id; });
    popup.exec(QPoint(x, y));
  }
  // Only a command that the user could have picked counts.
  if (!FindMenu(menu) || !Choosable(menu, chosen)) chosen = 0;
  // With this flag the command is the return value and no WM_COMMAND is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return chosen ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

HMENU GetMenu(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = Find(hwnd);
  // A null menu is valid and removes the bar. The previous menu is not destroyed, so it remains
  // the caller's to free.
  if (!w || (menu && !FindMenu(menu))) return FALSE;
  w->menu = menu;
  RebuildMenuBar(w);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // Changes to the model's top level show in the bar only after this call, whereas popups refill
  // themselves when they open.
  if (w->menuBar) RebuildBar(w);
  return TRUE;
}

// No window has a system menu here, so callers must be ready for null.
HMENU GetSystemMenu(HWND, BOOL) { return nullptr; }
