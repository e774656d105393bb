// The facade's mouse and key input: each event goes to the markup document it is for, at a view
// point or at a drawing point.
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "control/markup/markup_manager.h"
#include "interfaces/local_engine.h"
#include "ui/winuser.h"

namespace lumen::control {

HRESULT CMarkupFacade::RouteMouse(std::string_view key, HDC dc, const MarkupMouseEvent& event, int point_is_drawing,
                                  MarkupMouseResult* result) {
  if (Context.MarkupOff) {
    result->Redraw = 0;
    result->Action = 0;
    return S_OK;
  }
  Context.RedrawFlag = Context.HoverFlag = 0;
  Context.ActionCode = 0;
  constexpr int32_t kUndoKey = 90;  // Z
  // Only Ctrl+Z undoes: a plain Z key is no undo request.
  const bool undoKey = event.Key == kUndoKey && GetKeyState(VK_CONTROL) < 0;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    CMarkupManager* document = Context.Documents[i];
    if (document->Key != key) continue;
    MakeActive(i, true);
    if (undoKey && document->UndoAvailable) {
      document->Undo();
      document->UndoAvailable = 0;
    }
    document->OnMouse(dc, event.Key, event.Event, event.Flags, point_is_drawing, {double(event.X), double(event.Y), double(event.Z)});
  }
  result->Redraw = Context.RedrawFlag;
  result->Hover = Context.HoverFlag;
  result->Action = Context.ActionCode;
  return S_OK;
}

HRESULT CMarkupFacade::OnMouse(std::string_view key, HDC dc, const MarkupMouseEvent& event, MarkupMouseResult* result) {
  if (!result) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpOnMouse)) {
    *result = {};
    LONG redraw = 0, hover = 0;
    SHORT action = 0;
    const HRESULT hr = c->OnMouse(Bstr(key).get(), dc, event.Key, event.Event, event.Flags, event.X, event.Y,
                                  event.Z, &redraw, &hover, &action);
    *result = {redraw, hover, action};
    return hr;
  }
  return RouteMouse(key, dc, event, 0, result);
}

HRESULT CMarkupFacade::OnMouseAtDrawingPoint(std::string_view key, HDC dc, const MarkupMouseEvent& event,
                                             MarkupMouseResult* result) {
  if (!result) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpOnMouseAtDrawingPoint)) {
    *result = {};
    LONG redraw = 0, hover = 0;
    SHORT action = 0;
    c->OnMouseAtDrawingPoint(Bstr(key).get(), dc, event.Key, event.Event, event.Flags, event.X, event.Y, event.Z,
                             &redraw, &hover, &action);
    *result = {redraw, hover, action};
    return S_OK;
  }
  return RouteMouse(key, dc, event, 1, result);
}

}  // namespace lumen::control
