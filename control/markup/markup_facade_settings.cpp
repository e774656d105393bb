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

// The field a setting reads and changes: the selected element's, else the one new elements take.
template <class T>
T& SettingOf(CMarkupContext& context, T CMarkupEntity::*field, T& for_new) {
  CMarkupEntity* selected = context.SelectedElement();
  return selected ? selected->*field : for_new;
}

// A width setting: the selected element's width, else `for_new` (that of new elements, or of new
// freehand ones). Elements keep their width unrounded; the settings keep whole ones.
int32_t WidthSetting(const CMarkupContext& context, int16_t for_new) {
  CMarkupEntity* selected = context.SelectedElement();
  return selected ? static_cast<int32_t>(selected->Width) : for_new;
}

void StoreWidthSetting(CMarkupContext& context, int16_t* for_new, int32_t width) {
  if (CMarkupEntity* selected = context.SelectedElement())
    selected->Width = width;
  else
    *for_new = static_cast<int16_t>(width);
}

LOGFONT& FontOf(CMarkupContext& context) { return SettingOf(context, &CMarkupEntity::Font, context.CurFont); }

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
  if (IKvLocalEngine* c = Forward(kOpGetFontName))
    return TakeComponentText(c, &IKvLocalEngine::GetFontName, face, kFaceBytes);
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
  return GetForwarded(Forward(kOpGetLayer), &IKvLocalEngine::GetLayer, layer,
                      SettingOf(Context, &CMarkupEntity::Layer, Context.CurLayer), false);
}

HRESULT CMarkupFacade::SetLayer(int32_t layer) {
  return SetForwarded(Forward(kOpSetLayer), &IKvLocalEngine::SetLayer, layer,
                      &SettingOf(Context, &CMarkupEntity::Layer, Context.CurLayer));
}

HRESULT CMarkupFacade::GetColor(COLORREF* color) {
  return GetForwarded(Forward(kOpGetColor), &IKvLocalEngine::GetColor, color,
                      SettingOf(Context, &CMarkupEntity::Color, Context.CurColor));
}

HRESULT CMarkupFacade::SetColor(COLORREF color) {
  return SetForwarded(Forward(kOpSetColor), &IKvLocalEngine::SetColor, color,
                      &SettingOf(Context, &CMarkupEntity::Color, Context.CurColor));
}

HRESULT CMarkupFacade::GetMarker(int32_t* marker) {
  return GetForwarded(Forward(kOpGetMarker), &IKvLocalEngine::GetMarker, marker,
                      SettingOf(Context, &CMarkupEntity::Marker, Context.CurMarker), true);
}

HRESULT CMarkupFacade::SetMarker(int32_t marker) {
  return SetForwarded(Forward(kOpSetMarker), &IKvLocalEngine::SetMarker, marker,
                      &SettingOf(Context, &CMarkupEntity::Marker, Context.CurMarker));
}

HRESULT CMarkupFacade::GetRotation(int32_t* degrees) {
  return GetForwarded(Forward(kOpGetRotation), &IKvLocalEngine::GetRotation, degrees,
                      SettingOf(Context, &CMarkupEntity::Rotation, Context.CurRotation), false);
}

HRESULT CMarkupFacade::SetRotation(int32_t degrees) {
  return SetForwarded(Forward(kOpSetRotation), &IKvLocalEngine::SetRotation, degrees,
                      &SettingOf(Context, &CMarkupEntity::Rotation, Context.CurRotation));
}

HRESULT CMarkupFacade::GetWidth(int32_t* width) {
  return GetForwarded(Forward(kOpGetWidth), &IKvLocalEngine::GetWidth, width, WidthSetting(Context, Context.CurWidth),
                      false);
}

HRESULT CMarkupFacade::SetWidth(int32_t width) {
  if (IKvLocalEngine* c = Forward(kOpSetWidth)) return c->SetWidth(width);
  StoreWidthSetting(Context, &Context.CurWidth, width);
  return S_OK;
}

HRESULT CMarkupFacade::GetFreehandWidth(int32_t* width) {
  return GetForwarded(Forward(kOpGetFreehandWidth), &IKvLocalEngine::GetFreehandWidth, width,
                      WidthSetting(Context, Context.FreehandWidth), false);
}

HRESULT CMarkupFacade::SetFreehandWidth(int32_t width) {
  if (IKvLocalEngine* c = Forward(kOpSetFreehandWidth)) return c->SetFreehandWidth(width);
  StoreWidthSetting(Context, &Context.FreehandWidth, width);
  return S_OK;
}

HRESULT CMarkupFacade::GetSubType(int16_t* subtype) {
  return GetForwarded(Forward(kOpGetSubType), &IKvLocalEngine::GetSubType, subtype,
                      SettingOf(Context, &CMarkupEntity::SubType, Context.ToolSubType));
}

HRESULT CMarkupFacade::SetSubType(int16_t subtype) {
  return SetForwarded(Forward(kOpSetSubType), &IKvLocalEngine::SetSubType, subtype,
                      &SettingOf(Context, &CMarkupEntity::SubType, Context.ToolSubType));
}

HRESULT CMarkupFacade::GetAlternative(int16_t* alternative) {
  return GetForwarded(Forward(kOpGetAlternative), &IKvLocalEngine::GetAlternative, alternative,
                      SettingOf(Context, &CMarkupEntity::Alternative, Context.ToolAlternative));
}

HRESULT CMarkupFacade::SetAlternative(int16_t alternative) {
  return SetForwarded(Forward(kOpSetAlternative), &IKvLocalEngine::SetAlternative, alternative,
                      &SettingOf(Context, &CMarkupEntity::Alternative, Context.ToolAlternative));
}

HRESULT CMarkupFacade::GetType(int16_t* type) {
  return GetForwarded(Forward(kOpGetType), &IKvLocalEngine::GetType, type,
                      SettingOf(Context, &CMarkupEntity::Type, Context.ToolType));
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
  return GetForwarded(Forward(kOpGetLineStyle), &IKvLocalEngine::GetLineStyle, style,
                      SettingOf(Context, &CMarkupEntity::LineStyle, Context.CurLineStyle), false);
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
  if (IKvLocalEngine* c = Forward(kOpGetHyperlink))
    return TakeComponentText(c, &IKvLocalEngine::GetHyperlink, link, CMarkupContext::kLinkTextBytes);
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
  if (IKvLocalEngine* c = Forward(kOpGetText))
    return TakeComponentText(c, &IKvLocalEngine::GetText, text, CMarkupContext::kCurTextBytes);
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
