// The markup element commands of the markup menu, the element menus, the stamp menu and the markup
// bar: save with the host's veto, undo, copy and paste, the element dialogs, point editing, deletion,
// drawing order, fill style, the layer and user dialogs, status stamps and the symbol libraries.
#include "control/content/document_file.h"
#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/markup_note_dlg.h"
#include "control/markup/markup_facade.h"
#include "control/markup/status_stamp.h"
#include "control/view/markup_damage_prompt.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "gdi/clipboard.h"

namespace lumen::control {

namespace {

constexpr int16_t kTypeText = 5, kTypeLinkIcon = 6, kTypePolyline = 2, kTypeArrow = 4;
constexpr int16_t kSubtypeNote = 2, kSubtypeAreaMeasure = 3;
// The host's markup file name: 255 characters without an XML start-up configuration, 259 with one.
constexpr size_t kRedlineNameChars = 255, kConfiguredNameChars = 259;
// The caption of the custom stamp sheet in the translation table.
constexpr int kStampSheetSection = 74, kStampSheetText = 81;

struct StampCommand {
  UINT id;
  int code;
};
constexpr StampCommand kStampCommands[] = {{32928, stamp::kApproved}, {32929, stamp::kRejected},
                                           {32930, stamp::kReviewed}, {32931, stamp::kRevised},
                                           {32933, stamp::kDraft},    {32932, stamp::kReceived}};

int StampCodeOf(UINT id) {
  for (const StampCommand& c : kStampCommands)
    if (c.id == id) return c.code;
  return 0;
}

bool IsFillCommand(UINT id) { return id >= CPanorelView::kCmdFillOpen && id <= CPanorelView::kCmdFillHatched; }

bool ClipboardHoldsPicture(HWND owner) {
  if (!OpenClipboard(owner)) return false;
  const bool picture = IsClipboardFormatAvailable(CF_ENHMETAFILE) || IsClipboardFormatAvailable(CF_DIB) ||
                       IsClipboardFormatAvailable(CF_BITMAP);
  CloseClipboard();
  return picture;
}

void OpenMarkupDialog(CControlState* state, CPanorelView* view, MarkupDialog dialog, const std::string& caption = {}) {
  if (const auto& open = GetViewServices().markup_dialog) open(state, view, dialog, caption);
}

}  // namespace

bool CPanorelView::IsMarkupElementCommand(UINT id) {
  static constexpr UINT kCommands[] = {
      kCmdMarkupSave,    kCmdMarkupUndo,    kCmdMarkupCopy,      kCmdElementCopy,   kCmdMarkupPaste,
      kCmdMarkupLayers,  kCmdMarkupUsers,   kCmdElementEdit,     kCmdEditPoints,    kCmdInsertAtStart,
      kCmdInsertAtEnd,   kCmdInsertInSegment, kCmdElementDelete, kCmdBringToFront,  kCmdPushBack,
      kCmdElementMarker, kCmdCustomStamp,   kCmdSymbolLibraries};
  if (IsFillCommand(id) || StampCodeOf(id)) return true;
  for (UINT c : kCommands)
    if (c == id) return true;
  return false;
}

bool CPanorelView::OnMarkupElementCommand(UINT id) {
  if (!State || !State->Facade) return true;
  CMarkupFacade* facade = State->Facade;
  if (const int code = StampCodeOf(id)) {
    AddStatusStamp(code);
    return true;
  }
  if (IsFillCommand(id)) {
    facade->SetAlternative(static_cast<int16_t>(id - kCmdFillOpen));
    Invalidate(TRUE);
    return true;
  }
  switch (id) {
    case kCmdMarkupSave: SaveMarkupFile(); break;
    case kCmdMarkupUndo:
      facade->Undo();
      RedrawAll();
      break;
    case kCmdMarkupCopy:
    case kCmdElementCopy:
      facade->CopySelection();
      RedrawAll();
      break;
    case kCmdMarkupPaste:
      ResetMouseMode();
      if (SUCCEEDED(facade->PasteFromClipboard())) {
        State->MarkupTool = markup_type::kSelectionFrame;
        facade->SetType(markup_type::kSelectionFrame);
        RedrawAll();
      }
      break;
    case kCmdMarkupLayers: OpenMarkupDialog(State, this, MarkupDialog::kLayers); break;
    case kCmdMarkupUsers: OpenMarkupDialog(State, this, MarkupDialog::kUsers); break;
    case kCmdElementEdit: EditSelectedElement(); break;
    case kCmdEditPoints:
      facade->SetPointEditMode(1);
      Invalidate(TRUE);
      break;
    case kCmdInsertAtStart:
    case kCmdInsertAtEnd:
    case kCmdInsertInSegment:
      InsertPointPosition = id == kCmdInsertAtStart ? 1 : id == kCmdInsertAtEnd ? 2 : 0;
      MarkupCursor = ViewCursor(kCursorInsertPoint);
      MouseMode = kModeInsertPoint;
      break;
    case kCmdElementDelete:
      facade->DeleteSelected();
      Invalidate(TRUE);
      break;
    case kCmdBringToFront:
    case kCmdPushBack:
      facade->PushSelected(id == kCmdPushBack ? 1 : 0);
      Invalidate(TRUE);
      break;
    case kCmdElementMarker: {
      int32_t marker = 0;
      facade->GetMarker(&marker);
      facade->SetMarker(marker ? 0 : 1);
      Invalidate(TRUE);
      break;
    }
    case kCmdCustomStamp:
      ResetMouseMode();
      OpenMarkupDialog(State, this, MarkupDialog::kStatusStamps,
                       State->GetTranslatedText(kStampSheetSection, kStampSheetText));
      break;
    case kCmdSymbolLibraries:
      ResetMouseMode();
      OpenMarkupDialog(State, this, MarkupDialog::kSymbolLibraries);
      break;
    default: break;
  }
  return true;
}

bool CPanorelView::OnMarkupElementUpdate(UINT id, CCmdUI* cmd) {
  if (!State) return true;
  CMarkupFacade* facade = State->Facade;
  const bool active = IsMarkupMode() && facade;
  const bool selected = active && State->MarkupOneSelected;
  if (StampCodeOf(id) || id == kCmdCustomStamp || id == kCmdSymbolLibraries) {
    cmd->Enable(active);
    return true;
  }
  if (IsFillCommand(id)) {
    int16_t alternative = -1;
    if (facade) facade->GetAlternative(&alternative);
    cmd->SetCheck(alternative == static_cast<int16_t>(id - kCmdFillOpen) ? 1 : 0);
    cmd->Enable(selected);
    return true;
  }
  int32_t answer = 0;
  switch (id) {
    case kCmdMarkupSave:
      if (facade) facade->CanSave(&answer);
      cmd->Enable(answer != 0);
      break;
    case kCmdMarkupUndo:
      if (facade) facade->CanUndo(&answer);
      cmd->Enable(answer != 0);
      break;
    case kCmdMarkupCopy:
    case kCmdElementCopy: cmd->Enable(active && (State->MarkupOneSelected || State->MarkupManySelected)); break;
    case kCmdMarkupPaste: cmd->Enable(active && ClipboardHoldsPicture(m_hWnd)); break;
    case kCmdMarkupLayers: cmd->Enable(active && State->MarkupLayerCount > 0); break;
    case kCmdMarkupUsers: {
      int16_t users = 0;
      if (facade) facade->GetUserCount(&users);
      cmd->Enable(active && users > 0);
      break;
    }
    case kCmdInsertAtStart:
    case kCmdInsertAtEnd:
    case kCmdInsertInSegment:
      if (selected) facade->IsPointEditMode(&answer);
      cmd->Enable(selected && answer != 0);
      break;
    case kCmdElementMarker:
      if (facade) facade->GetMarker(&answer);
      cmd->SetCheck(answer ? 1 : 0);
      cmd->Enable(selected);
      break;
    default: cmd->Enable(selected); break;  // edit, edit points, delete, bring to front, push back
  }
  return true;
}

bool CPanorelView::SaveMarkupFile() {
  if (!State || !State->Facade || !Document) return false;
  CMarkupFacade* facade = State->Facade;
  ControlEvents* events = State->Control;
  const std::string& document_name = Document->TabName.empty() ? Document->DocumentKey : Document->TabName;
  HRESULT saved = E_FAIL;
  std::string name;
  if (!State->XmlConfigActive) {
    if (events && !events->NotifyRedlineFileSave(document_name, &name)) return false;
    if (name.size() > kRedlineNameChars) return false;
    saved = SaveWithConsentForDamagedFiles(m_hWnd, State, [&] { return name.empty() ? facade->SaveMarkup() : facade->SaveMarkupAs(name); });
  } else {
    const bool post = !State->MarkupPostUrl.empty();
    name = post ? State->MarkupPostUrl : State->MarkupFileUrl;
    if (events && !events->NotifyRedlineFileSave(document_name, &name)) return false;
    if (name.size() > kConfiguredNameChars) return false;
    // The host's changed address stays for later saves.
    (post ? State->MarkupPostUrl : State->MarkupFileUrl) = name;
    saved = facade->SaveMarkupToUrl(name, post ? 1 : 0);
  }
  if (FAILED(saved)) {
    // The host hears of no saved markup; the user learns why.
    const int32_t error = facade->LastError();
    const std::string text = "The markup could not be saved (error " + std::to_string(error) + ").";
    MessageBox(text.c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (events) events->FireRedlineFileSaved(name);
  return true;
}

void CPanorelView::EditSelectedElement() {
  if (!State || !State->Facade || !State->MarkupOneSelected) return;
  CMarkupFacade* facade = State->Facade;
  int16_t type = 0, subtype = 0;
  facade->GetType(&type);
  facade->GetSubType(&subtype);
  if (type == kTypeLinkIcon) {
    // A link icon has nothing to edit.
  } else if (type == kTypeText && subtype == kSubtypeNote) {
    CMarkupNoteDlg dialog(this);
    facade->GetText(&dialog.m_strText);
    if (dialog.DoModal() == IDOK) facade->SetText(dialog.m_strText);
  } else if (type == kTypeText) {
    OpenMarkupDialog(State, this, MarkupDialog::kEdit);
  } else if ((type == kTypePolyline && subtype == kSubtypeAreaMeasure) ||
             (type == kTypeArrow && subtype >= 1 && subtype <= 3)) {
    OpenMarkupDialog(State, this, MarkupDialog::kTextProperties);
  } else {
    OpenMarkupDialog(State, this, MarkupDialog::kProperties);
  }
  Invalidate(TRUE);
}

void CPanorelView::AddStatusStamp(int code) {
  if (!State || !State->Facade) return;
  CStatusStamp stamp;
  HENHMETAFILE metafile = nullptr;
  constexpr int32_t kOptions = stamp::kByUser | stamp::kDate | stamp::kTime | stamp::kFilled;
  if (FAILED(stamp.Build(&metafile, State->UserName, code, kOptions, {})) || !metafile) return;
  CRect client;
  GetClientRect(&client);
  const int x = client.left + client.Width() / 2 - kStampSize / 2;
  const int y = client.top + client.Height() / 2 - kStampSize / 2;
  int32_t handle = 0;
  if (SUCCEEDED(State->Facade->AddStampElement(x, y, kStampSize, metafile, stamp.GetText(), &handle))) {
    if (State->MarkupTool != markup_type::kSelectionFrame) SendMessage(WM_COMMAND, kCmdSelectionTool, 0);
    RedrawAll();
  }
  DeleteEnhMetaFile(metafile);
}

}  // namespace lumen::control
