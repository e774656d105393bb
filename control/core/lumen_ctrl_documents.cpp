// The _DLumen members that choose what the control shows: the document sources, the table of open
// documents, closing, and a few control-wide values.
#include "control/content/document_file.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/frame/main_frame.h"
#include "interfaces/engine_document.h"

namespace lumen::control {

// The count is tested first, so an empty table of documents answers at once. The path is that of
// the active document, not necessarily the one the host put last.
std::string CLumenCtrl::GetSource() {
  if (State.DocumentCount == 0) return {};
  CDocumentFile* document = State.GetActiveDocument();
  return document ? document->Path : std::string();
}

void CLumenCtrl::SetSource(std::string path) {
  // Cleared even when there is no frame to open the file. MarkupSave reads this flag: once it is
  // 0, markups are saved through the host's save event and no longer to the configured addresses.
  State.XmlConfigActive = 0;
  if (Frame() && State.Frame) Frame()->OpenDocumentFile(path, 0, 0);
  SetModifiedFlag();
}

// Both source properties read the same path; they differ only in how a put opens the file.
std::string CLumenCtrl::GetLocalSource() { return GetSource(); }

// Differs from SetSource only in the last two arguments of OpenDocumentFile, 1 and 1 in place of 0
// and 0.
void CLumenCtrl::SetLocalSource(std::string path) {
  State.XmlConfigActive = 0;
  if (Frame() && State.Frame) Frame()->OpenDocumentFile(path, 1, 1);
  SetModifiedFlag();
}

int32_t CLumenCtrl::GetSingleDocumentMode() { return State.SingleDoc ? 1 : 0; }

// Any value but 0 is stored as 1, so a put of 7 reads back as 1.
void CLumenCtrl::SetSingleDocumentMode(int32_t on) {
  State.SingleDoc = on ? 1 : 0;
  SetModifiedFlag();
}

std::string CLumenCtrl::GetIsapiUrl() { return State.IsapiUrl; }

// The address is replaced first. A session that is open belongs to the old address and must not
// serve the new one, so it is closed here.
void CLumenCtrl::SetIsapiUrl(std::string url) {
  State.IsapiUrl = std::move(url);
  if (State.ServerSession) {
    // The frame opens a session for the new address when it next needs one.
    InternetCloseHandle(State.ServerSession);
    // Without this the next put would close the same handle again, and other code would take the
    // dead handle for an open session.
    State.ServerSession = nullptr;
  }
  SetModifiedFlag();
}

std::string CLumenCtrl::GetTextFileUrl() { return State.TextFileUrl; }

// The address is stored before LoadTranslation runs, because that call is passed no address. On
// failure the message box holds the caller until the user closes it, and the new address stays
// stored all the same.
void CLumenCtrl::SetTextFileUrl(std::string url) {
  State.TextFileUrl = std::move(url);
  if (!State.LoadTranslation()) {
    ::MessageBoxA(m_hWnd, "The required translation file is missing!", TheLumenApp().m_pszAppName.c_str(), MB_OK);
  } else if (Frame() && State.Frame) {
    // A table loaded after the frame was attached relabels what the frame shows already.
    Frame()->TranslateUI();
  }
  SetModifiedFlag();
}

std::string CLumenCtrl::GetStartupImageUrl() { return State.StartupImageUrl; }

void CLumenCtrl::SetStartupImageUrl(std::string url) {
  State.StartupImageUrl = std::move(url);
  SetModifiedFlag();
}

std::string CLumenCtrl::GetVersion() {
  if (State.VersionText.empty()) State.LoadVersionText();
  return State.VersionText.empty() ? "0.0.0.0" : State.VersionText;
}

int32_t CLumenCtrl::GetLocalMode() { return State.LocalMode; }
int32_t CLumenCtrl::GetLastError() { return State.LastError; }
int32_t CLumenCtrl::GetLoadedFiles() { return State.DocumentCount; }

// The bounds are tested before the slot is read, and the slot itself may be null even below
// DocumentCount. All three cases answer an empty name.
std::string CLumenCtrl::GetLoadedFileName(int32_t index) {
  if (index < 0 || index >= State.DocumentCount || !State.DocumentSlots[index]) return {};
  return State.DocumentSlots[index]->TabName;
}

// A 0 means the first slot, but also that no document is active. GetLoadedFiles tells the host
// whether anything is open.
int32_t CLumenCtrl::GetActiveFile() { return State.GetActiveDocument() ? State.ActiveDocument : 0; }

void CLumenCtrl::SetActiveFile(int32_t index) {
  // The index serves only to find the tab name; the frame activates by that name. An index out of
  // range or an empty slot changes nothing but the modified flag.
  if (index >= 0 && index < State.DocumentCount && State.DocumentSlots[index] && Frame() && State.Frame) {
    Frame()->ActivateDocumentByName(State.DocumentSlots[index]->TabName);
  }
  SetModifiedFlag();
}

// The close is posted, so it runs when the message is dispatched, after this method has returned.
// A host that reads GetLoadedFiles right after may still count the document.
int32_t CLumenCtrl::FileCloseActive() {
  if (State.GetActiveDocument() && Frame() && Frame()->m_hWnd) Frame()->PostMessage(WM_COMMAND, ID_FILE_CLOSE);
  return 0;
}

// Calls the frame directly, where FileCloseActive posts. The answer is 0 whether or not a document
// of that name was found.
int32_t CLumenCtrl::FileClose(std::string name) {
  if (State.GetActiveDocument() && Frame() && State.Frame) Frame()->CloseDocumentByName(name);
  return 0;
}

// The index -1 closes every document; 0 up to DocumentCount - 1 closes one; all other values, such
// as -2, do nothing.
int32_t CLumenCtrl::FileCloseIndex(int32_t index) {
  if (!Frame() || !State.Frame) return 0;
  if (index == -1) {
    Frame()->CloseAllDocuments();
  } else if (index >= 0 && index < State.DocumentCount && State.DocumentSlots[index]) {
    // Copied: the close deletes the document that holds the name.
    const std::string name = State.DocumentSlots[index]->TabName;
    Frame()->CloseDocumentByName(name);
  }
  return 0;
}

int32_t CLumenCtrl::CreateOverlay(int32_t compare) {
  if (!State.GetActiveDocument() || !Frame() || !State.Frame) return 0;
  // All open documents but one: with three open the count is 2. It is set before the frame is
  // called, so that it is up to date while OverlayDocuments runs.
  State.OverlayCount = State.DocumentCount - 1;
  Frame()->OverlayDocuments(compare);
  return 0;
}

// Takes its two files by name, so unlike CreateOverlay it needs no active document, only the
// frame.
int32_t CLumenCtrl::CompareFiles(std::string first, std::string second) {
  if (Frame() && State.Frame) Frame()->CompareFiles(first, second);
  return 0;
}

// This is the fixed number of slots in the list, not the number in use, so a host that loops up to
// it must expect empty names.
int32_t CLumenCtrl::GetRecentFiles() { return Frame() ? CMainFrame::kRecentFiles : 0; }

std::string CLumenCtrl::GetRecentFileName(int32_t index) {
  if (!Frame() || index < 0 || index >= CMainFrame::kRecentFiles) return {};
  return Frame()->RecentFileList[index];
}

// The engine's object is handed out only in local mode. The ComPtr owns the reference
// QueryInterface adds, and since a failed QueryInterface sets its out pointer to null, failure
// gives the same empty result as a missing document.
lumen::ComPtr<IDispatch> CLumenCtrl::GetDocumentPtr() {
  lumen::ComPtr<IDispatch> result;
  CDocumentFile* document = State.GetActiveDocument();
  if (!State.LocalMode || !document || !document->EngineDocument) return result;
  document->EngineDocument->QueryInterface(IID_IDispatch, result.put_void());
  return result;
}

}  // namespace lumen::control
