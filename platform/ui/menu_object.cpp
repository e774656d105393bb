// CMenu: the class library's wrapper of a menu handle.
#include <memory>
#include <unordered_map>

#include "ui/app.h"
#include "ui/wnd.h"

// Holds the wrappers handed out by FromHandle, one for each handle. Because the map is never
// deleted, their destructors do not run at exit and destroy menus they merely wrap.
struct MenuWrappers {
  static std::unordered_map<HMENU, std::unique_ptr<CMenu>>& Map() {
    static auto* map = new std::unordered_map<HMENU, std::unique_ptr<CMenu>>;
    return *map;
  }
};

CMenu::~CMenu() {
  // A CMenu owns its handle; call Detach first if the menu has to outlive the object.
  if (m_hMenu) ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu || !::IsMenu(menu)) return nullptr;
  auto& map = MenuWrappers::Map();
  // Wrappers of destroyed menus are swept out only once the map has grown past 64, so a pointer
  // from an earlier call can become invalid here.
  if (map.size() > 64) {
    for (auto it = map.begin(); it != map.end();) {
      if (!::IsMenu(it->first)) {
        // Cleared so that the wrapper's destructor does not call DestroyMenu.
        it->second->m_hMenu = nullptr;
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  }
  auto it = map.find(menu);
  if (it != map.end()) return it->second.get();
  auto w = std::make_unique<CMenu>();
  w->m_hMenu = menu;
  CMenu* raw = w.get();
  map.emplace(menu, std::move(w));
  return raw;
}

BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU m = m_hMenu;
  m_hMenu = nullptr;
  return m;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(id))); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  BOOL ok = ::DestroyMenu(m_hMenu);
  // Cleared whatever the result, so the destructor does not try again.
  m_hMenu = nullptr;
  return ok;
}

CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

int CMenu::GetMenuString(UINT id, std::string& text, UINT flags) const {
  // The first call only measures. For "Open" it gives 4, so the second gets 5 characters, with
  // room for the terminator that resize then cuts off.
  int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
  text.assign(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetMenuStringA(m_hMenu, id, text.data(), n + 1, flags);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return got;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
