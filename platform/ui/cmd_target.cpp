// Run-time classes, command routing through the message maps, and CCmdUI.
#include "ui/cmd_target.h"

#include <cstring>
#include <map>
#include <mutex>

#include "ui/wnd.h"

namespace {

// Allocated on first use and not freed, so registrations made by static initialisers in other
// source files can reach the map in whatever order they run. Both the registration and the lookup
// hold ClassNamesMutex.
std::map<std::string, const CRuntimeClass*>& ClassNames() {
  static auto* names = new std::map<std::string, const CRuntimeClass*>;
  return *names;
}

std::mutex& ClassNamesMutex() {
  static auto* m = new std::mutex;
  return *m;
}

}  // namespace

namespace lumen::ui {
RuntimeClassRegistration::RuntimeClassRegistration(const CRuntimeClass* c) {
  std::lock_guard lock(ClassNamesMutex());
  // emplace keeps the first record under a name, so a second class of the same name cannot be
  // found through FromName.
  ClassNames().emplace(c->m_lpszClassName, c);
}
}  // namespace lumen::ui

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Compares record addresses, not names, and starts with the class itself, so a class counts as
// derived from itself. A null base gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
    if (c == base) return TRUE;
  }
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (!name) return nullptr;
  std::lock_guard lock(ClassNamesMutex());
  auto it = ClassNames().find(name);
  return it == ClassNames().end() ? nullptr : it->second;
}

const CRuntimeClass CObject::classCObject{"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
BOOL CObject::IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }

const CRuntimeClass CCmdTarget::classCCmdTarget{"CCmdTarget", static_cast<int>(sizeof(CCmdTarget)), nullptr,
                                                &CObject::classCObject};
const CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return &classCCmdTarget; }

// Ends the chain of maps: with no base and no entries, the loops over base() stop here.
const lumen::ui::MessageMap* CCmdTarget::GetThisMessageMap() {
  static const lumen::ui::MessageMap map(nullptr, {});
  return &map;
}

const lumen::ui::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches from the most derived map down to the base maps, in declared order inside each, and the
// first fitting entry settles the answer. A handler that returns FALSE also ends the search in
// this object; a base class's entry for the same command is not tried.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  using Entry = lumen::ui::MessageMapEntry;
  const bool update = nCode == CN_UPDATE_COMMAND_UI;
  // A notification carries its code in the low word alone, which cuts off the upper half of the
  // negative NM_ codes. NM_CLICK is 0xFFFFFFFE in the entry but arrives as 0x004EFFFE, so the low
  // words (0xFFFE) are compared.
  const bool notify = !update && HIWORD(static_cast<UINT>(nCode)) == WM_NOTIFY;
  for (const lumen::ui::MessageMap* map = GetMessageMap(); map; map = map->base()) {
    for (const Entry& e : map->entries()) {
      if (nID < e.first || nID > e.last) continue;
      if (update) {
        if (e.kind != Entry::kUpdate) continue;
      } else if (notify) {
        if (e.kind != Entry::kNotify || LOWORD(e.code) != LOWORD(static_cast<UINT>(nCode))) continue;
      } else if (e.kind != Entry::kCommand || e.code != static_cast<UINT>(nCode)) {
        continue;
      }
      if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
      }
      if (update) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        // Cleared first, since one CCmdUI can pass through several targets. If the handler calls
        // ContinueRouting the answer is FALSE, and the caller sees the update as unhandled.
        ui->m_bContinueRouting = FALSE;
        e.call(this, nID, pExtra, 0, 0, nullptr);
        return !ui->m_bContinueRouting;
      }
      return e.call(this, nID, pExtra, 0, 0, nullptr);
    }
  }
  return FALSE;
}

BOOL CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  using Entry = lumen::ui::MessageMapEntry;
  for (const lumen::ui::MessageMap* map = GetMessageMap(); map; map = map->base()) {
    for (const Entry& e : map->entries()) {
      if (e.kind == Entry::kMessage && e.message == message) return e.call(this, 0, nullptr, wParam, lParam, result);
    }
  }
  return FALSE;
}

BOOL CCmdTarget::DispatchReflected(UINT message, UINT code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  using Entry = lumen::ui::MessageMapEntry;
  for (const lumen::ui::MessageMap* map = GetMessageMap(); map; map = map->base()) {
    for (const Entry& e : map->entries()) {
      if (message == WM_NOTIFY && e.kind == Entry::kReflectNotify && e.code == code) {
        AFX_NOTIFY n{result, reinterpret_cast<NMHDR*>(lParam)};
        return e.call(this, 0, &n, wParam, lParam, result);
      }
      if (message == WM_COMMAND && e.kind == Entry::kReflectCommand && e.code == code) {
        return e.call(this, 0, nullptr, wParam, lParam, result);
      }
    }
  }
  return FALSE;
}

// --- CCmdUI ---

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    if (m_pSubMenu) return;  // popups are not switched through their first item
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    // Focus leaves a control before it is disabled.
    if (!on && ::GetFocus() == m_pOther->m_hWnd) {
      if (CWnd* parent = m_pOther->GetParent()) {
        HWND next = ::GetNextDlgTabItem(parent->m_hWnd, m_pOther->m_hWnd, FALSE);
        // GetNextDlgTabItem can return the control itself when there is no other tab stop; the
        // focus then stays.
        if (next && next != m_pOther->m_hWnd) ::SetFocus(next);
      }
    }
    m_pOther->EnableWindow(on);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    char cls[32] = {};
    ::GetClassNameA(m_pOther->m_hWnd, cls, sizeof(cls));
    // Other window classes ignore the check. If GetClassNameA fails, the zeroed buffer does not
    // match either.
    if (std::strcmp(cls, "Button") == 0) m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
  }
}

void CCmdUI::SetRadio(BOOL on) {
  SetCheck(on ? 1 : 0);
  if (m_pMenu && !m_pSubMenu) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    // The type is read first so that adding the radio flag keeps its other bits. The flag only
    // turns the tick into a bullet; SetCheck has already decided whether it shows.
    if (m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE)) {
      info.fType |= MFT_RADIOCHECK;
      m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
    }
  }
}

void CCmdUI::SetText(LPCSTR text) {
  if (!text) text = "";
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // ModifyMenu replaces the item's flags along with its text, so the grey and check state is
    // read first and handed back.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  } else if (m_pOther) {
    if (m_pOther->GetWindowText() != text) m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target || m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // A handler that sets only the text or the check leaves m_bEnableChanged FALSE. The item then
  // follows its command: enabled if the target has a CN_COMMAND handler, disabled if not. Passing
  // info makes this a query, so the command does not run.
  if (disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr};
    BOOL hasHandler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(hasHandler);
  }
  return handled;
}
