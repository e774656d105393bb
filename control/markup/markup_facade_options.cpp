// The facade's options: how texts export and draw, the edit clip, the last error and hover text,
// zoom limits, the background picture, measures, the markup folder, file kind and extension, the
// user's name, unit names, the single colour, revision clouds and measure texts.
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

HRESULT CMarkupFacade::GetExportTextAsText(int32_t* as_text) {
  return GetForwarded(Forward(kOpGetExportTextAsText), &IKvLocalEngine::GetExportTextAsText, as_text,
                      Context.ExportTextAsText);
}

HRESULT CMarkupFacade::SetExportTextAsText(int32_t as_text) {
  return SetForwarded(Forward(kOpSetExportTextAsText), &IKvLocalEngine::SetExportTextAsText, as_text,
                      &Context.ExportTextAsText);
}

HRESULT CMarkupFacade::GetTextOutlineMode(int32_t* mode) {
  return GetForwarded(Forward(kOpGetTextOutlineMode), &IKvLocalEngine::GetTextOutlineMode, mode,
                      Context.TextOutlineMode);
}

HRESULT CMarkupFacade::SetTextOutlineMode(int32_t mode) {
  return SetForwarded(Forward(kOpSetTextOutlineMode), &IKvLocalEngine::SetTextOutlineMode, mode,
                      &Context.TextOutlineMode);
}

HRESULT CMarkupFacade::SetEditClipOff(int32_t off) {
  if (IKvLocalEngine* c = Forward(kOpSetEditClipOff)) {
    c->SetEditClipOff(off);
    return S_OK;
  }
  Context.EditClipOff = off;
  return S_OK;
}

HRESULT CMarkupFacade::GetLastError(int32_t* code) {
  return GetForwarded(Forward(kOpGetLastError), &IKvLocalEngine::GetLastError, code, Context.LastError);
}

HRESULT CMarkupFacade::GetHoverText(std::string* text) {
  if (!text) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetHoverText))
    return TakeComponentText(c, &IKvLocalEngine::GetHoverText, text, CMarkupContext::kHoverTextBytes);
  PutText(text, Context.HoverText, CMarkupContext::kHoverTextBytes);
  return S_OK;
}

HRESULT CMarkupFacade::SetZoomLimits(int32_t zoom_in_limit, int32_t zoom_out_limit) {
  if (IKvLocalEngine* c = Forward(kOpSetZoomLimits)) return c->SetZoomLimits(zoom_in_limit, zoom_out_limit);
  return S_OK;
}

HRESULT CMarkupFacade::GetBackgroundDC(HDC* dc) {
  if (!dc) return E_POINTER;
  Context.LastError = kMarkupNoError;
  if (IKvLocalEngine* c = Forward(kOpGetBackgroundDC)) {
    c->GetBackgroundDC(dc);
    return S_OK;
  }
  *dc = Context.BackgroundDC;
  return S_OK;
}

HRESULT CMarkupFacade::SetMeasureScale(double scale) {
  return SetForwarded(Forward(kOpSetMeasureScale), &IKvLocalEngine::SetMeasureScale, scale, &Context.MeasureScale);
}

HRESULT CMarkupFacade::SetMeasurePrecision(int16_t precision) {
  return SetForwarded(Forward(kOpSetMeasurePrecision), &IKvLocalEngine::SetMeasurePrecision, precision,
                      &Context.MeasurePrecision);
}

HRESULT CMarkupFacade::SetClaimOwnSet(int32_t claim) {
  return SetForwarded(Forward(kOpSetClaimOwnSet), &IKvLocalEngine::SetClaimOwnSet, claim, &Context.ClaimOwnSet);
}

HRESULT CMarkupFacade::SetMarkupEnabled(int32_t on) {
  if (IKvLocalEngine* c = Forward(kOpSetMarkupEnabled)) return c->SetMarkupEnabled(on);
  Context.MarkupOff = on == 0 ? 1 : 0;
  return S_OK;
}

HRESULT CMarkupFacade::SetPixelUnits(int32_t pixel_units) {
  return SetForwarded(Forward(kOpSetPixelUnits), &IKvLocalEngine::SetPixelUnits, pixel_units, &Context.PixelUnits);
}

