// The facade's settings of new elements, which while an element is selected for editing read and
// change that element instead; the hyperlink, text and creation stamp handed between the view and
// the markup.
#include <cstring>

#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

namespace {

using lumen::Bstr;

// The font the settings read and change: the selected element's, else that of new elements.
LOGFONT& FontOf(CMarkupContext& context) {
  CMarkupEntity* selected = context.SelectedElement();
  return selected ? selected->Font : context.CurFont;
}

void CopyFace(LOGFONT* font, std::string_view face) {
  std::string copy;
  PutText(&copy, face, LF_FACESIZE);
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  std::memcpy(font->lfFaceName, copy.data(), copy.size());
}

std::string FaceOf(const LOGFONT& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

}  // namespace

// --- Font ---

HRESULT CMarkupFacade::GetFontPitch(int32_t* pitch) {
  return GetForwarded(Forward(kOpGetFontPitch), &IKvLocalEngine::GetFontPitch, pitch, FontOf(Context).lfPitchAndFamily,
                      false);
}

HRESULT CMarkupFacade::SetFontPitch(int32_t pitch) {
  return SetForwarded(Forward(kOpSetFontPitch), &IKvLocalEngine::SetFontPitch, pitch,
                      &FontOf(Context).lfPitchAndFamily);
}

HRESULT CMarkupFacade::GetFontWeight(int32_t* weight) {
  return GetForwarded(Forward(kOpGetFontWeight), &IKvLocalEngine::GetFontWeight, weight, FontOf(Context).lfWeight,
                      false);
}

HRESULT CMarkupFacade::SetFontWeight(int32_t weight) {
  return SetForwarded(Forward(kOpSetFontWeight), &IKvLocalEngine::SetFontWeight, weight, &FontOf(Context).lfWeight);
}

HRESULT CMarkupFacade::GetFontCharset(int32_t* charset) {
  return GetForwarded(Forward(kOpGetFontCharset), &IKvLocalEngine::GetFontCharset, charset, FontOf(Context).lfCharSet,
                      false);
}

HRESULT CMarkupFacade::SetFontCharset(int32_t charset) {
  return SetForwarded(Forward(kOpSetFontCharset), &IKvLocalEngine::SetFontCharset, charset, &FontOf(Context).lfCharSet);
}

HRESULT CMarkupFacade::GetFontUnderline(int32_t* underline) {
  return GetForwarded(Forward(kOpGetFontUnderline), &IKvLocalEngine::GetFontUnderline, underline,
                      ZeroOrOne(FontOf(Context).lfUnderline), true);
}

HRESULT CMarkupFacade::SetFontUnderline(int32_t underline) {
  return SetForwarded(Forward(kOpSetFontUnderline), &IKvLocalEngine::SetFontUnderline, underline,
                      &FontOf(Context).lfUnderline);
}

HRESULT CMarkupFacade::GetFontItalic(int32_t* italic) {
  return GetForwarded(Forward(kOpGetFontItalic), &IKvLocalEngine::GetFontItalic, italic,
                      ZeroOrOne(FontOf(Context).lfItalic), true);
}

HRESULT CMarkupFacade::SetFontItalic(int32_t italic) {
  return SetForwarded(Forward(kOpSetFontItalic), &IKvLocalEngine::SetFontItalic, italic, &FontOf(Context).lfItalic);
}

HRESULT CMarkupFacade::GetFontHeight(int32_t* height) {
  return GetForwarded(Forward(kOpGetFontHeight), &IKvLocalEngine::GetFontHeight, height, -FontOf(Context).lfHeight,
                      false);
}

HRESULT CMarkupFacade::SetFontHeight(int32_t height) {
  if (IKvLocalEngine* c = Forward(kOpSetFontHeight)) return c->SetFontHeight(height);
  FontOf(Context).lfHeight = -height;
  return S_OK;
}

HRESULT CMarkupFacade::GetFontName(std::string* face) {
  if (!face) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetFontName)) {
    Bstr value;
    c->GetFontName(value.put());
    TakeText(value, face, kFaceBytes);
    return S_OK;
  }
  *face = FaceOf(FontOf(Context));
  return S_OK;
}

HRESULT CMarkupFacade::SetFontName(std::string_view face) {
  if (IKvLocalEngine* c = Forward(kOpSetFontName)) return c->SetFontName(Bstr(face).get());
  CopyFace(&FontOf(Context), face);
  return S_OK;
}

// --- Element settings ---

HRESULT CMarkupFacade::GetLayer(int32_t* layer) {
  if (!layer) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetLayer)) return ReadComponent(&IKvLocalEngine::GetLayer, c, layer, false);
  CMarkupEntity* selected = Context.SelectedElement();
  *layer = selected ? selected->Layer : Context.CurLayer;
  return S_OK;
}

