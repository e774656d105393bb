#include "control/markup/markup_facade.h"

#include <charconv>
#include <cstring>
#include <new>
#include <vector>

#include "control/core/control_events.h"
#include "control/core/text_limits.h"
#include "interfaces/local_engine.h"
#include "kernel/locale_info.h"
#include "oleauto/bstr.h"

namespace lumen::control {

namespace {

using lumen::Bstr;

// A text the component handed back, cut to the caller's buffer; nothing when it gave none.
void TakeText(const Bstr& from, std::string* to, size_t buffer_bytes) {
  if (!to || from.IsNull()) return;
  *to = from.Utf8();
  CutUtf8(to, buffer_bytes - 1);
}

int32_t ZeroOrOne(int32_t value) { return value != 0 ? 1 : 0; }

bool IsTextElement(const CMarkupEntity& element) {
  return (element.Type == 2 && element.SubType == 3) || (element.Type == 4 && element.SubType >= 1 && element.SubType <= 3) ||
         element.Type == 5;
}

// The set of a user index of the active markup document; null for an index outside the users.
CMarkupUserSet* UserAt(const CMarkupContext& context, int user) {
  CMarkupManager* document = context.ActiveManager();
  return document ? document->GetUser(user) : nullptr;
}

std::string UserDateText(const SYSTEMTIME& time) {
  if (time.wYear == 0) return {};
  char date[64] = {};
  char clock[32] = {};
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof(date)) <= 0) date[0] = '\0';
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, sizeof(clock)) <= 0) clock[0] = '\0';
  return std::string(date) + " - " + clock;
}

void CopyFace(LOGFONT* font, std::string_view face) {
  std::string copy(face);
  CutUtf8(&copy, LF_FACESIZE - 1);
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  std::memcpy(font->lfFaceName, copy.data(), copy.size());
}

std::string FaceOf(const LOGFONT& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

}  // namespace

CMarkupFacade::CMarkupFacade(HINSTANCE instance, CLumenCtrl* owner) : Context(this), Owner(owner), Instance(instance) {}

CMarkupFacade::~CMarkupFacade() = default;

int CMarkupFacade::AttachComponent(IKvLocalEngine* component) {
  Component = component;
  Attached = 1;
  return 1;
}

// --- Element callbacks ---

int32_t CMarkupFacade::OnElementChanged(int32_t handle) {
  return Notifications ? Notifications->NotifyChangeElement(handle) : 0;
}

void CMarkupFacade::OnElementDeleted(int32_t handle) {
  if (Notifications) Notifications->NotifyDeleteElement(handle);
}

void CMarkupFacade::OnElementAdded(int32_t handle) {
  if (Notifications) Notifications->NotifyNewElement(handle);
}

int32_t CMarkupFacade::OnElementPicked(int32_t handle) {
  return Notifications ? Notifications->NotifyPickElement(handle) : 0;
}

// --- Markup documents ---

HRESULT CMarkupFacade::AddDocument(std::string_view key, std::string_view file_list) {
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
  document->MarkupFileList.assign(file_list);
  Context.Documents[Context.DocumentCount] = document;
  Context.ActiveDocument = Context.DocumentCount;
  ++Context.DocumentCount;
  return S_OK;
}

HRESULT CMarkupFacade::CreateMarkupDocument(std::string_view key) {
  if (IKvLocalEngine* c = Forward()) return c->CreateMarkupDocument(Bstr(key).get());
  return AddDocument(key, {});
}

HRESULT CMarkupFacade::CreateMarkupDocumentWithFiles(std::string_view key, std::string_view file_list) {
  if (IKvLocalEngine* c = Forward()) return c->CreateMarkupDocumentWithFiles(Bstr(key).get(), Bstr(file_list).get());
  return AddDocument(key, file_list);
}

