#include "control/markup/markup_context.h"

#include <cstring>
#include <new>

#include "control/core/text_limits.h"

namespace lumen::control {

LOGFONT DefaultMarkupFont() {
  LOGFONT font{};
  font.lfHeight = -16;
  font.lfWeight = 400;
  font.lfCharSet = 1;
  font.lfOutPrecision = 3;
  font.lfClipPrecision = 2;
  font.lfQuality = 1;
  font.lfPitchAndFamily = 0x22;
  std::memcpy(font.lfFaceName, "Arial", 6);
  return font;
}

CMarkupEntity::CMarkupEntity(CMarkupContext* context, int32_t handle)
    : Context(context), Handle(handle), Font(DefaultMarkupFont()) {}

CMarkupUserSet::CMarkupUserSet(CMarkupContext* context, CMarkupManager* document, std::string_view name)
    : Context(context), Document(document), Name(name) {
  CutUtf8(&Name, kNameBytes - 1);
}

CMarkupUserSet::~CMarkupUserSet() {
  for (int i = 0; i < Count; ++i) delete Elements[i];
}

CMarkupEntity* CMarkupUserSet::AddElement(CMarkupEntity* element) {
  if (!element) return nullptr;
  if (Count >= kMaxElements) {
    delete element;
    return nullptr;
  }
  Elements[Count++] = element;
  return element;
}

CMarkupManager::CMarkupManager(CMarkupContext* context, std::string_view key) : Context(context), Key(key) {
  CutUtf8(&Key, kKeyBytes - 1);
}

CMarkupManager::~CMarkupManager() {
  for (int i = 0; i < UserCount; ++i) delete Users[i];
}

CMarkupUserSet* CMarkupManager::AddUser(std::string_view name) {
  if (UserCount >= kMaxUsers) return nullptr;
  auto* user = new (std::nothrow) CMarkupUserSet(Context, this, name);
  if (!user) return nullptr;
  Users[UserCount++] = user;
  return user;
}

CMarkupContext::~CMarkupContext() {
  for (int i = 0; i < DocumentCount; ++i) {
    delete Documents[i];
    Documents[i] = nullptr;
  }
  DocumentCount = 0;
}

}  // namespace lumen::control

namespace lumen::control {

namespace {
CMarkupEntity* FindIn(const CMarkupUserSet* set, int32_t handle) {
  if (!set) return nullptr;
  for (int i = 0; i < set->Count; ++i) {
    if (set->Elements[i] && set->Elements[i]->Handle == handle) return set->Elements[i];
  }
  return nullptr;
}
}  // namespace

CMarkupUserSet* CMarkupContext::ActiveUserSet() const {
  CMarkupManager* document = ActiveManager();
  return document ? document->GetUser(document->ActiveUser) : nullptr;
}

CMarkupEntity* CMarkupContext::FindElement(int32_t handle) const {
  CMarkupManager* document = ActiveManager();
  if (!document) return nullptr;
  CMarkupUserSet* active = ActiveUserSet();
  if (CMarkupEntity* found = FindIn(active, handle)) return found;
  for (int i = 0; i < document->UserCount; ++i) {
    if (document->Users[i] == active) continue;
    if (CMarkupEntity* found = FindIn(document->Users[i], handle)) return found;
  }
  return nullptr;
}

CMarkupEntity* CMarkupContext::FindActiveUserElement(int32_t handle) const {
  return FindIn(ActiveUserSet(), handle);
}

CMarkupEntity* CMarkupContext::SelectedElement() const {
  if (!Selecting) return nullptr;
  CMarkupUserSet* set = ActiveUserSet();
  return set ? set->GetElement(set->CurrentIndex) : nullptr;
}

}  // namespace lumen::control
