// The _DLumen members of the control's user interface (status bar, command bars, panes, file tabs,
// the host's own toolbars, the dialogs), the switches of uploads and hyperlinks, the server's state,
// and the engine's format filters and load settings, which pass through unchanged.
#include "control/content/document_file.h"
#include "control/core/lumen_ctrl.h"
#include "control/frame/about_dlg.h"
#include "control/frame/main_frame.h"
#include "control/view/panorel_view.h"
#include "interfaces/engine.h"
#include "interfaces/load_settings.h"
#include "oleauto/bstr.h"

namespace lumen::control {

// The one gate for the members below: it answers the frame only when both the frame object and
// State.Frame are set, so a caller has a single pointer to test.
CMainFrame* CLumenCtrl::InterfaceFrame() const { return Frame() && State.Frame ? Frame() : nullptr; }

// --- User interface elements ---

int32_t CLumenCtrl::GetStatusBar() {
  CMainFrame* frame = InterfaceFrame();
  return frame ? frame->IsStatusBarVisible() : 0;
}

// A put without a frame is not remembered for later: only the modified flag changes.
void CLumenCtrl::SetStatusBar(int32_t show) {
  if (CMainFrame* frame = InterfaceFrame()) frame->ShowStatusBar(show);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetShowCommandBar(int32_t) { return 0; }

void CLumenCtrl::SetShowCommandBar(int32_t bar, int32_t value) {
  if (CMainFrame* frame = InterfaceFrame()) frame->ShowCommandBar(bar, value);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetShowPane(int32_t) { return 0; }

void CLumenCtrl::SetShowPane(int32_t pane, int32_t value) {
  if (CMainFrame* frame = InterfaceFrame()) frame->ClosePane(pane, value);
  SetModifiedFlag();
}

// The button is taken out of the command bars and not merely made invisible. IsButtonVisible
// accordingly asks whether the bars have the control.
int32_t CLumenCtrl::HideButton(int32_t id) {
  if (CMainFrame* frame = InterfaceFrame()) frame->RemoveCommandBarControl(id);
  return 0;
}

int32_t CLumenCtrl::IsButtonVisible(int32_t id) {
  CMainFrame* frame = InterfaceFrame();
  return frame ? frame->HasCommandBarControl(id) : 0;
}

int32_t CLumenCtrl::GetFileTabs() { return State.FileTabs; }

void CLumenCtrl::SetFileTabs(int32_t on) {
  // Stored as 0 or 1, unlike EnableContextMenu below, which keeps the number as given: a put of 5
  // reads back as 1 here and as 5 there.
  State.FileTabs = on ? 1 : 0;
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetEnableContextMenu() { return State.EnableContextMenu; }

void CLumenCtrl::SetEnableContextMenu(int32_t on) {
  State.EnableContextMenu = on;
  SetModifiedFlag();
}

// A 0 is answered while no frame is attached, and the request is not kept, so a host adds its
// toolbars once the frame is there.
int32_t CLumenCtrl::AddCustomToolbar(std::string name, int32_t placement) {
  CMainFrame* frame = InterfaceFrame();
  return frame ? frame->AddCustomToolbar(name, placement) : 0;
}

int32_t CLumenCtrl::AddCustomToolbarButton(int32_t toolbar, std::string tooltip, std::string bitmap_file,
                                           int32_t button_id) {
  CMainFrame* frame = InterfaceFrame();
  return frame ? frame->AddCustomToolbarButton(toolbar, tooltip, bitmap_file, button_id) : 0;
}

// --- Dialogs: posted, so that they open when the command is dispatched ---

void CLumenCtrl::PostFrameCommand(UINT command) {
  // The message is posted, so the host's call returns before the dialog opens and is not held up
  // while it is shown. The window handle is tested because a frame object can exist without its
  // window.
  if (CMainFrame* frame = InterfaceFrame(); frame && frame->m_hWnd) frame->PostMessage(WM_COMMAND, command, 0);
}

// For commands the view handles, which make sense only with a document. Without one nothing is
// posted and the caller still answers 0.
void CLumenCtrl::PostViewCommand(UINT command) {
  if (!ActiveDocument()) return;
  if (CPanorelView* view = ActiveView(); view && view->m_hWnd) view->PostMessage(WM_COMMAND, command, 0);
}

int32_t CLumenCtrl::FileInfoDialog() {
  PostViewCommand(ID_FILE_INFORMATION);
  return 0;
}

int32_t CLumenCtrl::OverlayDialog() {
  // The command goes to the frame, but overlaying needs a document. PostFrameCommand does not test
  // for one, so the test is made here.
  if (ActiveDocument()) PostFrameCommand(ID_OVERLAY);
  return 0;
}

int32_t CLumenCtrl::SaveAsDialog() {
  PostViewCommand(ID_SAVE_AS);
  return 0;
}

int32_t CLumenCtrl::FileOpenDialog() {
  // Sent to the frame without asking for a document, since opening a file must work in an empty
  // control.
  PostFrameCommand(ID_FILE_OPEN);
  return 0;
}

int32_t CLumenCtrl::FilterInfoDialog() {
  PostFrameCommand(ID_FILE_FORMAT_FILTER_SETTINGS);
  return 0;
}

int32_t CLumenCtrl::OptionsDialog() {
  PostFrameCommand(ID_OPTIONS);
  return 0;
}

// The exception among the dialogs: it runs at once and DoModal returns only when the user closes
// it. The cast gives both branches the type CWnd*, so that the control itself can be the parent
// while no frame is attached.
int32_t CLumenCtrl::AboutDialog() {
  CAboutDlg about(InterfaceFrame() ? static_cast<CWnd*>(InterfaceFrame()) : this);
  // Must be set before DoModal, because the dialog runs entirely inside that call. The pointer is
  // borrowed; the control outlives the dialog on this stack.
  about.State = &State;
  about.DoModal();
  return 0;
}

void CLumenCtrl::AboutBox() { AboutDialog(); }

// --- Server, upload and link switches ---

int32_t CLumenCtrl::GetShowUploadMessage() { return State.ShowUploadMessage; }
// The switches from here to OemMode are only stored, exactly as given, and take effect where other
// code reads them from State. A put of -1 reads back as -1.
void CLumenCtrl::SetShowUploadMessage(int32_t on) {
  State.ShowUploadMessage = on;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetAllowUpload() { return State.AllowUpload; }
void CLumenCtrl::SetAllowUpload(int32_t on) {
  State.AllowUpload = on;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetDeleteUpload() { return State.DeleteUpload; }
void CLumenCtrl::SetDeleteUpload(int32_t on) {
  State.DeleteUpload = on;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetUseLocalCopy() { return State.UseLocalCopy; }
void CLumenCtrl::SetUseLocalCopy(int32_t on) {
  State.UseLocalCopy = on;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetAlwaysFireUrlEvent() { return State.AlwaysFireUrlEvent; }
void CLumenCtrl::SetAlwaysFireUrlEvent(int32_t on) {
  State.AlwaysFireUrlEvent = on;
  SetModifiedFlag();
}
int32_t CLumenCtrl::GetOemMode() { return State.OemMode; }
void CLumenCtrl::SetOemMode(int32_t on) {
  State.OemMode = on;
  SetModifiedFlag();
}

// Asks about the server at the stored address. GetSpecifiedServerBusy below asks about any address
// and leaves the stored one unchanged.
int32_t CLumenCtrl::GetServerBusy() {
  CMainFrame* frame = InterfaceFrame();
  return frame ? frame->IsServerBusy(State.IsapiUrl) : 0;
}

int32_t CLumenCtrl::GetSpecifiedServerBusy(std::string url) {
  CMainFrame* frame = InterfaceFrame();
  return frame ? frame->IsServerBusy(url) : 0;
}

// The count is asked of the frame at every read. The setter that completes the property ignores
// its value.
int32_t CLumenCtrl::GetCollabSessions() {
  CMainFrame* frame = InterfaceFrame();
  return frame ? frame->ListSessions() : 0;
}

void CLumenCtrl::SetCollabSessions(int32_t) {}

// --- Engine filters and load settings ---

int32_t CLumenCtrl::GetFilters() {
  // The engine pointer is tested before the call, and a failed call answers 0 whatever it wrote to
  // count.
  LONG count = 0;
  if (!State.Engine || FAILED(State.Engine->GetFilterCount(&count))) return 0;
  return count;
}

void CLumenCtrl::SetFilters(int32_t) {}

// One engine call fills five texts and a number, so every out argument needs a place although a
// single text is returned. The parameter which is an index into texts and must be 0 to 4; it is
// not checked, and the two callers pass 0 and 2.
std::string CLumenCtrl::FilterInfoText(int32_t index, int which) {
  if (!State.Engine) return {};
  lumen::Bstr texts[5];
  LONG setup = 0;
  if (FAILED(State.Engine->GetFilterInfo(index, texts[0].put(), texts[1].put(), texts[2].put(), texts[3].put(),
                                         texts[4].put(), &setup))) {
    return {};
  }
  return texts[which].Utf8();
}

std::string CLumenCtrl::GetFilterNameIx(int32_t index) { return FilterInfoText(index, 0); }
std::string CLumenCtrl::GetFilterFormatIx(int32_t index) { return FilterInfoText(index, 2); }

// The engine's number is returned as it is, so a host should compare it with 0, not with 1:
// Automation writes true as -1.
int32_t CLumenCtrl::GetFilterEnable(std::string filter) {
  LONG enabled = 0;
  if (!State.Engine || FAILED(State.Engine->GetFilterEnable(lumen::Bstr(filter).get(), &enabled))) return 0;
  return enabled;
}

void CLumenCtrl::SetFilterEnable(std::string filter, int32_t on) {
  if (!State.Engine) return;
  SetModifiedFlag();
  // Any value but 0 becomes VARIANT_TRUE, which is -1. The temporary Bstr lives until the end of
  // the statement, so the pointer from get() holds for the whole call.
  State.Engine->SetFilterEnable(lumen::Bstr(filter).get(), on ? VARIANT_TRUE : VARIANT_FALSE);
}

// The engine writes its text into patterns, which owns and frees it; the host gets a UTF-8 copy. A
// missing engine or a failed call answers an empty text.
std::string CLumenCtrl::GetFilterExtension(std::string filter) {
  lumen::Bstr patterns;
  if (!State.Engine || FAILED(State.Engine->GetFilterExtension(lumen::Bstr(filter).get(), patterns.put()))) return {};
  return patterns.Utf8();
}

void CLumenCtrl::SetFilterExtension(std::string filter, std::string patterns) {
  // Unlike most setters, the filter puts leave the control unmodified when there is no engine,
  // because then nothing could have changed.
  if (!State.Engine) return;
  State.Engine->SetFilterExtension(lumen::Bstr(filter).get(), lumen::Bstr(patterns).get());
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetFilterPriority(std::string) { return 0; }

void CLumenCtrl::SetFilterPriority(std::string filter, int32_t priority) {
  if (!State.Engine) return;
  State.Engine->SetFilterPriority(lumen::Bstr(filter).get(), priority);
  SetModifiedFlag();
}

// The return value of the settings object is passed to the host. A 0 is also the answer when the
// engine or the settings object is missing, so 0 alone does not prove that the value was taken.
int32_t CLumenCtrl::SetFilterStringValue(int32_t setting, std::string data) {
  if (!State.Engine || !State.LoadSettings) return 0;
  return State.LoadSettings->SetStringValue(setting, lumen::Bstr(data).get());
}

int32_t CLumenCtrl::SetFilterLongValue(int32_t setting, int32_t data) {
  if (!State.Engine || !State.LoadSettings) return 0;
  return State.LoadSettings->SetLongValue(setting, data);
}

// The result is read from State.Engine after the setup, not from the call itself. It therefore
// also answers 1 when an engine was there before.
int32_t CLumenCtrl::SetupLocalEngine() {
  CMainFrame* frame = InterfaceFrame();
  if (!frame) return 0;
  frame->SetupEngine();
  return State.Engine ? 1 : 0;
}

}  // namespace lumen::control