void CMarkupFacade::CloseMarkupDocument(std::string_view key) {
  if (IKvLocalEngine* c = Forward()) {
    c->CloseMarkupDocument(Bstr(key).get());
    return;
  }
  Context.Selecting = 0;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    delete Context.Documents[i];
    for (int j = i; j + 1 < Context.DocumentCount; ++j) Context.Documents[j] = Context.Documents[j + 1];
    Context.Documents[--Context.DocumentCount] = nullptr;
    // The active index keeps pointing at the same document, or at a valid one.
    if (Context.ActiveDocument > i) --Context.ActiveDocument;
    if (Context.ActiveDocument >= Context.DocumentCount) Context.ActiveDocument = 0;
    return;
  }
}

HRESULT CMarkupFacade::IsChanged(int32_t* changed) {
  if (!changed) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->IsChanged(&value);
    *changed = ZeroOrOne(value);
    return hr;
  }
  CMarkupManager* document = Context.ActiveManager();
  *changed = document ? ZeroOrOne(document->Changed) : 0;
  return S_OK;
}

HRESULT CMarkupFacade::CanUndo(int32_t* can_undo) {
  if (!can_undo) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->CanUndo(&value);
    *can_undo = ZeroOrOne(value);
    return hr;
  }
  CMarkupManager* document = Context.ActiveManager();
  *can_undo = document ? ZeroOrOne(document->UndoAvailable) : 0;
  return S_OK;
}

HRESULT CMarkupFacade::Undo() {
  if (IKvLocalEngine* c = Forward()) return c->Undo();
  // The facade's own documents keep no undo steps yet.
  return S_OK;
}

HRESULT CMarkupFacade::Refresh() {
  if (IKvLocalEngine* c = Forward()) return c->Refresh();
  Context.LastError = kMarkupNoError;
  return Context.ActiveManager() ? E_NOTIMPL : S_OK;
}

HRESULT CMarkupFacade::SaveMarkup() {
  if (IKvLocalEngine* c = Forward()) return c->SaveMarkup();
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  document->MarkupFileName.clear();
  return E_NOTIMPL;
}

HRESULT CMarkupFacade::SaveMarkupAs(std::string_view path) {
  if (IKvLocalEngine* c = Forward()) return c->SaveMarkupAs(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  document->MarkupFileName.assign(path);
  CutUtf8(&document->MarkupFileName, CMarkupManager::kKeyBytes - 1);
  return E_NOTIMPL;
}

HRESULT CMarkupFacade::SaveMarkupToUrl(std::string_view target, int32_t) {
  // The component takes the target alone.
  if (IKvLocalEngine* c = Forward()) return c->SaveMarkupToUrl(Bstr(target).get());
  Context.LastError = kMarkupNoError;
  return Context.ActiveManager() ? E_NOTIMPL : E_FAIL;
}

HRESULT CMarkupFacade::SaveXml(std::string_view path) {
  if (IKvLocalEngine* c = Forward()) return c->SaveXml(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  return Context.ActiveManager() ? E_NOTIMPL : E_FAIL;
}

HRESULT CMarkupFacade::GetMarkupXml(std::string* xml) {
  if (!xml) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    Bstr text;
    HRESULT hr = c->GetMarkupXml(text.put());
    if (!text.IsNull()) *xml = text.Utf8();
    return hr;
  }
  return Context.ActiveManager() ? E_NOTIMPL : E_FAIL;
}

HRESULT CMarkupFacade::SetMarkupXml(std::string_view xml) {
  if (IKvLocalEngine* c = Forward()) return c->SetMarkupXml(Bstr(xml).get());
  return Context.ActiveManager() ? E_NOTIMPL : E_FAIL;
}

HRESULT CMarkupFacade::ExecuteCommand(std::string_view command, int32_t* result) {
  if (!result) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->ExecuteCommand(Bstr(command).get(), &value);
    *result = value;
    return hr;
  }
  std::vector<std::string_view> items;
  size_t start = 0;
  for (size_t i = 0; i <= command.size(); ++i) {
    if (i == command.size() || command[i] == ':' || command[i] == ';') {
      if (i > start) items.push_back(command.substr(start, i - start));
      start = i + 1;
    }
  }
  if (items.empty()) return E_OUTOFMEMORY;
  int code = 0;
  std::from_chars(items[0].data(), items[0].data() + items[0].size(), code);
  *result = 0;
  // The element commands come with the engine's elements; the facade answers the ones that need none.
  switch (code) {
    case 3: {
      CMarkupManager* document = Context.ActiveManager();
      if (!document) return E_FAIL;
      *result = document->ActiveUser;
      return S_OK;
    }
    case 27:
      return S_OK;
    default:
      return E_FAIL;
  }
}

