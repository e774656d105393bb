// The facade's frame: construction, attaching the component, the routing answers of the operation
// table, the element callbacks, the two measures and the making of markup documents.
#include "control/markup/markup_facade.h"

#include <cmath>
#include <new>

#include "control/core/control_events.h"
#include "control/markup/markup_facade_border.h"

namespace lumen::control {

CMarkupFacade::CMarkupFacade(HINSTANCE instance, CLumenCtrl* owner)
    : Context(this, instance), Owner(owner), Instance(instance) {}

CMarkupFacade::~CMarkupFacade() = default;

int CMarkupFacade::AttachComponent(IKvLocalEngine* component) {
  Component = component;
  Attached = 1;
  return 1;
}

std::optional<HRESULT> CMarkupFacade::AnswerWhenAttached(MarkupOperation operation) const {
  if (!Attached) return std::nullopt;
  switch (RoutingOf(operation)) {
    case MarkupRouting::kOkWhenAttached:
    case MarkupRouting::kLocalOnly:
      return S_OK;
    case MarkupRouting::kFailWhenAttached:
      return E_FAIL;
    default:
      return std::nullopt;
  }
}

// --- 1 to 7 ---

void CMarkupFacade::ReservedA(int32_t, int32_t) {}

int32_t CMarkupFacade::OnElementChanged(int32_t handle) {
  if (Context.HoverTesting || !Notifications) return 0;
  return Notifications->NotifyChangeElement(handle);
}

void CMarkupFacade::OnElementDeleted(int32_t handle) {
  if (!Context.HoverTesting && Notifications) Notifications->NotifyDeleteElement(handle);
}

void CMarkupFacade::OnElementAdded(int32_t handle) {
  if (!Context.HoverTesting && Notifications) Notifications->NotifyNewElement(handle);
}

int32_t CMarkupFacade::OnElementPicked(int32_t handle) {
  // A hover test only describes what lies under the pointer; reporting it as picked would tell the
  // host that another user's element was chosen.
  if (Context.HoverTesting || !Notifications) return 0;
  return Notifications->NotifyPickElement(handle);
}

double CMarkupFacade::PolylineLength(int32_t count, const MarkupPoint* points, int32_t closed) {
  if (!points || count < 2) return 0.0;
  return geometry::PathLength(points, static_cast<size_t>(count), closed != 0);
}

double CMarkupFacade::PolygonArea(int32_t count, const MarkupPoint* points) {
  // The exact enclosed area. Older engines added 0.5 to every area (the unit square measured 1.5);
  // nothing stores the measured area, so no file depends on that.
  if (!points || count < 3) return 0.0;
  return std::fabs(geometry::PolygonArea(points, static_cast<size_t>(count)));
}

HRESULT CMarkupFacade::ReservedB(int32_t) { return S_OK; }

// --- Making markup documents ---

HRESULT CMarkupFacade::AddDocument(std::string_view key, std::string_view markup_file, std::string_view file_list) {
  Context.LastError = kMarkupNoError;
  if (Context.DocumentCount >= CMarkupContext::kMaxDocuments) {
    Context.LastError = kMarkupTooManyDocuments;
    return E_FAIL;
  }
  auto* document = new (std::nothrow) CMarkupManager(&Context, key);
  if (!document) {
    Context.LastError = kMarkupOutOfMemory;
    return E_FAIL;
  }
  StoreText(&document->MarkupFileName, markup_file, CMarkupManager::kKeyBytes);
  document->MarkupFileList.assign(file_list);
  Context.Documents[Context.DocumentCount] = document;
  MakeActive(Context.DocumentCount, false);
  ++Context.DocumentCount;
  return S_OK;
}

void CMarkupFacade::MakeActive(int index, bool full) {
  if (full) {
    if (index != Context.ActiveDocument) Context.Selecting = 0;
    CMarkupManager* document = Context.Documents[index];
    if (document && document->Background && Context.BackgroundDC)
      SelectObject(Context.BackgroundDC, document->Background);
  }
  Context.ActiveDocument = static_cast<int16_t>(index);
}

}  // namespace lumen::control
