// The facade's operations on whole markup documents and user sets: creating, selecting, loading,
// drawing, saving and closing them, mouse input, users and layers, the editing commands on the
// active user's selection, markup XML and the facade's options.
//
// Markup files, drawing and mouse editing come with the user sets and the file transport; until
// then these operations answer as for markup documents whose users hold no drawable elements, and a
// save of elements they cannot yet write says so (E_NOTIMPL) instead of reporting success.
#include <cmath>
#include <new>

#include "control/content/document_file.h"
#include "control/core/number_conversions.h"
#include "control/core/xml_node.h"
#include "control/markup/markup_entity_xml.h"
#include "control/markup/markup_facade.h"

#include "control/markup/markup_draw_stamp.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_xml_writer.h"
#include "control/markup/markup_facade_border.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_names.h"
#include "interfaces/local_engine.h"
#include "kernel/locale_info.h"
#include "ui/winuser.h"

namespace lumen::control {

namespace {

using lumen::Bstr;

std::string UserDateText(const SYSTEMTIME& time) {
  if (time.wYear == 0) return {};
  char date[64] = {};
  char clock[32] = {};
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof(date)) <= 0) date[0] = '\0';
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, sizeof(clock)) <= 0) clock[0] = '\0';
  return std::string(date) + " - " + clock;
}

// The two values the component reads of a document's engine document: its handle for loading, its
// view for drawing. 0 for a document without an engine document.
LONG EngineDocumentHandle(CDocumentFile* document) {
  LONG value = 0;
  if (document && document->EngineDocument) document->EngineDocument->GetDocumentHandle(&value);
  return value;
}
LONG EngineViewHandle(CDocumentFile* document) {
  LONG value = 0;
  if (document && document->EngineDocument) document->EngineDocument->GetViewHandle(&value);
  return value;
}

}  // namespace

// --- Options ---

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

// --- Markup documents ---

HRESULT CMarkupFacade::CreateMarkupDocument(std::string_view key) {
  if (IKvLocalEngine* c = Forward(kOpCreateMarkupDocument)) return c->CreateMarkupDocument(Bstr(key).get());
  return AddDocument(key, {}, {});
}

HRESULT CMarkupFacade::CreateMarkupDocumentFile(std::string_view key, std::string_view markup_file) {
  if (IKvLocalEngine* c = Forward(kOpCreateMarkupDocumentFile))
    return c->CreateMarkupDocumentFile(Bstr(key).get(), Bstr(markup_file).get());
  return AddDocument(key, markup_file, {});
}

HRESULT CMarkupFacade::CreateMarkupDocumentWithFiles(std::string_view key, std::string_view file_list) {
  if (IKvLocalEngine* c = Forward(kOpCreateMarkupDocumentWithFiles))
    return c->CreateMarkupDocumentWithFiles(Bstr(key).get(), Bstr(file_list).get());
  return AddDocument(key, {}, file_list);
}

HRESULT CMarkupFacade::CloseMarkupDocument(std::string_view key) {
  if (IKvLocalEngine* c = Forward(kOpCloseMarkupDocument)) return c->CloseMarkupDocument(Bstr(key).get());
  Context.LastError = kMarkupNoError;
  Context.Selecting = 0;
  for (int i = 0; i < Context.DocumentCount;) {
    if (Context.Documents[i]->Key != key) {
      ++i;
      continue;
    }
    delete Context.Documents[i];
    for (int j = i; j + 1 < Context.DocumentCount; ++j) Context.Documents[j] = Context.Documents[j + 1];
    Context.Documents[--Context.DocumentCount] = nullptr;
    // The active index keeps pointing at the same document; closing the active one makes the one
    // before it active. (Lowering it for any close would switch the active document when a
    // document behind it closes.)
    if (Context.ActiveDocument > i || (Context.ActiveDocument == i && i > 0)) --Context.ActiveDocument;
    if (Context.ActiveDocument >= Context.DocumentCount) Context.ActiveDocument = 0;
  }
  return S_OK;
}

HRESULT CMarkupFacade::SelectMarkupDocumentByName(std::string_view key) {
  if (IKvLocalEngine* c = Forward(kOpSelectMarkupDocumentByName))
    return c->SelectMarkupDocumentByName(Bstr(key).get());
  Context.LastError = kMarkupNoError;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    MakeActive(i, true);
    return S_OK;
  }
  Context.LastError = kMarkupNameNotFound;
  return E_FAIL;
}