HRESULT CMarkupFacade::SetZoomLimits(int32_t zoom_in_limit, int32_t zoom_out_limit) {
  if (IKvLocalEngine* c = Forward()) return c->SetZoomLimits(zoom_in_limit, zoom_out_limit);
  return S_OK;
}

// --- Users and layers ---

HRESULT CMarkupFacade::GetUserCount(int16_t* count) {
  if (!count) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    SHORT value = 0;
    HRESULT hr = c->GetUserCount(&value);
    *count = value;
    return hr;
  }
  CMarkupManager* document = Context.ActiveManager();
  *count = document ? document->UserCount : 0;
  return S_OK;
}

HRESULT CMarkupFacade::GetUserInfo(int16_t user, MarkupUserInfo* info) {
  if (!info) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    Bstr name, date, file;
    if (FAILED(c->GetUserInfo(user, name.put(), date.put(), file.put()))) return E_FAIL;
    TakeText(name, &info->Name, kUserNameBytes);
    TakeText(date, &info->Date, kPathBytes);
    TakeText(file, &info->File, kPathBytes);
    return S_OK;
  }
  CMarkupUserSet* set = UserAt(Context, user);
  if (!set) return S_OK;
  info->Name = set->Name;
  info->File = set->FileName;
  CutUtf8(&info->File, kPathBytes - 1);
  info->Date = UserDateText(set->Time);
  return S_OK;
}

HRESULT CMarkupFacade::GetUserVisible(int16_t user, int32_t* visible) {
  if (!visible) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->GetUserVisible(user, &value);
    *visible = ZeroOrOne(value);
    return hr;
  }
  CMarkupUserSet* set = UserAt(Context, user);
  *visible = set ? set->Visible : 0;
  return S_OK;
}

HRESULT CMarkupFacade::SetUserVisible(int16_t user, int32_t visible) {
  if (IKvLocalEngine* c = Forward()) return c->SetUserVisible(user, visible);
  if (CMarkupUserSet* set = UserAt(Context, user)) set->Visible = visible;
  return S_OK;
}

HRESULT CMarkupFacade::SetUserDeleted(int16_t user, int32_t mark) {
  if (IKvLocalEngine* c = Forward()) return c->SetUserDeleted(user, mark);
  if (CMarkupUserSet* set = UserAt(Context, user)) set->DeleteMark = mark;
  return S_OK;
}

HRESULT CMarkupFacade::PurgeDeletedUsers() {
  if (IKvLocalEngine* c = Forward()) return c->PurgeDeletedUsers();
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return S_OK;
  CMarkupUserSet* active = document->GetUser(document->ActiveUser);
  int kept = 0;
  for (int i = 0; i < document->UserCount; ++i) {
    CMarkupUserSet* set = document->Users[i];
    if (set->DeleteMark) {
      if (set == active) Context.Selecting = Context.Creating = 0;
      delete set;
      continue;
    }
    if (set == active) document->ActiveUser = static_cast<int16_t>(kept);
    document->Users[kept++] = set;
  }
  for (int i = kept; i < document->UserCount; ++i) document->Users[i] = nullptr;
  document->UserCount = static_cast<int16_t>(kept);
  if (document->ActiveUser >= document->UserCount) document->ActiveUser = 0;
  document->Changed = 1;
  return S_OK;
}

