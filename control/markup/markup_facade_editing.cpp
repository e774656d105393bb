// The facade's editing commands on the active user's selection: copy, paste, bring to the front or
// send back, delete, apply to all, and the point edit mode.
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "control/markup/markup_manager.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

HRESULT CMarkupFacade::CopySelection() {
  if (IKvLocalEngine* c = Forward(kOpCopySelection)) return c->CopySelection();
  if (CMarkupManager* document = Context.ActiveManager()) document->DuplicateSelected();
  return S_OK;
}

HRESULT CMarkupFacade::PasteFromClipboard() {
  if (IKvLocalEngine* c = Forward(kOpPasteFromClipboard)) return c->PasteFromClipboard();
  if (CMarkupManager* document = Context.ActiveManager()) document->PasteFromClipboard();
  return S_OK;
}

HRESULT CMarkupFacade::PushSelected(int32_t to_front) {
  if (IKvLocalEngine* c = Forward(kOpPushSelected)) return c->PushSelected(to_front);
  if (CMarkupManager* document = Context.ActiveManager()) document->PushSelected(to_front);
  return S_OK;
}

HRESULT CMarkupFacade::DeleteSelected() {
  if (IKvLocalEngine* c = Forward(kOpDeleteSelected)) return c->DeleteSelected();
  if (CMarkupManager* document = Context.ActiveManager()) document->DeleteSelected();
  return S_OK;
}

HRESULT CMarkupFacade::ApplyToAll(int16_t mode) {
  if (IKvLocalEngine* c = Forward(kOpApplyToAll)) return c->ApplyToAll(mode);
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return S_OK;
  using Apply = void (CMarkupManager::*)();
  static constexpr Apply kByMode[] = {&CMarkupManager::ApplyUserName, &CMarkupManager::ApplyColor,
                                      &CMarkupManager::ApplyLayer,    &CMarkupManager::ApplyWidth,
                                      &CMarkupManager::ApplyTextFont, &CMarkupManager::ApplyOtherFont};
  if (mode >= 1 && mode <= 6) (document->*kByMode[mode - 1])();
  return S_OK;
}

HRESULT CMarkupFacade::IsPointEditMode(int32_t* on) {
  if (!on) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpIsPointEditMode)) return c->IsPointEditMode(on);
  *on = 0;
  if (!Context.ActiveManager()) return E_FAIL;
  CMarkupUserSet* set = Context.ActiveUserSet();
  *on = set ? ZeroOrOne(set->PointMode) : 0;
  return S_OK;
}

HRESULT CMarkupFacade::SetPointEditMode(int32_t on) {
  if (IKvLocalEngine* c = Forward(kOpSetPointEditMode)) return c->SetPointEditMode(on);
  if (!Context.ActiveManager()) return E_FAIL;
  // Point editing needs an element being edited.
  if (CMarkupUserSet* set = Context.ActiveUserSet()) set->PointMode = on && Context.Selecting ? 1 : 0;
  return S_OK;
}

}  // namespace lumen::control