HRESULT CMarkupFacade::SelectMarkupDocument(std::string_view key, CDocumentFile* document) {
  if (IKvLocalEngine* c = Forward(kOpSelectMarkupDocument))
    return c->SelectMarkupDocument(Bstr(key).get(), EngineViewHandle(document));
  bool found = false;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    MakeActive(i, false);
    found = true;
  }
  if (!found) return E_FAIL;
  if (document) {
    Context.OriginX = TruncToInt(document->OffsetX);
    Context.OriginY = TruncToInt(document->OffsetY);
  }
  return S_OK;
}

HRESULT CMarkupFacade::LoadMarkup(std::string_view key, std::string_view layout, CDocumentFile* document,
                                  int32_t page) {
  if (IKvLocalEngine* c = Forward(kOpLoadMarkup))
    return c->LoadMarkup(Bstr(key).get(), Bstr(layout).get(), EngineDocumentHandle(document));
  Context.LastError = kMarkupNoError;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    CMarkupManager* markup = Context.Documents[i];
    if (markup->Key != key) continue;
    MakeActive(i, true);
    markup->LayoutName.assign(layout);
    if (document) markup->FilterName = document->FilterName;
    markup->LoadMarkup(document, page);
  }
  return Context.LastError != kMarkupNoError ? E_FAIL : S_OK;
}

HRESULT CMarkupFacade::DrawMarkup(std::string_view key, HDC dc, CDocumentFile* document, COLORREF background,
                                  int32_t background_flag, int32_t x, int32_t y) {
  if (IKvLocalEngine* c = Forward(kOpDrawMarkup)) {
    c->DrawMarkup(Bstr(key).get(), dc, background, background_flag, x, y, EngineViewHandle(document));
    return S_OK;
  }
  Context.OriginX = background_flag ? 0 : x;
  Context.OriginY = background_flag ? 0 : y;
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    MakeActive(i, true);
    Context.Documents[i]->Draw(dc, background, background_flag);
  }
  return S_OK;
}

HRESULT CMarkupFacade::DrawAttached(std::string_view key, HDC dc, CDocumentFile*, COLORREF background,
                                    int32_t background_flag, int32_t x, int32_t y, int32_t printer_value) {
  if (IKvLocalEngine* c = Forward(kOpDrawAttached))
    return c->DrawMarkup(Bstr(key).get(), dc, background, background_flag, x, y, printer_value);
  return S_OK;
}

HRESULT CMarkupFacade::DrawToExport(IUnknown* sink) {
  if (IKvLocalEngine* c = Forward(kOpDrawToExport)) {
    c->DrawToExport(sink);
    return S_OK;
  }
  Context.LastError = kMarkupNoError;
  if (CMarkupManager* document = Context.ActiveManager()) document->DrawToSinkAll(sink);
  return Context.LastError != kMarkupNoError ? E_FAIL : S_OK;
}

HRESULT CMarkupFacade::DrawPointMarker(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y) {
  if (IKvLocalEngine* c = Forward(kOpDrawPointMarker)) return c->DrawPointMarker(dc, show, shape, color, x, y);
  if (CMarkupManager* document = Context.ActiveManager()) document->DrawSnapMark(dc, show, shape, color, x, y);
  return S_OK;
}

HRESULT CMarkupFacade::IsChanged(int32_t* changed) {
  if (!changed) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpIsChanged)) return ReadComponent(&IKvLocalEngine::IsChanged, c, changed, true);
  CMarkupManager* document = Context.ActiveManager();
  *changed = document ? ZeroOrOne(document->Changed) : 0;
  return S_OK;
}

HRESULT CMarkupFacade::CanSave(int32_t* can_save) {
  if (!can_save) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpCanSave)) return ReadComponent(&IKvLocalEngine::CanSave, c, can_save, true);
  CMarkupManager* document = Context.ActiveManager();
  *can_save = document ? ZeroOrOne(document->HasElements) : 0;
  return S_OK;
}