HRESULT CMarkupFacade::SetLayerVisible(int16_t layer, int32_t visible) {
  if (IKvLocalEngine* c = Forward()) return c->SetLayerVisible(layer, visible);
  if (layer >= 0 && layer < CMarkupContext::kLayerCount) Context.LayerVisible[layer] = visible;
  return S_OK;
}

// --- Settings of new elements ---

HRESULT CMarkupFacade::GetColor(COLORREF* color) {
  if (!color) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) return c->GetColor(color);
  CMarkupEntity* selected = Context.SelectedElement();
  *color = selected ? selected->Color : Context.CurColor;
  return S_OK;
}

HRESULT CMarkupFacade::SetColor(COLORREF color) {
  if (IKvLocalEngine* c = Forward()) return c->SetColor(color);
  if (CMarkupEntity* selected = Context.SelectedElement()) {
    selected->Color = color;
  } else {
    Context.CurColor = color;
  }
  return S_OK;
}

HRESULT CMarkupFacade::GetLayer(int32_t* layer) {
  if (!layer) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->GetLayer(&value);
    *layer = value;
    return hr;
  }
  CMarkupEntity* selected = Context.SelectedElement();
  *layer = selected ? selected->Layer : Context.CurLayer;
  return S_OK;
}

HRESULT CMarkupFacade::SetLayer(int32_t layer) {
  if (IKvLocalEngine* c = Forward()) return c->SetLayer(layer);
  if (CMarkupEntity* selected = Context.SelectedElement()) {
    selected->Layer = static_cast<int16_t>(layer);
  } else {
    Context.CurLayer = static_cast<int16_t>(layer);
  }
  return S_OK;
}

HRESULT CMarkupFacade::GetWidth(int32_t* width) {
  if (!width) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->GetWidth(&value);
    *width = value;
    return hr;
  }
  CMarkupEntity* selected = Context.SelectedElement();
  *width = selected ? static_cast<int32_t>(selected->Width) : Context.CurWidth;
  return S_OK;
}

HRESULT CMarkupFacade::SetWidth(int32_t width) {
  if (IKvLocalEngine* c = Forward()) return c->SetWidth(width);
  if (CMarkupEntity* selected = Context.SelectedElement()) {
    selected->Width = width;
  } else {
    Context.CurWidth = static_cast<int16_t>(width);
  }
  return S_OK;
}

HRESULT CMarkupFacade::SetRotation(int32_t degrees) {
  if (IKvLocalEngine* c = Forward()) return c->SetRotation(degrees);
  if (CMarkupEntity* selected = Context.SelectedElement()) {
    selected->Rotation = static_cast<int16_t>(degrees);
  } else {
    Context.CurRotation = static_cast<int16_t>(degrees);
  }
  return S_OK;
}

HRESULT CMarkupFacade::SetFreehandWidth(int32_t width) {
  if (IKvLocalEngine* c = Forward()) return c->SetFreehandWidth(width);
  if (CMarkupEntity* selected = Context.SelectedElement()) {
    selected->Width = width;
  } else {
    Context.FreehandWidth = static_cast<int16_t>(width);
  }
  return S_OK;
}

HRESULT CMarkupFacade::SetLineStyle(int32_t style) {
  if (IKvLocalEngine* c = Forward()) return c->SetLineStyle(style);
  // The selected element has no line style of its own yet; new elements take it.
  Context.CurLineStyle = style;
  return S_OK;
}

namespace {
// The font the setters change: the selected element's, else that of new elements.
LOGFONT& FontToChange(CMarkupContext& context) {
  CMarkupEntity* selected = context.SelectedElement();
  return selected ? selected->Font : context.CurFont;
}
}  // namespace

HRESULT CMarkupFacade::SetFontName(std::string_view face) {
  if (IKvLocalEngine* c = Forward()) return c->SetFontName(Bstr(face).get());
  CopyFace(&FontToChange(Context), face);
  return S_OK;
}

