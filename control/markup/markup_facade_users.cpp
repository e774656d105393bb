// The facade's users and layers: the users of the active markup document, their visibility and
// deletion, layer visibility, and the consolidation user that gathers other users' elements.
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_manager.h"
#include "interfaces/local_engine.h"
#include "kernel/locale_info.h"

namespace lumen::control {

namespace {

// A zero year counts as no time and gives empty text. A half that fails to format becomes empty,
// but the separator stays, so a failed clock still gives the date followed by " - ".
std::string UserDateText(const SYSTEMTIME& time) {
  if (time.wYear == 0) return {};
  char date[64] = {};
  char clock[32] = {};
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof(date)) <= 0) date[0] = '\0';
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, sizeof(clock)) <= 0) clock[0] = '\0';
  return std::string(date) + " - " + clock;
}

}  // namespace

HRESULT CMarkupFacade::GetUserCount(int16_t* count) {
  if (!count) return E_POINTER;
  // An engine returned by Forward answers the call alone; the local Context is consulted only when
  // Forward gives null. The other methods here branch the same way.
  if (IKvLocalEngine* c = Forward(kOpGetUserCount)) return c->GetUserCount(count);
  CMarkupManager* document = Context.ActiveManager();
  *count = document ? document->UserCount : 0;
  return S_OK;
}

// An index without a user set returns S_OK and leaves *info as it was, so the caller must fill it
// with defaults first. A failed engine call becomes E_FAIL, whatever its own code, and also leaves
// *info alone.
HRESULT CMarkupFacade::GetUserInfo(int16_t user, MarkupUserInfo* info) {
  if (!info) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetUserInfo)) {
    Bstr name, date, file;
    if (FAILED(c->GetUserInfo(user, name.put(), date.put(), file.put()))) return E_FAIL;
    TakeText(name, &info->Name, kUserNameBytes);
    TakeText(date, &info->Date, kPathBytes);
    TakeText(file, &info->File, kPathBytes);
    return S_OK;
  }
  CMarkupUserSet* set = Context.UserAt(user);
  if (!set) return S_OK;
  info->Name = set->Name;
  PutText(&info->File, set->FileName, kPathBytes);
  info->Date = UserDateText(set->Time);
  return S_OK;
}

HRESULT CMarkupFacade::GetUserVisible(int16_t user, int32_t* visible) {
  if (!visible) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetUserVisible))
    return ReadComponent(&IKvLocalEngine::GetUserVisible, c, user, visible, true);
  CMarkupUserSet* set = Context.UserAt(user);
  *visible = set ? set->Visible : 0;
  return S_OK;
}

HRESULT CMarkupFacade::SetUserVisible(int16_t user, int32_t visible) {
  if (IKvLocalEngine* c = Forward(kOpSetUserVisible)) return c->SetUserVisible(user, visible);
  if (CMarkupUserSet* set = Context.UserAt(user)) set->Visible = visible;
  return S_OK;
}

// Marking removes nothing by itself: the set stays in the document until PurgeDeletedUsers runs.
HRESULT CMarkupFacade::SetUserDeleted(int16_t user, int32_t mark) {
  if (IKvLocalEngine* c = Forward(kOpSetUserDeleted)) return c->SetUserDeleted(user, mark);
  if (CMarkupUserSet* set = Context.UserAt(user)) set->DeleteMark = mark;
  return S_OK;
}

HRESULT CMarkupFacade::PurgeDeletedUsers() {
  if (IKvLocalEngine* c = Forward(kOpPurgeDeletedUsers)) return c->PurgeDeletedUsers();
  // The purge returns no result and reports only through LastError, so an error left from an
  // earlier call would turn this one into E_FAIL.
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return S_OK;
  // The active set is examined before the purge, as a marked set may no longer exist afterwards.
  // Selecting and creating end with it.
  CMarkupUserSet* active = document->ActiveSet();
  if (active && active->DeleteMark) Context.Selecting = Context.Creating = 0;
  // The qualified name is needed: inside the class, the plain name finds this method and hides the
  // namespace function.
  lumen::control::PurgeDeletedUsers(*document);
  return Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SetLayerVisible(int16_t layer, int32_t visible) {
  if (IKvLocalEngine* c = Forward(kOpSetLayerVisible)) return c->SetLayerVisible(layer, visible);
  // The range test guards the array index; a layer outside it is ignored and still gives S_OK.
  if (layer >= 0 && layer < CMarkupContext::kLayerCount) Context.LayerVisible[layer] = visible;
  return S_OK;
}

HRESULT CMarkupFacade::GetLayerVisible(int16_t layer, int32_t* visible) {
  if (!visible) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetLayerVisible))
    return ReadComponent(&IKvLocalEngine::GetLayerVisible, c, layer, visible, true);
  *visible = layer >= 0 && layer < CMarkupContext::kLayerCount ? Context.LayerVisible[layer] : 0;
  return S_OK;
}

HRESULT CMarkupFacade::CreateConsolidationUser(std::string_view name) {
  if (IKvLocalEngine* c = Forward(kOpCreateConsolidationUser))
    return c->CreateConsolidationUser(Bstr(name).get());
  if (CMarkupManager* document = Context.ActiveManager()) document->CreateConsolidationUser(name);
  return S_OK;
}

// An attached engine's answer is returned as it stands, and the four coordinates are not handed on
// to it.
HRESULT CMarkupFacade::AddConsolidationElement(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (auto answer = AnswerWhenAttached(kOpAddConsolidationElement)) return *answer;
  if (CMarkupManager* document = Context.ActiveManager()) document->AddConsolidationElement(x1, y1, x2, y2);
  return S_OK;
}

}  // namespace lumen::control