HRESULT CMarkupFacade::CanUndo(int32_t* can_undo) {
  if (!can_undo) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpCanUndo)) return ReadComponent(&IKvLocalEngine::CanUndo, c, can_undo, true);
  CMarkupManager* document = Context.ActiveManager();
  *can_undo = document ? ZeroOrOne(document->UndoAvailable) : 0;
  return S_OK;
}

HRESULT CMarkupFacade::Undo() {
  if (IKvLocalEngine* c = Forward(kOpUndo)) return c->Undo();
  if (CMarkupManager* document = Context.ActiveManager()) document->Undo();
  return S_OK;
}

HRESULT CMarkupFacade::EndEdit() {
  if (IKvLocalEngine* c = Forward(kOpEndEdit)) return c->EndEdit();
  if (CMarkupManager* document = Context.ActiveManager()) document->EndEdit();
  return S_OK;
}

// --- Files and XML ---

HRESULT CMarkupFacade::Refresh() {
  if (IKvLocalEngine* c = Forward(kOpRefresh)) return c->Refresh();
  Context.LastError = kMarkupNoError;
  return S_OK;
}

HRESULT CMarkupFacade::SaveMarkup() {
  if (IKvLocalEngine* c = Forward(kOpSaveMarkup)) return c->SaveMarkup();
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  document->MarkupFileName.clear();
  return lumen::control::SaveMarkupFile(*document, 0) && Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SaveMarkupAs(std::string_view path) {
  if (IKvLocalEngine* c = Forward(kOpSaveMarkupAs)) return c->SaveMarkupAs(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  // The name comes from a script or host: it must stay among the document's markup places.
  std::string target;
  if (!ResolveMarkupTargetName(document->Key, MarkupFileSettingsOf(Context), path, &target)) {
    Context.LastError = kMarkupCreateFailed;
    return E_FAIL;
  }
  StoreText(&document->MarkupFileName, target, CMarkupManager::kKeyBytes);
  return lumen::control::SaveMarkupFile(*document, 0) && Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SaveMarkupToUrl(std::string_view target, int32_t use_post) {
  // The component takes the target alone.
  if (IKvLocalEngine* c = Forward(kOpSaveMarkupToUrl)) return c->SaveMarkupToUrl(Bstr(target).get());
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  return lumen::control::SaveMarkupToUrl(*document, target, use_post) && Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SaveXml(std::string_view path) {
  if (IKvLocalEngine* c = Forward(kOpSaveXml)) return c->SaveXml(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  SaveMarkupXmlFile(document, path);
  return Context.LastError != kMarkupNoError ? E_FAIL : S_OK;
}

std::vector<std::string> CMarkupFacade::TakeUntoldDamage() {
  std::vector<std::string> texts;
  CMarkupManager* document = Attached ? nullptr : Context.ActiveManager();
  if (!document) return texts;
  for (MarkupFileDamage& damage : document->Damaged) {
    if (damage.Told) continue;
    damage.Told = true;
    texts.push_back(damage.Describe());
  }
  return texts;
}

void CMarkupFacade::AllowReplacingDamagedFiles() {
  if (CMarkupManager* document = Attached ? nullptr : Context.ActiveManager()) document->ReplaceDamaged = 1;
}

HRESULT CMarkupFacade::FitBackground(int width, int height) {
  CMarkupManager* document = Attached ? nullptr : Context.ActiveManager();
  return document && document->FitBackground(width, height) ? S_OK : E_FAIL;
}

uint64_t CMarkupFacade::DrawStamp() const {
  const CMarkupManager* document = Attached ? nullptr : Context.ActiveManager();
  return document ? MarkupDrawStamp(*document) : 0;
}

HRESULT CMarkupFacade::ImportMarkupFile(std::string_view path) {
  if (IKvLocalEngine* c = Forward(kOpImportMarkupFile)) return c->ImportMarkupFile(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  CMarkupUserSet* set = Context.ActiveUserSet();
  if (!set) return E_FAIL;
  lumen::control::ImportMarkupFile(*set, path);
  return Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::GetMarkupXml(std::string* xml) {
  if (!xml) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetMarkupXml)) {
    Bstr text;
    c->GetMarkupXml(text.put());
    TakeWholeText(text, xml);
    return S_OK;
  }
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  CMarkupStringSink sink(&Context);
  try {
    WriteMarkupXml(document, &sink);
    *xml = sink.TakeText();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CMarkupFacade::SetMarkupXml(std::string_view xml) {
  if (IKvLocalEngine* c = Forward(kOpSetMarkupXml)) return c->SetMarkupXml(Bstr(xml).get());
  if (!Context.ActiveManager()) return E_FAIL;
  const std::string text(xml);
  XmlNode root;
  if (!root.Load(text.c_str())) return S_OK;  // not XML: the markup stays as it is
  CMarkupManager* document = Context.ActiveManager();
  // Markup from elsewhere (a collaboration session's) never replaces the local user's unsaved work:
  // while the document has changes, the active user's set stays and only the others are replaced.
  CMarkupUserSet* keep = document->Changed ? document->ActiveSet() : nullptr;
  if (!keep) Context.Selecting = Context.Creating = 0;  // the edited element goes with its set
  return ReadMarkupXml(document, root, keep) ? S_OK : E_FAIL;
}

// --- Users and layers ---

HRESULT CMarkupFacade::GetUserCount(int16_t* count) {
  if (!count) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetUserCount)) return c->GetUserCount(count);
  CMarkupManager* document = Context.ActiveManager();
  *count = document ? document->UserCount : 0;
  return S_OK;
}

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
  if (IKvLocalEngine* c = Forward(kOpGetUserVisible)) {
    LONG value = 0;
    const HRESULT hr = c->GetUserVisible(user, &value);
    *visible = ZeroOrOne(value);
    return hr;
  }
  CMarkupUserSet* set = Context.UserAt(user);
  *visible = set ? set->Visible : 0;
  return S_OK;
}

HRESULT CMarkupFacade::SetUserVisible(int16_t user, int32_t visible) {
  if (IKvLocalEngine* c = Forward(kOpSetUserVisible)) return c->SetUserVisible(user, visible);
  if (CMarkupUserSet* set = Context.UserAt(user)) set->Visible = visible;
  return S_OK;
}

HRESULT CMarkupFacade::SetUserDeleted(int16_t user, int32_t mark) {
  if (IKvLocalEngine* c = Forward(kOpSetUserDeleted)) return c->SetUserDeleted(user, mark);
  if (CMarkupUserSet* set = Context.UserAt(user)) set->DeleteMark = mark;
  return S_OK;
}

HRESULT CMarkupFacade::PurgeDeletedUsers() {
  if (IKvLocalEngine* c = Forward(kOpPurgeDeletedUsers)) return c->PurgeDeletedUsers();
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return S_OK;
  CMarkupUserSet* active = document->ActiveSet();
  if (active && active->DeleteMark) Context.Selecting = Context.Creating = 0;
  lumen::control::PurgeDeletedUsers(*document);
  return Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SetLayerVisible(int16_t layer, int32_t visible) {
  if (IKvLocalEngine* c = Forward(kOpSetLayerVisible)) return c->SetLayerVisible(layer, visible);
  if (layer >= 0 && layer < CMarkupContext::kLayerCount) Context.LayerVisible[layer] = visible;
  return S_OK;
}

HRESULT CMarkupFacade::GetLayerVisible(int16_t layer, int32_t* visible) {
  if (!visible) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetLayerVisible)) {
    LONG value = 0;
    const HRESULT hr = c->GetLayerVisible(layer, &value);
    *visible = ZeroOrOne(value);
    return hr;
  }
  *visible = layer >= 0 && layer < CMarkupContext::kLayerCount ? Context.LayerVisible[layer] : 0;
  return S_OK;
}

HRESULT CMarkupFacade::CreateConsolidationUser(std::string_view name) {
  if (IKvLocalEngine* c = Forward(kOpCreateConsolidationUser))
    return c->CreateConsolidationUser(Bstr(name).get());
  if (CMarkupManager* document = Context.ActiveManager()) document->CreateConsolidationUser(name);
  return S_OK;
}

HRESULT CMarkupFacade::AddConsolidationElement(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (auto answer = AnswerWhenAttached(kOpAddConsolidationElement)) return *answer;
  if (CMarkupManager* document = Context.ActiveManager()) document->AddConsolidationElement(x1, y1, x2, y2);
  return S_OK;
}

// --- Editing the active user's selection ---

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

// --- Mouse and key input ---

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