HRESULT CMarkupFacade::SetFontHeight(int32_t height) {
  if (IKvLocalEngine* c = Forward()) return c->SetFontHeight(height);
  // A character height is kept negative, as LOGFONT keeps it.
  FontToChange(Context).lfHeight = -height;
  return S_OK;
}

HRESULT CMarkupFacade::SetFontWeight(int32_t weight) {
  if (IKvLocalEngine* c = Forward()) return c->SetFontWeight(weight);
  FontToChange(Context).lfWeight = weight;
  return S_OK;
}

HRESULT CMarkupFacade::SetFontItalic(int32_t italic) {
  if (IKvLocalEngine* c = Forward()) return c->SetFontItalic(italic);
  FontToChange(Context).lfItalic = static_cast<BYTE>(italic);
  return S_OK;
}

HRESULT CMarkupFacade::SetFontUnderline(int32_t underline) {
  if (IKvLocalEngine* c = Forward()) return c->SetFontUnderline(underline);
  FontToChange(Context).lfUnderline = static_cast<BYTE>(underline);
  return S_OK;
}

HRESULT CMarkupFacade::SetFontCharset(int32_t charset) {
  if (IKvLocalEngine* c = Forward()) return c->SetFontCharset(charset);
  FontToChange(Context).lfCharSet = static_cast<BYTE>(charset);
  return S_OK;
}

HRESULT CMarkupFacade::SetFontPitch(int32_t pitch_and_family) {
  if (IKvLocalEngine* c = Forward()) return c->SetFontPitch(pitch_and_family);
  FontToChange(Context).lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  return S_OK;
}

// --- Facade settings and options ---

HRESULT CMarkupFacade::SetUserName(std::string_view name) {
  if (IKvLocalEngine* c = Forward()) return c->SetUserName(Bstr(name).get());
  Context.UserName.assign(name);
  CutUtf8(&Context.UserName, CMarkupContext::kUserNameBytes - 1);
  return S_OK;
}

HRESULT CMarkupFacade::SetMarkupFileExtension(std::string_view extension) {
  if (IKvLocalEngine* c = Forward()) return c->SetMarkupFileExtension(Bstr(extension).get());
  Context.FileExtension.assign(extension);
  CutUtf8(&Context.FileExtension, CMarkupContext::kExtensionBytes - 1);
  return S_OK;
}

HRESULT CMarkupFacade::SetFileType(int16_t type) {
  if (IKvLocalEngine* c = Forward()) return c->SetFileType(type);
  Context.FileType = type;
  return S_OK;
}

HRESULT CMarkupFacade::SetFolderType(int16_t type) {
  if (IKvLocalEngine* c = Forward()) return c->SetFolderType(type);
  Context.FolderType = type;
  return S_OK;
}

HRESULT CMarkupFacade::SetMarkupFolder(std::string_view folder) {
  if (IKvLocalEngine* c = Forward()) return c->SetMarkupFolder(Bstr(folder).get());
  if (folder.size() >= CMarkupContext::kFolderBytes) return E_INVALIDARG;
  Context.Folder.assign(folder);
  return S_OK;
}

HRESULT CMarkupFacade::SetPixelUnits(int32_t pixel_units) {
  if (IKvLocalEngine* c = Forward()) return c->SetPixelUnits(pixel_units);
  Context.PixelUnits = pixel_units;
  return S_OK;
}

HRESULT CMarkupFacade::SetEditClipOff(int32_t off) {
  if (IKvLocalEngine* c = Forward()) {
    c->SetEditClipOff(off);
    return S_OK;
  }
  Context.EditClipOff = off;
  return S_OK;
}

HRESULT CMarkupFacade::SetClaimOwnSet(int32_t claim) {
  if (IKvLocalEngine* c = Forward()) return c->SetClaimOwnSet(claim);
  Context.ClaimOwnSet = claim;
  return S_OK;
}

