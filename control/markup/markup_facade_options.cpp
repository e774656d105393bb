// The facade's options: how texts export and draw, the edit clip, the last error and hover text,
// zoom limits, the background picture, measures, the markup folder, file kind and extension, the
// user's name, unit names, the single colour, revision clouds and measure texts.
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

HRESULT CMarkupFacade::GetExportTextAsText(int32_t* as_text) {
  if (!as_text) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetExportTextAsText)) return c->GetExportTextAsText(as_text);
  *as_text = Context.ExportTextAsText;
  return S_OK;
}

HRESULT CMarkupFacade::SetExportTextAsText(int32_t as_text) {
  if (IKvLocalEngine* c = Forward(kOpSetExportTextAsText)) return c->SetExportTextAsText(as_text);
  Context.ExportTextAsText = as_text;
  return S_OK;
}

HRESULT CMarkupFacade::GetTextOutlineMode(int32_t* mode) {
  if (!mode) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetTextOutlineMode)) return c->GetTextOutlineMode(mode);
  *mode = Context.TextOutlineMode;
  return S_OK;
}

HRESULT CMarkupFacade::SetTextOutlineMode(int32_t mode) {
  if (IKvLocalEngine* c = Forward(kOpSetTextOutlineMode)) return c->SetTextOutlineMode(mode);
  Context.TextOutlineMode = mode;
  return S_OK;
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
  if (!code) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetLastError)) return c->GetLastError(code);
  *code = Context.LastError;
  return S_OK;
}

HRESULT CMarkupFacade::GetHoverText(std::string* text) {
  if (!text) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetHoverText)) {
    Bstr value;
    c->GetHoverText(value.put());
    TakeText(value, text, CMarkupContext::kHoverTextBytes);
    return S_OK;
  }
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
  if (IKvLocalEngine* c = Forward(kOpSetMeasureScale)) return c->SetMeasureScale(scale);
  Context.MeasureScale = scale;
  return S_OK;
}

HRESULT CMarkupFacade::SetMeasurePrecision(int16_t precision) {
  if (IKvLocalEngine* c = Forward(kOpSetMeasurePrecision)) return c->SetMeasurePrecision(precision);
  Context.MeasurePrecision = precision;
  return S_OK;
}

HRESULT CMarkupFacade::SetClaimOwnSet(int32_t claim) {
  if (IKvLocalEngine* c = Forward(kOpSetClaimOwnSet)) return c->SetClaimOwnSet(claim);
  Context.ClaimOwnSet = claim;
  return S_OK;
}

HRESULT CMarkupFacade::SetMarkupEnabled(int32_t on) {
  if (IKvLocalEngine* c = Forward(kOpSetMarkupEnabled)) return c->SetMarkupEnabled(on);
  Context.MarkupOff = on == 0 ? 1 : 0;
  return S_OK;
}

HRESULT CMarkupFacade::SetPixelUnits(int32_t pixel_units) {
  if (IKvLocalEngine* c = Forward(kOpSetPixelUnits)) return c->SetPixelUnits(pixel_units);
  Context.PixelUnits = pixel_units;
  return S_OK;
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
  if (IKvLocalEngine* c = Forward(kOpSetFolderType)) return c->SetFolderType(type);
  Context.FolderType = type;
  return S_OK;
}

HRESULT CMarkupFacade::SetFileType(int16_t type) {
  if (IKvLocalEngine* c = Forward(kOpSetFileType)) return c->SetFileType(type);
  Context.FileType = type;
  return S_OK;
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
  if (!color) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetSingleColor)) return c->GetSingleColor(color);
  *color = Context.SingleColor;
  return S_OK;
}

HRESULT CMarkupFacade::SetSingleColor(COLORREF color) {
  if (IKvLocalEngine* c = Forward(kOpSetSingleColor)) return c->SetSingleColor(color);
  Context.SingleColor = color;
  return S_OK;
}

HRESULT CMarkupFacade::GetSingleColorMode(int32_t* on) {
  if (!on) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetSingleColorMode)) return c->GetSingleColorMode(on);
  *on = Context.SingleColorMode;
  return S_OK;
}

HRESULT CMarkupFacade::SetSingleColorMode(int32_t on) {
  if (IKvLocalEngine* c = Forward(kOpSetSingleColorMode)) return c->SetSingleColorMode(on);
  Context.SingleColorMode = on;
  return S_OK;
}

HRESULT CMarkupFacade::SetRevcloudStyle(int32_t style) {
  if (auto answer = AnswerWhenAttached(kOpSetRevcloudStyle)) return *answer;
  Context.RevcloudStyle = style;
  return S_OK;
}

HRESULT CMarkupFacade::GetHideMeasureText(int32_t* hide) {
  if (!hide) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetHideMeasureText)) return c->GetHideMeasureText(hide);
  *hide = Context.HideMeasureText;
  return S_OK;
}

HRESULT CMarkupFacade::SetHideMeasureText(int32_t hide) {
  if (IKvLocalEngine* c = Forward(kOpSetHideMeasureText)) return c->SetHideMeasureText(hide);
  Context.HideMeasureText = hide;
  return S_OK;
}

HRESULT CMarkupFacade::PassTextToComponent(std::string_view text) {
  if (IKvLocalEngine* c = Forward(kOpPassTextToComponent)) return c->PassTextToComponent(Bstr(text).get());
  Context.LastError = kMarkupNoError;
  return S_OK;
}

}  // namespace lumen::control
