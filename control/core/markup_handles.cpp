#include "control/core/markup_handles.h"

#include <limits>

#include "control/markup/markup_manager.h"
#include "control/markup/markup_user_set.h"

namespace lumen::control {

int32_t NextMarkupHandle(CMarkupContext* context) {
  CMarkupManager* document = context ? context->ActiveManager() : nullptr;
  if (!document) return 0;
  int32_t handle = document->NextHandle;
  if (handle < std::numeric_limits<int32_t>::max()) document->NextHandle = handle + 1;
  return handle;
}

void ReserveMarkupHandle(CMarkupContext* context, int32_t handle) {
  CMarkupManager* document = context ? context->ActiveManager() : nullptr;
  if (!document || document->NextHandle > handle) return;
  document->NextHandle = handle < std::numeric_limits<int32_t>::max() ? handle + 1 : handle;
}

bool IsMarkupHandleFree(const CMarkupContext* context, int32_t handle) {
  const CMarkupManager* document = context ? context->ActiveManager() : nullptr;
  if (!document) return true;
  for (int u = 0; u < document->UserCount; ++u) {
    const CMarkupUserSet* user = document->Users[u];
    if (!user) continue;
    for (int e = 0; e < user->Count; ++e) {
      if (user->Elements[e] && user->Elements[e]->Handle == handle) return false;
    }
  }
  return true;
}

}  // namespace lumen::control