HRESULT CMarkupFacade::SetMarkupFolder(std::string_view folder) {
  if (IKvLocalEngine* c = Forward(kOpSetMarkupFolder)) return c->SetMarkupFolder(Bstr(folder).get());
  // A folder cut short would name another folder: refused whole.
  if (folder.size() >= CMarkupContext::kFolderBytes) return E_INVALIDARG;
  Context.Folder.assign(folder);
  return S_OK;
}

HRESULT CMarkupFacade::SetMarkupFileExtension(std::string_view extension) {
  if (IKvLocalEngine* c = Forward(kOpSetMarkupFileExtension))
    return c->SetMarkupFileExtension(Bstr(extension).get());
  StoreText(&Context.FileExtension, extension, CMarkupContext::kExtensionBytes);
  return S_OK;
}

HRESULT CMarkupFacade::SetFolderType(int16_t type) {
  return SetForwarded(Forward(kOpSetFolderType), &IKvLocalEngine::SetFolderType, type, &Context.FolderType);
}

HRESULT CMarkupFacade::SetFileType(int16_t type) {
  return SetForwarded(Forward(kOpSetFileType), &IKvLocalEngine::SetFileType, type, &Context.FileType);
}

HRESULT CMarkupFacade::SetUserName(std::string_view name) {
  if (IKvLocalEngine* c = Forward(kOpSetUserName)) return c->SetUserName(Bstr(name).get());
  StoreText(&Context.UserName, name, CMarkupContext::kUserNameBytes);
  return S_OK;
}

HRESULT CMarkupFacade::SetLengthUnitName(std::string_view name) {
  if (IKvLocalEngine* c = Forward(kOpSetLengthUnitName)) return c->SetLengthUnitName(Bstr(name).get());
  StoreText(&Context.LengthUnitName, name, CMarkupContext::kLengthUnitBytes);
  return S_OK;
}

HRESULT CMarkupFacade::SetAreaUnitName(std::string_view name) {
  if (IKvLocalEngine* c = Forward(kOpSetAreaUnitName)) return c->SetAreaUnitName(Bstr(name).get());
  StoreText(&Context.AreaUnitName, name, CMarkupContext::kAreaUnitBytes);
  return S_OK;
}

HRESULT CMarkupFacade::GetSingleColor(COLORREF* color) {
  return GetForwarded(Forward(kOpGetSingleColor), &IKvLocalEngine::GetSingleColor, color, Context.SingleColor);
}

HRESULT CMarkupFacade::SetSingleColor(COLORREF color) {
  return SetForwarded(Forward(kOpSetSingleColor), &IKvLocalEngine::SetSingleColor, color, &Context.SingleColor);
}

HRESULT CMarkupFacade::GetSingleColorMode(int32_t* on) {
  return GetForwarded(Forward(kOpGetSingleColorMode), &IKvLocalEngine::GetSingleColorMode, on, Context.SingleColorMode);
}

HRESULT CMarkupFacade::SetSingleColorMode(int32_t on) {
  return SetForwarded(Forward(kOpSetSingleColorMode), &IKvLocalEngine::SetSingleColorMode, on,
                      &Context.SingleColorMode);
}

HRESULT CMarkupFacade::SetRevcloudStyle(int32_t style) {
  if (auto answer = AnswerWhenAttached(kOpSetRevcloudStyle)) return *answer;
  Context.RevcloudStyle = style;
  return S_OK;
}

HRESULT CMarkupFacade::GetHideMeasureText(int32_t* hide) {
  return GetForwarded(Forward(kOpGetHideMeasureText), &IKvLocalEngine::GetHideMeasureText, hide,
                      Context.HideMeasureText);
}

HRESULT CMarkupFacade::SetHideMeasureText(int32_t hide) {
  return SetForwarded(Forward(kOpSetHideMeasureText), &IKvLocalEngine::SetHideMeasureText, hide,
                      &Context.HideMeasureText);
}

HRESULT CMarkupFacade::PassTextToComponent(std::string_view text) {
  if (IKvLocalEngine* c = Forward(kOpPassTextToComponent)) return c->PassTextToComponent(Bstr(text).get());
  Context.LastError = kMarkupNoError;
  return S_OK;
}

}  // namespace lumen::control
