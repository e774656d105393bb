// The root of the class library: CObject with run-time class records (dynamic creation by class),
// CCmdTarget with message maps of commands, update handlers, notifications and messages, and CCmdUI,
// through which update handlers enable, check and relabel menu items, buttons and panes.
//
//   class CMyView : public CView {
//     DECLARE_DYNCREATE(CMyView)
//     DECLARE_MESSAGE_MAP()
//     void OnZoomIn();
//     void OnUpdateZoomIn(CCmdUI* ui);
//   };
//   IMPLEMENT_DYNCREATE(CMyView, CView)
//   BEGIN_MESSAGE_MAP(CMyView, CView)
//     ON_COMMAND(32774, &CMyView::OnZoomIn)
//     ON_UPDATE_COMMAND_UI(32774, &CMyView::OnUpdateZoomIn)
//   END_MESSAGE_MAP()
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/winuser.h"

class CObject;
class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// The run-time record of a class: its name, its base and, for dynamically creatable classes, a maker.
struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class; null for a class that cannot be made dynamically.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  // A class registered with IMPLEMENT_DYNAMIC or IMPLEMENT_DYNCREATE, by name; null when unknown.
  static const CRuntimeClass* FromName(const char* name);
};

namespace lumen::ui {
// Makes a class findable by name; used by the IMPLEMENT_ macros.
struct RuntimeClassRegistration {
  explicit RuntimeClassRegistration(const CRuntimeClass* c);
};
}  // namespace lumen::ui

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* c) const;
  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
#define DECLARE_DYNAMIC(class_name)                 \
 public:                                            \
  static const CRuntimeClass class##class_name;     \
  const CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_name, maker)                                             \
  const CRuntimeClass class_name::class##class_name{#class_name, static_cast<int>(sizeof(class_name)), maker, \
                                                    RUNTIME_CLASS(base_name)};                           \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }     \
  static const ::lumen::ui::RuntimeClassRegistration lumen_runtime_class_##class_name(RUNTIME_CLASS(class_name));
#define IMPLEMENT_DYNAMIC(class_name, base_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_name, nullptr)
#define IMPLEMENT_DYNCREATE(class_name, base_name)                  \
  CObject* class_name::CreateObject() { return new class_name; }    \
  IMPLEMENT_RUNTIMECLASS_(class_name, base_name, &class_name::CreateObject)

// Command codes of OnCmdMsg.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// What OnCmdMsg receives as pExtra for a WM_NOTIFY.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

namespace lumen::ui {

// One handler of a message map. `call` runs it and answers whether the message counts as handled.
struct MessageMapEntry {
  enum Kind { kCommand, kUpdate, kNotify, kMessage, kReflectCommand, kReflectNotify };
  Kind kind;
  UINT message;  // the window message of kMessage entries
  UINT code;     // command: the notification code (CN_COMMAND for menus); notify: the NM_/LVN_ code
  UINT first;
  UINT last;
  std::function<BOOL(CCmdTarget* target, UINT id, void* extra, WPARAM wParam, LPARAM lParam, LRESULT* result)> call;
};

class MessageMap {
 public:
  MessageMap(const MessageMap* base, std::initializer_list<MessageMapEntry> entries)
      : base_(base), entries_(entries) {}
  const MessageMap* base() const { return base_; }
  const std::vector<MessageMapEntry>& entries() const { return entries_; }

 private:
  const MessageMap* base_;
  std::vector<MessageMapEntry> entries_;
};

template <class T, class C>
MessageMapEntry MapCommand(UINT code, UINT first, UINT last, void (C::*fn)()) {
  return {MessageMapEntry::kCommand, WM_COMMAND, code, first, last,
          [fn](CCmdTarget* t, UINT, void*, WPARAM, LPARAM, LRESULT*) -> BOOL {
            (static_cast<T*>(t)->*fn)();
            return TRUE;
          }};
}
template <class T, class C>
MessageMapEntry MapCommand(UINT code, UINT first, UINT last, void (C::*fn)(UINT)) {
  return {MessageMapEntry::kCommand, WM_COMMAND, code, first, last,
          [fn](CCmdTarget* t, UINT id, void*, WPARAM, LPARAM, LRESULT*) -> BOOL {
            (static_cast<T*>(t)->*fn)(id);
            return TRUE;
          }};
}
// ON_COMMAND_EX: the handler answers whether it handled the command; FALSE routes it further.
template <class T, class C>
MessageMapEntry MapCommand(UINT code, UINT first, UINT last, BOOL (C::*fn)(UINT)) {
  return {MessageMapEntry::kCommand, WM_COMMAND, code, first, last,
          [fn](CCmdTarget* t, UINT id, void*, WPARAM, LPARAM, LRESULT*) -> BOOL { return (static_cast<T*>(t)->*fn)(id); }};
}
template <class T, class C>
MessageMapEntry MapUpdate(UINT first, UINT last, void (C::*fn)(CCmdUI*)) {
  return {MessageMapEntry::kUpdate, WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), first, last,
          [fn](CCmdTarget* t, UINT, void* extra, WPARAM, LPARAM, LRESULT*) -> BOOL {
            (static_cast<T*>(t)->*fn)(static_cast<CCmdUI*>(extra));
            return TRUE;
          }};
}
template <class T, class C>
MessageMapEntry MapNotify(UINT code, UINT first, UINT last, void (C::*fn)(NMHDR*, LRESULT*)) {
  return {MessageMapEntry::kNotify, WM_NOTIFY, code, first, last,
          [fn](CCmdTarget* t, UINT, void* extra, WPARAM, LPARAM, LRESULT*) -> BOOL {
            auto* n = static_cast<AFX_NOTIFY*>(extra);
            (static_cast<T*>(t)->*fn)(n->pNMHDR, n->pResult);
            return TRUE;
          }};
}
template <class T, class C>
MessageMapEntry MapNotify(UINT code, UINT first, UINT last, void (C::*fn)(UINT, NMHDR*, LRESULT*)) {
  return {MessageMapEntry::kNotify, WM_NOTIFY, code, first, last,
          [fn](CCmdTarget* t, UINT id, void* extra, WPARAM, LPARAM, LRESULT*) -> BOOL {
            auto* n = static_cast<AFX_NOTIFY*>(extra);
            (static_cast<T*>(t)->*fn)(id, n->pNMHDR, n->pResult);
            return TRUE;
          }};
}
template <class T, class C>
MessageMapEntry MapMessage(UINT message, LRESULT (C::*fn)(WPARAM, LPARAM)) {
  return {MessageMapEntry::kMessage, message, 0, 0, 0,
          [fn](CCmdTarget* t, UINT, void*, WPARAM wp, LPARAM lp, LRESULT* result) -> BOOL {
            *result = (static_cast<T*>(t)->*fn)(wp, lp);
            return TRUE;
          }};
}
template <class T, class C>
MessageMapEntry MapReflectNotify(UINT code, void (C::*fn)(NMHDR*, LRESULT*)) {
  MessageMapEntry e = MapNotify<T>(code, 0, 0xFFFFFFFFu, fn);
  e.kind = MessageMapEntry::kReflectNotify;
  return e;
}
template <class T, class C>
MessageMapEntry MapReflectCommand(UINT code, void (C::*fn)()) {
  MessageMapEntry e = MapCommand<T>(code, 0, 0xFFFFFFFFu, fn);
  e.kind = MessageMapEntry::kReflectCommand;
  return e;
}

}  // namespace lumen::ui