HRESULT CMarkupFacade::SetLayer(int32_t layer) {
  if (IKvLocalEngine* c = Forward(kOpSetLayer)) return c->SetLayer(layer);
  CMarkupEntity* selected = Context.SelectedElement();
  (selected ? selected->Layer : Context.CurLayer) = static_cast<int16_t>(layer);
  return S_OK;
}

HRESULT CMarkupFacade::GetColor(COLORREF* color) {
  if (!color) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetColor)) return c->GetColor(color);
  CMarkupEntity* selected = Context.SelectedElement();
  *color = selected ? selected->Color : Context.CurColor;
  return S_OK;
}

HRESULT CMarkupFacade::SetColor(COLORREF color) {
  if (IKvLocalEngine* c = Forward(kOpSetColor)) return c->SetColor(color);
  CMarkupEntity* selected = Context.SelectedElement();
  (selected ? selected->Color : Context.CurColor) = color;
  return S_OK;
}

HRESULT CMarkupFacade::GetMarker(int32_t* marker) {
  if (!marker) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetMarker)) return ReadComponent(&IKvLocalEngine::GetMarker, c, marker, true);
  CMarkupEntity* selected = Context.SelectedElement();
  *marker = selected ? selected->Marker : Context.CurMarker;
  return S_OK;
}

HRESULT CMarkupFacade::SetMarker(int32_t marker) {
  if (IKvLocalEngine* c = Forward(kOpSetMarker)) return c->SetMarker(marker);
  CMarkupEntity* selected = Context.SelectedElement();
  (selected ? selected->Marker : Context.CurMarker) = marker;
  return S_OK;
}

HRESULT CMarkupFacade::GetRotation(int32_t* degrees) {
  if (!degrees) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetRotation))
    return ReadComponent(&IKvLocalEngine::GetRotation, c, degrees, false);
  CMarkupEntity* selected = Context.SelectedElement();
  *degrees = selected ? selected->Rotation : Context.CurRotation;
  return S_OK;
}

HRESULT CMarkupFacade::SetRotation(int32_t degrees) {
  if (IKvLocalEngine* c = Forward(kOpSetRotation)) return c->SetRotation(degrees);
  CMarkupEntity* selected = Context.SelectedElement();
  (selected ? selected->Rotation : Context.CurRotation) = static_cast<int16_t>(degrees);
  return S_OK;
}

HRESULT CMarkupFacade::GetWidth(int32_t* width) {
  if (!width) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetWidth)) return ReadComponent(&IKvLocalEngine::GetWidth, c, width, false);
  CMarkupEntity* selected = Context.SelectedElement();
  *width = selected ? static_cast<int32_t>(selected->Width) : Context.CurWidth;
  return S_OK;
}

HRESULT CMarkupFacade::SetWidth(int32_t width) {
  if (IKvLocalEngine* c = Forward(kOpSetWidth)) return c->SetWidth(width);
  if (CMarkupEntity* selected = Context.SelectedElement())
    selected->Width = width;
  else
    Context.CurWidth = static_cast<int16_t>(width);
  return S_OK;
}

HRESULT CMarkupFacade::GetFreehandWidth(int32_t* width) {
  if (!width) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetFreehandWidth))
    return ReadComponent(&IKvLocalEngine::GetFreehandWidth, c, width, false);
  CMarkupEntity* selected = Context.SelectedElement();
  *width = selected ? static_cast<int32_t>(selected->Width) : Context.FreehandWidth;
  return S_OK;
}

HRESULT CMarkupFacade::SetFreehandWidth(int32_t width) {
  if (IKvLocalEngine* c = Forward(kOpSetFreehandWidth)) return c->SetFreehandWidth(width);
  if (CMarkupEntity* selected = Context.SelectedElement())
    selected->Width = width;
  else
    Context.FreehandWidth = static_cast<int16_t>(width);
  return S_OK;
}

HRESULT CMarkupFacade::GetSubType(int16_t* subtype) {
  if (!subtype) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetSubType)) return c->GetSubType(subtype);
  CMarkupEntity* selected = Context.SelectedElement();
  *subtype = selected ? selected->SubType : Context.ToolSubType;
  return S_OK;
}

HRESULT CMarkupFacade::SetSubType(int16_t subtype) {
  if (IKvLocalEngine* c = Forward(kOpSetSubType)) return c->SetSubType(subtype);
  CMarkupEntity* selected = Context.SelectedElement();
  (selected ? selected->SubType : Context.ToolSubType) = subtype;
  return S_OK;
}

HRESULT CMarkupFacade::GetAlternative(int16_t* alternative) {
  if (!alternative) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetAlternative)) return c->GetAlternative(alternative);
  CMarkupEntity* selected = Context.SelectedElement();
  *alternative = selected ? selected->Alternative : Context.ToolAlternative;
  return S_OK;
}

