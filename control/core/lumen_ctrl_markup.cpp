// The markup members of _DLumen: settings of new elements, the markup layer table, the users of the
// active markup document, rights, markup file settings, document-wide operations and the two default
// markup fonts. The members of single elements are in lumen_ctrl_markup_elements.cpp.
//
// Every member that needs the markup facade answers the empty value (0, 0.0, an empty text) while the
// control's window, and with it the facade, does not exist yet.
#include <cstdio>
#include <cstring>

#include "control/content/document_file.h"
#include "control/core/lumen_ctrl.h"
#include "control/core/markup_extension.h"
#include "control/core/text_limits.h"
#include "control/frame/main_frame.h"
#include "control/markup/markup_facade.h"
#include "control/view/markup_damage_prompt.h"
#include "control/view/panorel_view.h"
#include "oleauto/dispatch_table.h"
#include "oleauto/ole_color.h"

namespace lumen::control {

namespace {

// The capacity of the layer table State.LayerInfo, and so the bound for every layer index below.
constexpr int kLayerRecords = CControlState::kLayerRecords;
// Commands the layer and user dialogs and the markup preferences are opened with.
constexpr UINT kCommandMarkupLayers = 32793;
constexpr UINT kCommandMarkupUsers = 32914;
constexpr UINT kCommandMarkupPreferences = 32797;

// Tests against the capacity of the table, not against the number of layers in use. With three
// layers in use, layer 5 can still be named or switched, but SetMarkupLayers resets that record
// when it brings it into use, so the count should be raised first.
bool IsLayer(int32_t layer) { return layer >= 0 && layer < kLayerRecords; }

// The state's font of a FontType; null for any other type.
LOGFONT* FontOf(CControlState& state, int32_t font_type) {
  // AllFonts gives null here as well: the two fonts may differ, so a get with it has no single
  // answer and returns the empty value.
  if (font_type == TextFont) return &state.TextFont;
  if (font_type == MeasureFont) return &state.MeasureFont;
  return nullptr;
}

// Calls `change` on every state font a put with this FontType writes.
template <class F>
void ForFontsOf(CControlState& state, int32_t font_type, F change) {
  // Only puts accept AllFonts, and then change runs twice, once for each font. A type that is not
  // known runs it not at all.
  if (font_type == AllFonts) {
    change(state.TextFont);
    change(state.MeasureFont);
  } else if (LOGFONT* font = FontOf(state, font_type)) {
    change(*font);
  }
}

}  // namespace

// --- What the members act on ---

CMarkupFacade* CLumenCtrl::Facade() const { return State.Facade; }
CDocumentFile* CLumenCtrl::ActiveDocument() const { return State.GetActiveDocument(); }

// Null without an active document or a frame, and whatever the frame answers otherwise. Callers
// test this one pointer and need not ask for the document again.
CPanorelView* CLumenCtrl::ActiveView() const {
  if (!ActiveDocument() || !Frame()) return nullptr;
  return Frame()->GetActiveDocView();
}

void CLumenCtrl::RedrawActiveView() {
  // ActiveView answers a view only when Frame() is set, so the frame can be used here without a
  // test of its own.
  if (ActiveView()) Frame()->RedrawActiveView();
}

// For members that act on the markups of a document. The facade can exist with no document open,
// so those members must not use Facade() alone; settings for new elements may.
CMarkupFacade* CLumenCtrl::DocumentFacade() const { return ActiveDocument() ? Facade() : nullptr; }

// The index is tested in 32 bits before it is narrowed to the engine's 16. Narrowed first, 65536
// would turn into 0 and read the first user. Since count starts at 0, no index passes when there
// are no users.
bool CLumenCtrl::ReadUserInfo(int32_t user, MarkupUserInfo* info) const {
  CMarkupFacade* facade = Facade();
  int16_t count = 0;
  if (!facade || FAILED(facade->GetUserCount(&count)) || user < 0 || user >= count) return false;
  return SUCCEEDED(facade->GetUserInfo(static_cast<int16_t>(user), info));
}

// --- Settings of new elements ---

int32_t CLumenCtrl::GetMarkupLayer() {
  int32_t layer = 0;
  if (Facade()) Facade()->GetLayer(&layer);
  return layer;
}

// The number is also kept in State, even while no facade exists. The getter does not read that
// copy: it answers from the facade alone.
void CLumenCtrl::SetMarkupLayer(int32_t layer) {
  if (Facade()) Facade()->SetLayer(layer);
  State.MarkupLayer = layer;
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetMarkupWidth() {
  int32_t width = 0;
  if (Facade()) Facade()->GetWidth(&width);
  return width;
}

void CLumenCtrl::SetMarkupWidth(int32_t width) {
  if (Facade()) Facade()->SetWidth(width);
  SetModifiedFlag();
}

uint32_t CLumenCtrl::GetMarkupColor() {
  // Without the facade the colour a put stored is what new elements will get.
  COLORREF color = State.MarkupColor;
  if (Facade()) Facade()->GetColor(&color);
  // Clears the top byte, so the host gets a plain colour: 0x020000FF becomes 0x000000FF, which is
  // red.
  return color & 0x00FFFFFF;
}

// The host's colour is translated once and the result stored, so State and the facade hold the
// same value and the getter can fall back on State.
void CLumenCtrl::SetMarkupColor(uint32_t color) {
  State.MarkupColor = TranslateHostColor(color);
  if (Facade()) Facade()->SetColor(State.MarkupColor);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetMarkupUnit() { return State.MarkupUnitDisplay == 0 ? DocUnits : DispUnits; }

// A unit other than the two known ones leaves the stored choice as it is. The facade is then given
// the current choice again, which is 1 for DispUnits and 0 for DocUnits.
void CLumenCtrl::SetMarkupUnit(int32_t unit) {
  if (unit == DispUnits) State.MarkupUnitDisplay = 1;
  if (unit == DocUnits) State.MarkupUnitDisplay = 0;
  if (Facade()) Facade()->SetUnit(State.MarkupUnitDisplay);
  SetModifiedFlag();
}

// --- Markup layers ---

int32_t CLumenCtrl::GetMarkupLayers() { return State.MarkupLayerCount; }

// Only a raise runs the loop. Going from 2 to 4 resets records 2 and 3, which become Markup Layer
// 3 and Markup Layer 4; going back to 2 changes the count alone. A negative or unchanged count
// returns without marking the control modified.
void CLumenCtrl::SetMarkupLayers(int32_t count) {
  if (count < 0) return;
  // The cut must come before the loop, which would otherwise write past the end of LayerInfo. It
  // also comes before the comparison, so asking for too many layers when the table is full counts
  // as no change.
  if (count > kLayerRecords) count = kLayerRecords;
  if (count == State.MarkupLayerCount) return;
  // Records that come (back) into use start afresh; records beyond a lowered count keep what they had
  // until a later raise.
  for (int i = State.MarkupLayerCount; i < count; ++i) {
    CMarkupLayerInfo& record = State.LayerInfo[i];
    // Large enough for any int: 13 characters of text, at most 11 for the number and the
    // terminator make 25.
    char name[32];
    std::snprintf(name, sizeof(name), "Markup Layer %d", i + 1);
    record.Name = name;
    record.State = 1;
    record.SavedVisible = 0;
    record.DialogFlag = 0;
    // The colour table is used in rounds of 256, so record 256 gets the colour of record 0 and
    // record 300 that of record 44.
    record.Color = CControlState::LayerTableColor(i % 256);
  }
  State.MarkupLayerCount = count;
  SetModifiedFlag();
}

// The answer 1 means the record was written and 0 that the layer lies outside the table.
int32_t CLumenCtrl::MarkupDefineLayer(int32_t layer, std::string name, int32_t can_toggle) {
  if (!IsLayer(layer)) return 0;
  State.LayerInfo[layer].Name = std::move(name);
  State.LayerInfo[layer].CanToggle = can_toggle != 0 ? 1 : 0;
  return 1;
}

int32_t CLumenCtrl::GetMarkupLayerState(int32_t layer) { return IsLayer(layer) ? State.LayerInfo[layer].State : 0; }

void CLumenCtrl::SetMarkupLayerState(int32_t layer, int32_t state) {
  if (!IsLayer(layer)) return;
  // The record is written in any case; the facade is told only while a document is active. The
  // facade gets the value from the record, so both hold the same 0 or 1.
  State.LayerInfo[layer].State = state != 0 ? 1 : 0;
  if (CMarkupFacade* facade = DocumentFacade())
    facade->SetLayerVisible(static_cast<int16_t>(layer), State.LayerInfo[layer].State);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetMarkupLayerName(int32_t layer) {
  return IsLayer(layer) ? State.LayerInfo[layer].Name : std::string();
}

void CLumenCtrl::SetMarkupLayerName(int32_t layer, std::string name) {
  if (!IsLayer(layer)) return;
  State.LayerInfo[layer].Name = std::move(name);
  SetModifiedFlag();
}

// --- Users ---

int32_t CLumenCtrl::GetMarkupUsers() {
  int16_t count = 0;
  if (Facade()) Facade()->GetUserCount(&count);
  return count;
}

// The user index is passed to the facade unchecked; count starts at 0 and stays so if the facade
// writes nothing.
int32_t CLumenCtrl::GetMarkupElements(int32_t user) {
  int32_t count = 0;
  if (Facade()) Facade()->GetElementCount(user, &count);
  return count;
}

int32_t CLumenCtrl::GetMarkupUserState(int32_t user) {
  // GetMarkupUsers answers 0 without a facade, so no index gets past this line then. That is why
  // Facade() is used below without a test; SetMarkupUserState relies on the same rule.
  if (user < 0 || user >= GetMarkupUsers()) return 0;
  int32_t visible = 0;
  Facade()->GetUserVisible(static_cast<int16_t>(user), &visible);
  return visible;
}

void CLumenCtrl::SetMarkupUserState(int32_t user, int32_t visible) {
  if (user < 0 || user >= GetMarkupUsers()) return;
  Facade()->SetUserVisible(static_cast<int16_t>(user), visible);
  SetModifiedFlag();
}

// The name, file and date getters each read the full record and return one field. An index out of
// range or a failed read gives an empty text.
std::string CLumenCtrl::GetMarkupUserName(int32_t user) {
  MarkupUserInfo info;
  return ReadUserInfo(user, &info) ? info.Name : std::string();
}

std::string CLumenCtrl::GetMarkupUserFile(int32_t user) {
  MarkupUserInfo info;
  return ReadUserInfo(user, &info) ? info.File : std::string();
}

std::string CLumenCtrl::GetMarkupUserDate(int32_t user) {
  MarkupUserInfo info;
  return ReadUserInfo(user, &info) ? info.Date : std::string();
}

// Deletes every user whose name matches exactly, case included. With the users A, B, A and the
// name A, indexes 0 and 2 are marked, one purge removes both, and the answer is 1.
int32_t CLumenCtrl::MarkupDeleteUser(std::string name) {
  CMarkupFacade* facade = Facade();
  if (!facade) return 0;
  const int32_t count = GetMarkupUsers();
  bool matched = false;
  for (int32_t user = 0; user < count; ++user) {
    MarkupUserInfo info;
    if (!ReadUserInfo(user, &info) || info.Name != name) continue;
    // Users are only marked inside the loop. Removing them here could shift the indexes that the
    // loop and its count still rely on.
    facade->SetUserDeleted(static_cast<int16_t>(user), 1);
    matched = true;
  }
  // Without a match there is nothing to purge, and users that were marked deleted by other means
  // are not touched by this call.
  if (!matched) return 0;
  facade->PurgeDeletedUsers();
  return 1;
}

// --- Rights ---

int32_t CLumenCtrl::GetAdministratorMode() { return State.AdministratorMode ? 1 : 0; }
// The four rights here are stored as 0 or 1 and only kept in State; nothing is passed to the
// facade.
void CLumenCtrl::SetAdministratorMode(int32_t on) {
  State.AdministratorMode = on != 0 ? 1 : 0;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetMarkupLayerChange() { return State.MarkupLayerChange ? 1 : 0; }
void CLumenCtrl::SetMarkupLayerChange(int32_t on) {
  State.MarkupLayerChange = on != 0 ? 1 : 0;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetMarkupColorChange() { return State.MarkupColorChange ? 1 : 0; }
void CLumenCtrl::SetMarkupColorChange(int32_t on) {
  State.MarkupColorChange = on != 0 ? 1 : 0;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetMarkupUserDelete() { return State.MarkupUserDelete ? 1 : 0; }
void CLumenCtrl::SetMarkupUserDelete(int32_t on) {
  State.MarkupUserDelete = on != 0 ? 1 : 0;
  SetModifiedFlag();
}

// --- Markup files ---

int32_t CLumenCtrl::GetMarkupFileType() { return State.FileType; }
// The field is set before ApplyMarkupPreferences, which is not passed the new value. The extension
// and folder setters below follow the same order.
void CLumenCtrl::SetMarkupFileType(int32_t type) {
  State.FileType = type;
  State.ApplyMarkupPreferences(0);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetMarkupFileExtension() { return State.FileExt; }
// Both checks throw before State is touched, so a refused extension leaves the old one in force
// and the control unmodified.
void CLumenCtrl::SetMarkupFileExtension(std::string extension) {
  // The markup engine keeps the extension in a field of 260 bytes with its terminator.
  if (extension.size() >= CMarkupContext::kExtensionBytes)
    lumen::ThrowDispatchError(E_INVALIDARG, "The markup file extension is too long.");
  if (IsDocumentExtension(extension))
    lumen::ThrowDispatchError(E_INVALIDARG, "The markup file extension \"" + extension +
                                              "\" is that of documents a format filter opens; markup files need one of their own.");
  State.FileExt = std::move(extension);
  State.ApplyMarkupPreferences(0);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetMarkupFolderPath() { return State.Folder; }
// The comparison is >= because the size does not count the terminator: the longest path accepted
// is one byte shorter than kFolderBytes.
void CLumenCtrl::SetMarkupFolderPath(std::string folder) {
  // A folder the markup engine cannot hold would be cut into another folder: refused whole.
  if (folder.size() >= CMarkupContext::kFolderBytes)
    lumen::ThrowDispatchError(E_INVALIDARG, "The markup folder path is too long.");
  State.Folder = std::move(folder);
  State.ApplyMarkupPreferences(0);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetMarkupFolderType() { return State.FolderType; }
void CLumenCtrl::SetMarkupFolderType(int32_t type) {
  State.FolderType = type;
  State.ApplyMarkupPreferences(0);
  SetModifiedFlag();
}

// --- Document-wide operations ---

int32_t CLumenCtrl::GetMarkupCanUndo() {
  int32_t can_undo = 0;
  if (Facade()) Facade()->CanUndo(&can_undo);
  // The facade's value is reduced to 0 or 1; without a facade the initial 0 is answered.
  return can_undo ? 1 : 0;
}

int32_t CLumenCtrl::GetMarkupChanged() {
  int32_t changed = 0;
  if (Facade()) Facade()->IsChanged(&changed);
  return changed ? 1 : 0;
}

// A 0 stands for no handle: no document, no facade, or nothing written by the facade.
int32_t CLumenCtrl::GetMarkupElementHandle() {
  int32_t handle = 0;
  if (CMarkupFacade* facade = DocumentFacade()) facade->GetSelectedHandle(&handle);
  return handle;
}

std::string CLumenCtrl::GetMarkupXmlData() {
  std::string xml;
  if (CMarkupFacade* facade = DocumentFacade()) facade->GetMarkupXml(&xml);
  return xml;
}

// The view is redrawn after the new markups are in place. Without a document the text is dropped
// and only the modified flag is set.
void CLumenCtrl::SetMarkupXmlData(std::string xml) {
  if (CMarkupFacade* facade = DocumentFacade()) {
    facade->SetMarkupXml(xml);
    RedrawActiveView();
  }
  SetModifiedFlag();
}

int32_t CLumenCtrl::MarkupUndo() {
  if (Facade()) Facade()->Undo();
  return 0;
}

int32_t CLumenCtrl::MarkupRefresh() {
  if (CMarkupFacade* facade = DocumentFacade()) {
    facade->Refresh();
    RedrawActiveView();
  }
  return 0;
}

// The answer is 0 when the save worked, but also when there was nothing to save with or the host
// refused; only a failed save answers E_FAIL. The saved event is fired after success alone.
int32_t CLumenCtrl::MarkupSave() {
  CDocumentFile* document = ActiveDocument();
  CMarkupFacade* facade = Facade();
  if (!document || !facade) return 0;
  // With a configuration active the target is an address, and the host's save event is not raised.
  // The post address is preferred and marked by 1, otherwise the file address is used with 0. The
  // saved event names the file address in both cases.
  if (State.XmlConfigActive) {
    const HRESULT saved = State.MarkupPostUrl.empty() ? facade->SaveMarkupToUrl(State.MarkupFileUrl, 0)
                                                      : facade->SaveMarkupToUrl(State.MarkupPostUrl, 1);
    if (FAILED(saved)) return E_FAIL;
    FireRedlineFileSaved(State.MarkupFileUrl);
    return 0;
  }
  std::string name;
  // The host is asked before anything is written. It may stop the save, or supply a name: an empty
  // name saves to the usual place, any other goes to SaveMarkupAs.
  if (!NotifyRedlineFileSave(document->TabName, &name)) return 0;
  const HRESULT saved = SaveWithConsentForDamagedFiles(
      m_hWnd, &State, [&] { return name.empty() ? facade->SaveMarkup() : facade->SaveMarkupAs(name); });
  if (FAILED(saved)) return E_FAIL;
  // Reports the name as the host left it, so it is empty when the markups went to their usual
  // place.
  FireRedlineFileSaved(name);
  return 0;
}

int32_t CLumenCtrl::MarkupLayerDialog() {
  if (CPanorelView* view = ActiveView()) view->PostMessage(WM_COMMAND, kCommandMarkupLayers, 0);
  return 0;
}

int32_t CLumenCtrl::MarkupUserDialog() {
  if (CPanorelView* view = ActiveView()) view->PostMessage(WM_COMMAND, kCommandMarkupUsers, 0);
  return 0;
}

// Goes to the frame, so unlike the layer and user dialogs it is available with no document open.
int32_t CLumenCtrl::MarkupPreferences() {
  if (Frame() && Frame()->m_hWnd) Frame()->PostMessage(WM_COMMAND, kCommandMarkupPreferences, 0);
  return 0;
}

int32_t CLumenCtrl::MarkupSaveXML(std::string file_name) {
  CMarkupFacade* facade = DocumentFacade();
  return facade ? facade->SaveXml(file_name) : 0;
}

// Answers a status, not the handle. A success with handle 17 gives 0; a success that leaves the
// handle at 0 gives E_FAIL, as does a failed call.
int32_t CLumenCtrl::MarkupCreateElementFromXML(std::string xml) {
  CMarkupFacade* facade = DocumentFacade();
  if (!facade) return 0;
  // An XML text the engine refuses gives no element and no handle, though it may answer success.
  int32_t handle = 0;
  const HRESULT made = facade->CreateElementFromXml(-1, xml, &handle);
  if (FAILED(made)) return E_FAIL;
  RedrawActiveView();
  return handle != 0 ? 0 : E_FAIL;
}

// The markup export formats belong to the view, which lists them with its export command; a control
// without an active view has none.
int32_t CLumenCtrl::GetMarkupExportFormats() {
  CPanorelView* view = ActiveView();
  return view ? view->LoadMarkupExportFormats() : 0;
}

std::string CLumenCtrl::GetMarkupExportFormatName(int32_t index) {
  std::string name;
  if (CPanorelView* view = ActiveView()) view->GetMarkupExportFormatName(index, &name);
  return name;
}

// An empty file name is refused here and answers 0, as a missing view does; otherwise the view's
// own result is returned.
int32_t CLumenCtrl::MarkupExport(std::string file_name, std::string format) {
  CPanorelView* view = ActiveView();
  return view && !file_name.empty() ? view->ExportMarkup(file_name, format) : 0;
}

// --- Default markup fonts ---

std::string CLumenCtrl::GetMarkupFontName(int32_t font_type) {
  LOGFONT* font = FontOf(State, font_type);
  // The length is bounded by LF_FACESIZE, so the read stays inside the array even if a face name
  // fills it without a terminator.
  return font ? std::string(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE)) : std::string();
}

void CLumenCtrl::SetMarkupFontName(int32_t font_type, std::string face) {
  // A face name holds 31 bytes and its terminator.
  CutUtf8(&face, LF_FACESIZE - 1);
  ForFontsOf(State, font_type, [&](LOGFONT& font) {
    // The whole field is cleared first, which supplies the terminator and removes the rest of a
    // longer name. Without it, Arial written over Times New Roman would read Arial New Roman.
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    // Fits because the name was cut to at most 31 of the 32 bytes above; the last byte stays 0.
    std::memcpy(font.lfFaceName, face.data(), face.size());
  });
  SetModifiedFlag();
}

// Makes a getter and a setter for one LOGFONT field. The setter casts to the type of the field, so
// a BYTE field keeps only the low eight bits: 300 is stored as 44, and 256 as 0.
#define LUMEN_DEFAULT_FONT_MEMBER(Name, field, stored)                                           \
  int32_t CLumenCtrl::GetMarkupFont##Name(int32_t font_type) {                                   \
    LOGFONT* font = FontOf(State, font_type);                                                    \
    return font ? static_cast<int32_t>(font->field) : 0;                                         \
  }                                                                                              \
  void CLumenCtrl::SetMarkupFont##Name(int32_t font_type, int32_t value) {                       \
    ForFontsOf(State, font_type, [&](LOGFONT& font) { font.field = static_cast<stored>(value); }); \
    SetModifiedFlag();                                                                           \
  }
// LONG keeps the sign, which matters for the height: Windows takes a negative lfHeight as the
// character height and a positive one as the cell height.
LUMEN_DEFAULT_FONT_MEMBER(Height, lfHeight, LONG)
LUMEN_DEFAULT_FONT_MEMBER(Weight, lfWeight, LONG)
LUMEN_DEFAULT_FONT_MEMBER(Italic, lfItalic, BYTE)
LUMEN_DEFAULT_FONT_MEMBER(Underline, lfUnderline, BYTE)
LUMEN_DEFAULT_FONT_MEMBER(Charset, lfCharSet, BYTE)
LUMEN_DEFAULT_FONT_MEMBER(Pitch, lfPitchAndFamily, BYTE)
#undef LUMEN_DEFAULT_FONT_MEMBER

// --- User interface and the markup user ---

int32_t CLumenCtrl::GetSelectGUI() { return 0; }

void CLumenCtrl::SetSelectGUI(int32_t theme) {
  if (Frame() && Frame()->m_hWnd) {
    Frame()->SelectGUI(theme);
    // Requested after the theme is chosen, so that the frame repaints itself with the new one.
    Frame()->Invalidate();
  }
  SetModifiedFlag();
}

std::string CLumenCtrl::GetSignature() { return State.UserName; }

void CLumenCtrl::SetSignature(std::string name) {
  // The call may have to save changed markups of the present user first. Its result is kept, so
  // that the modified flag is set before a failure is reported.
  const CControlState::SignatureResult result = State.SetSignature(name);
  SetModifiedFlag();
  if (result == CControlState::SignatureResult::kSaveFailed) {
    // The throw reaches the host as an Automation error, the only way a property put can report
    // that the name was not taken.
    lumen::ThrowDispatchError(E_FAIL, "The changed markups could not be saved; the markup user stays as it was.");
  }
}

}  // namespace lumen::control