#define DECLARE_MESSAGE_MAP()                                      \
 protected:                                                        \
  static const ::lumen::ui::MessageMap* GetThisMessageMap();       \
  const ::lumen::ui::MessageMap* GetMessageMap() const override;   \
                                                                   \
 protected:

#define BEGIN_MESSAGE_MAP(the_class, base_class)                                                   \
  const ::lumen::ui::MessageMap* the_class::GetMessageMap() const { return GetThisMessageMap(); }  \
  const ::lumen::ui::MessageMap* the_class::GetThisMessageMap() {                                  \
    using ThisClass [[maybe_unused]] = the_class;                                                  \
    static const ::lumen::ui::MessageMap map(base_class::GetThisMessageMap(), {
#define END_MESSAGE_MAP() \
  });                     \
  return &map;            \
  }

#define ON_COMMAND(id, fn) ::lumen::ui::MapCommand<ThisClass>(CN_COMMAND, id, id, fn),
#define ON_COMMAND_EX(id, fn) ::lumen::ui::MapCommand<ThisClass>(CN_COMMAND, id, id, fn),
#define ON_COMMAND_RANGE(first, last, fn) ::lumen::ui::MapCommand<ThisClass>(CN_COMMAND, first, last, fn),
#define ON_UPDATE_COMMAND_UI(id, fn) ::lumen::ui::MapUpdate<ThisClass>(id, id, fn),
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn) ::lumen::ui::MapUpdate<ThisClass>(first, last, fn),
#define ON_CONTROL(code, id, fn) ::lumen::ui::MapCommand<ThisClass>(code, id, id, fn),
#define ON_CONTROL_RANGE(code, first, last, fn) ::lumen::ui::MapCommand<ThisClass>(code, first, last, fn),
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_NOTIFY(code, id, fn) ::lumen::ui::MapNotify<ThisClass>(code, id, id, fn),
#define ON_NOTIFY_RANGE(code, first, last, fn) ::lumen::ui::MapNotify<ThisClass>(code, first, last, fn),
#define ON_NOTIFY_REFLECT(code, fn) ::lumen::ui::MapReflectNotify<ThisClass>(code, fn),
#define ON_CONTROL_REFLECT(code, fn) ::lumen::ui::MapReflectCommand<ThisClass>(code, fn),
#define ON_MESSAGE(message, fn) ::lumen::ui::MapMessage<ThisClass>(message, fn),
#define ON_REGISTERED_MESSAGE(message_var, fn) ::lumen::ui::MapMessage<ThisClass>(message_var, fn),

// An object that commands are routed to. OnCmdMsg looks the command up in the message maps of the
// object's class and its bases; routing classes (views, documents, frames) pass unhandled commands on.
class CCmdTarget : public CObject {
 public:
  // nCode: CN_COMMAND or a control notification code; CN_UPDATE_COMMAND_UI with pExtra the CCmdUI;
  // MAKELONG(code, WM_NOTIFY) with pExtra an AFX_NOTIFY. With pHandlerInfo nothing runs: it answers
  // whether there is a handler and names its object.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  static const CRuntimeClass classCCmdTarget;
  const CRuntimeClass* GetRuntimeClass() const override;

 protected:
  static const lumen::ui::MessageMap* GetThisMessageMap();
  virtual const lumen::ui::MessageMap* GetMessageMap() const;
  // The first kMessage entry for a window message, with its object; false when there is none.
  BOOL DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Reflected notifications in this object's map.
  BOOL DispatchReflected(UINT message, UINT code, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

// The state of one user-interface item (a menu item, a toolbar button, a status pane, a dialog
// control) while its update handler runs.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 off, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  // Lets the next object in the route handle the update as well.
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks `target` for an update; with bDisableIfNoHndler an item without a handler is disabled.
  BOOL DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler);
};