HRESULT CMarkupFacade::SetAlternative(int16_t alternative) {
  if (IKvLocalEngine* c = Forward(kOpSetAlternative)) return c->SetAlternative(alternative);
  CMarkupEntity* selected = Context.SelectedElement();
  (selected ? selected->Alternative : Context.ToolAlternative) = alternative;
  return S_OK;
}

HRESULT CMarkupFacade::GetType(int16_t* type) {
  if (!type) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetType)) return c->GetType(type);
  CMarkupEntity* selected = Context.SelectedElement();
  *type = selected ? selected->Type : Context.ToolType;
  return S_OK;
}

HRESULT CMarkupFacade::SetType(int16_t type) {
  if (IKvLocalEngine* c = Forward(kOpSetType)) return c->SetType(type);
  // A new tool never changes the edited element: it ends the edit first.
  if (type == Context.ToolType) return S_OK;
  if (Context.ActiveManager()) EndEdit();
  Context.ToolType = type;
  return S_OK;
}

HRESULT CMarkupFacade::GetLineStyle(int32_t* style) {
  if (!style) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetLineStyle))
    return ReadComponent(&IKvLocalEngine::GetLineStyle, c, style, false);
  CMarkupEntity* selected = Context.SelectedElement();
  *style = selected ? selected->LineStyle : Context.CurLineStyle;
  return S_OK;
}

HRESULT CMarkupFacade::SetLineStyle(int32_t style) {
  if (IKvLocalEngine* c = Forward(kOpSetLineStyle)) return c->SetLineStyle(style);
  if (CMarkupEntity* selected = Context.SelectedElement()) selected->LineStyle = style;
  Context.CurLineStyle = style;
  return S_OK;
}

// --- Hyperlink, text and stamp ---

HRESULT CMarkupFacade::GetHyperlink(std::string* link) {
  if (!link) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetHyperlink)) {
    Bstr value;
    c->GetHyperlink(value.put());
    TakeText(value, link, CMarkupContext::kLinkTextBytes);
    return S_OK;
  }
  CMarkupEntity* selected = Context.SelectedElement();
  PutText(&Context.LinkText, selected ? std::string_view(selected->Hyperlink) : std::string_view(),
          CMarkupContext::kLinkTextBytes);
  *link = Context.LinkText;
  return S_OK;
}

HRESULT CMarkupFacade::SetHyperlink(std::string_view link) {
  if (IKvLocalEngine* c = Forward(kOpSetHyperlink)) return c->SetHyperlink(Bstr(link).get());
  StoreText(&Context.LinkText, link, CMarkupContext::kLinkTextBytes);
  if (CMarkupEntity* selected = Context.SelectedElement()) {
    selected->Hyperlink = Context.LinkText;
    Context.ActiveManager()->Changed = 1;
  }
  return S_OK;
}

HRESULT CMarkupFacade::GetText(std::string* text) {
  if (!text) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetText)) {
    Bstr value;
    c->GetText(value.put());
    TakeText(value, text, CMarkupContext::kCurTextBytes);
    return S_OK;
  }
  CMarkupEntity* selected = Context.SelectedElement();
  if (selected && !selected->Text.empty()) StoreText(&Context.CurText, selected->Text, CMarkupContext::kCurTextBytes);
  *text = Context.CurText;
  return S_OK;
}

HRESULT CMarkupFacade::SetText(std::string_view text) {
  if (IKvLocalEngine* c = Forward(kOpSetText)) {
    c->SetText(Bstr(text).get());
    return S_OK;
  }
  StoreText(&Context.CurText, text, CMarkupContext::kCurTextBytes);
  // Only an element that has a text gets the new one; an empty text removes it.
  CMarkupEntity* selected = Context.SelectedElement();
  if (selected && !selected->Text.empty()) selected->Text = Context.CurText;
  return S_OK;
}

HRESULT CMarkupFacade::GetTextStamp(SYSTEMTIME* stamp) {
  if (!stamp) return E_POINTER;
  if (auto answer = AnswerWhenAttached(kOpGetTextStamp)) return *answer;
  if (CMarkupEntity* selected = Context.SelectedElement()) Context.TextStamp = selected->Created;
  *stamp = Context.TextStamp;
  return S_OK;
}

HRESULT CMarkupFacade::SetTextStamp(const SYSTEMTIME& stamp) {
  if (auto answer = AnswerWhenAttached(kOpSetTextStamp)) return *answer;
  Context.TextStamp = stamp;
  if (CMarkupEntity* selected = Context.SelectedElement()) selected->Created = stamp;
  return S_OK;
}

}  // namespace lumen::control
