#include "control/markup/markup_context.h"

#include <new>

#include "control/core/text_limits.h"

namespace lumen::control {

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