HRESULT CMarkupFacade::SetRevcloudStyle(int32_t style) {
  if (Forward()) return E_FAIL;
  Context.RevcloudStyle = style;
  return S_OK;
}

HRESULT CMarkupFacade::SetHideMeasureText(int32_t hide) {
  if (IKvLocalEngine* c = Forward()) return c->SetHideMeasureText(hide);
  Context.HideMeasureText = hide;
  return S_OK;
}

// --- Elements by handle ---

HRESULT CMarkupFacade::GetElementProperties(int32_t handle, MarkupElementProperties* p) {
  if (!p) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    SHORT type = p->Type, subtype = p->SubType, alternative = p->Alternative, layer = p->Layer, rotation = p->Rotation;
    LONG marker = p->Marker;
    COLORREF color = p->Color;
    double width = p->Width;
    HRESULT hr = c->GetElementProperties(handle, &type, &subtype, &alternative, &marker, &color, &layer, &width, &rotation);
    if (hr == S_OK) *p = {type, subtype, alternative, marker, color, layer, width, rotation};
    return hr;
  }
  CMarkupEntity* e = Context.FindElement(handle);
  if (!e) return S_FALSE;
  *p = {e->Type, e->SubType, e->Alternative, e->Marker, e->Color, e->Layer, e->Width, e->Rotation};
  return S_OK;
}

HRESULT CMarkupFacade::SetElementProperties(int32_t handle, const MarkupElementProperties& p) {
  if (IKvLocalEngine* c = Forward()) {
    return c->SetElementProperties(handle, p.Type, p.SubType, p.Alternative, p.Marker, p.Color, p.Layer, p.Width,
                                   p.Rotation);
  }
  CMarkupEntity* e = Context.FindActiveUserElement(handle);
  if (!e) return S_FALSE;
  e->Type = p.Type;
  e->SubType = p.SubType;
  e->Alternative = p.Alternative;
  e->Marker = p.Marker;
  e->Color = p.Color;
  e->Layer = p.Layer;
  e->Width = p.Width;
  e->Rotation = p.Rotation;
  Context.ActiveManager()->Changed = 1;
  return S_OK;
}

HRESULT CMarkupFacade::GetElementFont(int32_t handle, MarkupElementFont* font) {
  if (!font) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    Bstr face;
    LONG height = 0, weight = 0, italic = 0, underline = 0, charset = 0, pitch = 0;
    HRESULT hr = c->GetElementFont(handle, face.put(), &height, &weight, &italic, &underline, &charset, &pitch);
    if (hr != S_OK) return hr;
    TakeText(face, &font->Face, kFaceBytes);
    font->Height = height;
    font->Weight = weight;
    font->Italic = italic;
    font->Underline = underline;
    font->Charset = charset;
    font->PitchAndFamily = pitch;
    return S_OK;
  }
  CMarkupEntity* e = Context.FindActiveUserElement(handle);
  if (!e) return S_FALSE;
  font->Face = FaceOf(e->Font);
  font->Height = e->Font.lfHeight;
  font->Weight = e->Font.lfWeight;
  font->Italic = e->Font.lfItalic;
  font->Underline = e->Font.lfUnderline;
  font->Charset = e->Font.lfCharSet;
  font->PitchAndFamily = e->Font.lfPitchAndFamily;
  return S_OK;
}

HRESULT CMarkupFacade::SetElementFont(int32_t handle, const MarkupElementFont& font) {
  if (IKvLocalEngine* c = Forward()) {
    return c->SetElementFont(handle, Bstr(font.Face).get(), font.Height, font.Weight, font.Italic, font.Underline,
                             font.Charset, font.PitchAndFamily);
  }
  CMarkupEntity* e = Context.FindActiveUserElement(handle);
  if (!e) return S_FALSE;
  CopyFace(&e->Font, font.Face);
  e->Font.lfHeight = font.Height;
  e->Font.lfWeight = font.Weight;
  e->Font.lfItalic = static_cast<BYTE>(font.Italic);
  e->Font.lfUnderline = static_cast<BYTE>(font.Underline);
  e->Font.lfCharSet = static_cast<BYTE>(font.Charset);
  e->Font.lfPitchAndFamily = static_cast<BYTE>(font.PitchAndFamily);
  Context.ActiveManager()->Changed = 1;
  return S_OK;
}

HRESULT CMarkupFacade::GetElementCount(int32_t user, int32_t* count) {
  if (!count) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->GetElementCount(user, &value);
    *count = value;
    return hr;
  }
  CMarkupUserSet* set = UserAt(Context, user);
  *count = set ? set->Count : 0;
  return S_OK;
}

HRESULT CMarkupFacade::GetElementByIndex(int32_t user, int32_t index, int32_t* handle, MarkupElementProperties* p) {
  if (!handle || !p) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG found = 0, marker = 0;
    SHORT type = 0, subtype = 0, alternative = 0, layer = 0, rotation = 0;
    COLORREF color = 0;
    double width = 0.0;
    HRESULT hr = c->GetElementByIndex(user, index, &found, &type, &subtype, &alternative, &marker, &color, &layer,
                                      &width, &rotation);
    if (FAILED(hr)) return hr;
    *handle = found;
    *p = {type, subtype, alternative, marker, color, layer, width, rotation};
    return hr;
  }
  CMarkupUserSet* set = UserAt(Context, user);
  CMarkupEntity* e = set ? set->GetElement(index) : nullptr;
  if (!e) return E_FAIL;
  *handle = e->Handle;
  *p = {e->Type, e->SubType, e->Alternative, e->Marker, e->Color, e->Layer, e->Width, e->Rotation};
  return S_OK;
}

HRESULT CMarkupFacade::GetElementLengthArea(int32_t handle, double* length, double* area) {
  if (!length || !area) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) return c->GetElementLengthArea(handle, length, area);
  *length = 0.0;
  *area = 0.0;
  return S_OK;
}

HRESULT CMarkupFacade::GetElementBoundsInt(int32_t handle, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  if (!x1 || !y1 || !x2 || !y2) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG a = 0, b = 0, d = 0, e = 0;
    HRESULT hr = c->GetElementBoundsInt(handle, &a, &b, &d, &e);
    if (hr != S_OK) return hr;
    *x1 = a, *y1 = b, *x2 = d, *y2 = e;
    return S_OK;
  }
  if (!Context.FindElement(handle)) return S_FALSE;
  // The facade's own elements have no geometry yet.
  *x1 = *y1 = *x2 = *y2 = 0;
  return S_OK;
}

HRESULT CMarkupFacade::GetElementText(int32_t handle, std::string* text) {
  if (!text) return E_POINTER;
  text->clear();
  if (IKvLocalEngine* c = Forward()) {
    Bstr value;
    c->GetElementText(handle, value.put());
    TakeText(value, text, kElementTextBytes);
    return S_OK;
  }
  CMarkupEntity* e = Context.FindElement(handle);
  if (!e) return E_POINTER;
  if (e->Text.empty() || !IsTextElement(*e)) return E_FAIL;
  *text = e->Text;
  CutUtf8(text, kElementTextBytes - 1);
  return S_OK;
}

HRESULT CMarkupFacade::GetElementXml(int32_t handle, std::string* xml) {
  if (!xml) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    Bstr value;
    c->GetElementXml(handle, value.put());
    if (!value.IsNull()) *xml = value.Utf8();
    return S_OK;
  }
  // Elements are written as XML by the engine's markup files.
  return Context.FindElement(handle) ? E_NOTIMPL : E_FAIL;
}

HRESULT CMarkupFacade::GetElementCustomData(int32_t handle, std::string* data) {
  if (!data) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    Bstr value;
    c->GetElementCustomData(handle, value.put());
    if (!value.IsNull()) *data = value.Utf8();
    return S_OK;
  }
  CMarkupEntity* e = Context.FindElement(handle);
  if (!e) return E_FAIL;
  if (e->HasCustomData) *data = e->CustomData;
  return S_OK;
}

HRESULT CMarkupFacade::SetElementCustomData(int32_t handle, std::string_view data) {
  if (IKvLocalEngine* c = Forward()) return c->SetElementCustomData(handle, Bstr(data).get());
  CMarkupEntity* e = Context.FindElement(handle);
  if (!e) return E_FAIL;
  e->CustomData.assign(data);
  e->HasCustomData = true;
  if (CMarkupManager* document = Context.ActiveManager()) document->Changed = 1;
  return S_OK;
}

HRESULT CMarkupFacade::GetSelectedHandle(int32_t* handle) {
  if (!handle) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->GetSelectedHandle(&value);
    *handle = value;
    return hr;
  }
  *handle = 0;
  if (Context.Creating || Context.Selecting) {
    CMarkupUserSet* set = Context.ActiveUserSet();
    if (CMarkupEntity* e = set ? set->GetElement(set->CurrentIndex) : nullptr) *handle = e->Handle;
  }
  return S_OK;
}

HRESULT CMarkupFacade::CreateElementFromXml(int32_t user, std::string_view xml, int32_t* handle) {
  if (!handle) return E_POINTER;
  if (IKvLocalEngine* c = Forward()) {
    LONG value = 0;
    HRESULT hr = c->CreateElementFromXml(user, Bstr(xml).get(), &value);
    if (SUCCEEDED(hr)) *handle = value;
    return hr;
  }
  // Elements are read from XML by the engine's markup files.
  return Context.ActiveManager() ? E_NOTIMPL : E_FAIL;
}

HRESULT CMarkupFacade::DeleteElement(int32_t handle) {
  if (IKvLocalEngine* c = Forward()) return c->DeleteElement(handle);
  CMarkupEntity* e = Context.FindElement(handle);
  if (!e) return S_FALSE;
  e->Deleted = 1;
  Context.ActiveManager()->Changed = 1;
  return S_OK;
}

HRESULT CMarkupFacade::PushElement(int32_t handle, int32_t back) {
  if (IKvLocalEngine* c = Forward()) return c->PushElement(handle, back);
  CMarkupUserSet* set = Context.ActiveUserSet();
  if (!set) return S_OK;
  for (int i = 0; i < set->Count; ++i) {
    if (set->Elements[i]->Handle != handle) continue;
    CMarkupEntity* moved = set->Elements[i];
    if (back) {
      for (int j = i; j > 0; --j) set->Elements[j] = set->Elements[j - 1];
      set->Elements[0] = moved;
    } else {
      for (int j = i; j + 1 < set->Count; ++j) set->Elements[j] = set->Elements[j + 1];
      set->Elements[set->Count - 1] = moved;
    }
    Context.Selecting = 0;
    Context.ActiveManager()->Changed = 1;
    break;
  }
  return S_OK;
}

HRESULT CMarkupFacade::AttachCaption(int32_t handle, std::string_view caption) {
  if (IKvLocalEngine* c = Forward()) return c->AttachCaption(handle, Bstr(caption).get());
  // Caption elements come with the engine's elements.
  return Context.FindElement(handle) ? E_NOTIMPL : E_FAIL;
}

HRESULT CMarkupFacade::SelectElement(int32_t handle) {
  if (IKvLocalEngine* c = Forward()) return c->SelectElement(handle);
  CMarkupUserSet* set = Context.ActiveUserSet();
  if (!set) return E_FAIL;
  for (int i = 0; i < set->Count; ++i) {
    if (set->Elements[i]->Handle != handle) continue;
    set->CurrentIndex = static_cast<int16_t>(i);
    Context.Selecting = 1;
    OnElementPicked(handle);
    return S_OK;
  }
  return E_FAIL;
}

}  // namespace lumen::control
