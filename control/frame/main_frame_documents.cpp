// The frame's document work: the engine set-up, the one open operation (engine, local file, server)
// and closing.
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "com/activation.h"
#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/core/control_state.h"
#include "control/core/document_formats.h"
#include "control/core/file_routines.h"
#include "control/core/server_protocol.h"
#include "control/frame/document_dialogs.h"
#include "control/frame/frame_resources.h"
#include "control/frame/local_document_open.h"
#include "control/frame/main_frame.h"
#include "control/frame/tabbed_view.h"
#include "control/frame/tool_windows.h"
#include "control/frame/zip_archive_dlg.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/engine.h"
#include "interfaces/open_failure.h"
#include "interfaces/load_settings.h"
#include "interfaces/printer.h"
#include "interfaces/printer_3d.h"
#include "interfaces/text.h"
#include "kernel/paths.h"
#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "kernel/module.h"
#include "oleauto/bstr.h"
#include "oleauto/error_info.h"
#include "ui/common_dialogs.h"
#include "unzip/kv_unzip.h"

namespace lumen::control {

namespace {

constexpr DWORD kComponentContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
// Said when the translation table lacks the text, so that no message is empty.
constexpr const char* kNoEngineText = "The document engine could not be created.";
constexpr const char* kNoOpenText = "The file could not be opened";

// The tab kind of a document type: drawings 0, rasters and overlays 1, texts 2, spreadsheets 3.
int TabKindOf(int doc_type) {
  switch (doc_type) {
    case 0: return 2;
    case 2: return 1;
    case 5: return 1;
    case 6: return 3;
    default: return 0;
  }
}

// The name a document is found again by: the path decoded, cut before a "?" that is not its first
// character.
std::string DocumentNameOf(const std::string& path) {
  std::string name;
  UrlDecode(path, &name);
  const size_t query = name.find('?');
  if (query != std::string::npos && query > 0) name.resize(query);
  return name;
}

// The extension of the last path component only, so that folders such as "a.zip/x.dwg" or names
// such as "b.zipper" are no archives.
bool HasZipExtension(const std::string& path) {
  const char* name = GetFileNamePart(path.c_str());
  const char* dot = GetExtensionPart(name);
  return dot && EqualsAsciiNoCase(dot, ".zip");
}

}  // namespace

int OpenLocalDocumentFile(CDocumentFile* document, const std::string& path, const std::string& key) {
  if (IsContentStreamFile(path.c_str())) return document->OpenContentStream(nullptr, path, nullptr, key);
  return document->OpenEngineDocument(path);
}

// --- Engine set-up ---

int CMainFrame::SetupEngine() {
  if (!State || !State->EngineSetupAllowed()) return 0;
  if (State->EngineReady) return 1;
  // Creating a local server or showing the failure message lets idle updates in, and they call this
  // again: such a call neither creates a second set nor tells the user twice.
  if (EngineFailed || setting_up_engine_) return 0;
  setting_up_engine_ = true;

  if (!State->Engine) {
    lumen::ComPtr<IKvEngine> engine;
    const HRESULT hr = lumen::CreateInstanceByProgID(kKvEngineProgId, kComponentContext, &engine);
    if (FAILED(hr) || !engine) {
      EngineFailed = 1;
      std::string text = kNoEngineText;
      State->GetTranslatedString(0, 43, &text);
      char code[32];
      std::snprintf(code, sizeof code, " (0x%" PRIX32 ")", static_cast<uint32_t>(FAILED(hr) ? hr : E_NOINTERFACE));
      text += code;
      MessageBoxA(m_hWnd, text.c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
      setting_up_engine_ = false;
      return 0;
    }
    State->Engine = engine;
    // The other components are optional: every user tests its pointer.
    lumen::CreateInstanceByProgID(kKvDisplayProgId, kComponentContext, &State->Display);
    lumen::CreateInstanceByProgID(kKvDisplay3DProgId, kComponentContext, &State->Display3D);
    lumen::CreateInstanceByProgID(kKvPrinterProgId, kComponentContext, &State->Printer);
    lumen::CreateInstanceByProgID(kKvPrinter3DProgId, kComponentContext, &State->Printer3D);
    lumen::CreateInstanceByProgID(kKvTextProgId, kComponentContext, &State->Text);
    lumen::CreateInstanceByProgID(kKvLoadSettingsProgId, kComponentContext, &State->LoadSettings);

    engine->SetFilterKey(0, lumen::Bstr(kEngineFilterKey).get());
    State->EngineCreated = 1;
    if (State->LoadSettings) engine->SetLoadSettings(State->LoadSettings.get());
    State->LocalMode = 1;
    if (!TabbedView) TabbedView = FileTabsView();
  }
  State->LoadCalibrationFile();
  FillScaleList();
  State->EngineReady = 1;
  setting_up_engine_ = false;
  return 1;
}

// --- Open ---

int CMainFrame::OpenDocumentFile(const std::string& path, int add_to_recent, int local_file) {
  if (!State || InsideProgressMessage) return 0;
  if (State->Control && !State->Control->NotifyFileOpen(path)) return 0;
  OpenRequests.push_back({path, add_to_recent, local_file, State->EngineSetupAllowed()});

  const bool server = !State->IsapiUrl.empty();
  if (!server) {
    SetupEngine();
  } else {
    if (!OpenServerSession()) return 0;
    if (State->Scales.GetSize() == 0) {
      std::string reply;
      SendServerRequest(State->ServerSession, State->ServerPath + "?FormRequest", GetCalibrationValuesBody(), &reply);
      State->LoadServerCalibration(reply);
      FillScaleList();
    }
  }

  if (State->SingleDoc) CloseAllDocuments();
  // Streamed documents (from the server, or local content streams while no engine runs) take the
  // file tabs view at their first open; the engine set-up takes it otherwise.
  if (!State->LocalMode && !TabbedView) TabbedView = FileTabsView();

  const std::string name = DocumentNameOf(path);
  if (CDocumentFile* open = FindOpenDocument(path)) {
    if (TabbedView) {
      TabbedView->SelectTabByCaption(GetFileNamePart(name.c_str()));
      // The view shows its own layout and page again, then the panes follow it.
      if (CPanorelView* view = FindDocumentView(open)) view->ActivateDocument();
    }
    return 1;
  }

  BeginProgress();
  auto fail = [this](CDocumentFile* document) {
    if (document) ReleaseDocument(document);
    EndProgress();
    return 0;
  };
  CDocumentFile* document = State->AddDocument();
  if (!document) return fail(nullptr);
  document->SetOwner(State);

  if (State->LocalMode) {
    CurrentDocument = document;
    if (IsZipFile(path.c_str())) {
      const int archive = OpenLocalArchive(document, path);
      if (archive >= 0) return archive;
    }
    if (!OpenLocalDocumentFile(document, path, name)) {
      // A filter that says why it could not read the file is heard.
      const std::optional<ErrorDetails> why = TakeErrorDetails();
      if (CurrentDocument == document) CurrentDocument = nullptr;
      fail(document);
      TellOpenFailure(path, why ? why->description : std::string());
      // The caller of the control may ask why as well.
      if (why) SetErrorDetails(*why);
      return 0;
    }
    SetStatusText(nullptr);
  } else {
    switch (OpenServerDocument(document, path, name, local_file)) {
      case kServerOpenStreamed: break;
      case kServerArchiveOpened: return 1;
      case kServerArchiveFailed: return 0;
      case kServerOpenFailed: return fail(document);
    }
  }

  document->SetActiveLayout(0);
  document->LoadPage(0);
  if (!server) EndProgress();
  if (add_to_recent) AddToRecentFileList(path);
  if (!ShowOpenedDocument(document, name)) return fail(document);
  return 1;
}

// The status bar keeps the short line; the message box adds why the engine or the filter refused it.
void CMainFrame::TellOpenFailure(const std::string& path, const std::string& filter_says) {
  std::string text = kNoOpenText;
  State->GetTranslatedString(0, 152, &text);
  text += ": " + path;
  SetStatusText(text.c_str());
  const std::string reason = lumen::OpenFailureReason(State->LastError, false, filter_says);
  MessageBoxA(m_hWnd, (text + ": " + reason).c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
}

CMainFrame::ServerOpenResult CMainFrame::OpenServerDocument(CDocumentFile* document, const std::string& path,
                                                            const std::string& name, int local_file) {
  std::string server_name;
  bool uploaded = false;
  if (local_file && !IsUrl(path.c_str())) {
    const ServerOpenResult prepared = PrepareLocalDocument(document, path, name, &server_name);
    if (prepared != kServerOpenStreamed || server_name.empty()) return prepared;
    uploaded = true;
  } else if (HasZipExtension(path)) {
    return OpenServerZip(document, path, nullptr) ? kServerArchiveOpened : kServerArchiveFailed;
  } else {
    server_name = path;
  }
  // An uploaded file goes by the name the server gave it, URL-encoded; a file of the server by its
  // own name, escaped.
  const std::string body = State->PageStreaming ? FileStreamPageBody(0, 0, server_name, uploaded)
                                                : FileStreamBody(server_name, uploaded);
  if (!document->OpenContentStream(State->ServerSession, State->ServerPath + "?FormRequest", body.c_str(), name)) {
    return kServerOpenFailed;
  }
  document->ServerFileName = server_name;
  if (uploaded) SetStatusText(nullptr);
  return kServerOpenStreamed;
}

int CMainFrame::ShowOpenedDocument(CDocumentFile* document, const std::string& tab_name, bool activate) {
  if (!TabbedView) return 0;
  document->TabName = tab_name;
  CPanorelView* view = TabbedView->AddView(GetFileNamePart(tab_name.c_str()), TabKindOf(document->DocType));
  if (!view) return 0;
  view->SetControlState(State);
  view->SetDocument(document);
  if (activate) {
    ActivateDocument(document, view);
  } else {
    // Only the frame's pair: the active document and the host's FileActivate stay as they were.
    CurrentView = view;
  }
  int count = 0;
  document->GetCurrentLayoutPageCount(&count);
  SetCurrentPage(0, count);
  return 1;
}

void CMainFrame::OnFileOpen() {
  if (!State) return;
  State->XmlConfigActive = 0;
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                         OFN_LONGNAMES,
                     OpenDialogFilter().c_str(), this);
  dialog.m_ofn.nFilterIndex = static_cast<DWORD>(State->OpenFilterIndex + 1);
  dialog.m_ofn.lpstrInitialDir = State->LastOpenFolder.c_str();
  if (dialog.DoModal() != IDOK) return;
  State->XmlConfigActive = 0;
  State->OpenFilterIndex = static_cast<int>(dialog.m_ofn.nFilterIndex) - 1;
  const std::vector<std::string> files = dialog.SelectedPaths();
  if (files.empty()) return;
  State->LastOpenFolder = dialog.GetFolderPath();
  for (const std::string& file : files) OpenDocumentFile(file, 1, 1);
}

void CMainFrame::OnUpdateFileOpen(CCmdUI* cmd) {
  if (!State) return;
  if (State->IsapiUrl.empty()) SetupEngine();
  if (cmd) cmd->Enable(State->OemMode == 0);
}

// --- Close ---

void CMainFrame::ReleaseDocument(CDocumentFile* document) {
  if (!document || !State) return;
  if (CurrentDocument == document) CurrentDocument = nullptr;
  ForgetDocumentInToolWindows(State, document);
  State->RemoveDocument(document);
  // The folder goes with the last document opened from it; a document deleted later (inside an
  // engine call) still has its file open, which the system keeps readable.
  archive_folders_.erase(document);
  RefreshOverlayWindows();
}

void CMainFrame::RepairActiveDocument() {
  if (!State) return;
  if (State->DocumentCount == 0) {
    State->ActiveDocument = 0;
  } else if (State->ActiveDocument >= State->DocumentCount || State->ActiveDocument < 0) {
    State->ActiveDocument = State->DocumentCount - 1;
  }
}

CDocumentFile* CMainFrame::FindOpenDocument(const std::string& path) const {
  if (!State) return nullptr;
  const std::string name = DocumentNameOf(path);
  for (int i = 0; i < State->DocumentCount; ++i) {
    CDocumentFile* open = State->DocumentSlots[i];
    if (open && open->TabName == name) return open;
  }
  return nullptr;
}

CPanorelView* CMainFrame::FindDocumentView(const CDocumentFile* document, int* tab) const {
  if (tab) *tab = -1;
  if (!TabbedView || !document) return nullptr;
  for (int i = 0; i < TabbedView->GetTabCount(); ++i) {
    CPanorelView* view = TabbedView->GetView(i);
    if (view && view->Document == document) {
      if (tab) *tab = i;
      return view;
    }
  }
  return nullptr;
}

const ArchiveFolder* CMainFrame::DocumentArchiveFolder(const CDocumentFile* document) const {
  auto found = archive_folders_.find(document);
  return found == archive_folders_.end() ? nullptr : found->second.get();
}

void CMainFrame::OnFileClose() {
  if (!TabbedView || !State || InsideProgressMessage) return;
  CPanorelView* view = TabbedView->GetActiveView();
  const int tab = TabbedView->GetActiveTab();
  if (!view) return;
  CurrentDocument = nullptr;
  CDocumentFile* document = view->Document;
  int slot = -1;
  for (int i = 0; document && i < State->DocumentCount; ++i) {
    if (State->DocumentSlots[i] == document) slot = i;
  }
  // A document in no slot belongs to someone else (the start-up image): its tab stays, so that no
  // document lives on without a tab. A view without a document is only a tab.
  if (document && slot < 0) return;
  if (State->Control && !State->Control->NotifyFileClose(document ? document->Path : std::string())) return;
  TabbedView->RemoveTab(tab);
  if (!document) {
    ActivateShownDocument();
    return;
  }
  if (State->Facade) State->Facade->CloseMarkupDocument(document->Path);
  // Inside an engine call the document closes when the engine has returned.
  document->Close();
  ReleaseDocument(document);
  ActivateShownDocument();
}

void CMainFrame::OnUpdateFileClose(CCmdUI* cmd) {
  if (cmd) cmd->Enable(TabbedView && State && State->DocumentCount != 0);
}

void CMainFrame::CloseAllDocuments() {
  if (!State) return;
  for (int n = State->DocumentCount; n > 0; --n) {
    const int before = State->DocumentCount;
    OnFileClose();
    // A refused close or a document without a view would otherwise go round for ever.
    if (State->DocumentCount == before) break;
  }
}

void CMainFrame::CloseDocumentByName(const std::string& name) {
  if (!State || State->DocumentCount == 0 || InsideProgressMessage) return;
  CurrentDocument = nullptr;
  CDocumentFile* document = nullptr;
  for (int i = 0; i < State->DocumentCount && !document; ++i) {
    if (State->DocumentSlots[i] && lumen::SameFileName(State->DocumentSlots[i]->TabName, name)) {
      document = State->DocumentSlots[i];
    }
  }
  int tab = -1;
  if (!document || !FindDocumentView(document, &tab)) return;
  TabbedView->RemoveTab(tab);
  if (State->Facade) State->Facade->CloseMarkupDocument(document->Path);
  ReleaseDocument(document);
  ActivateShownDocument();
}

// The polygon finished after Add Hole, in drawing units, becomes a hole of the element (markup
// text command 22: handle, point count, then x and y of each point, y from the page's bottom when
// the page counts upwards).
void CMainFrame::AddHoleToElement(CPanorelView* view, int element, const std::vector<POINT>& points) {
  CDocumentFile* document = view->Document;
  if (!State || !State->Facade || !document || element == 0 || points.empty()) return;
  double box[6]{};
  document->GetPageMediaBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
  std::string text = "22;" + std::to_string(element) + ";" + std::to_string(points.size()) + ";";
  for (const POINT& point : points) {
    const int32_t y = document->DirectionY ? static_cast<int32_t>(box[4] - point.y) : point.y;
    text += std::to_string(point.x) + ";" + std::to_string(y) + ";";
  }
  int32_t result = 0;
  State->Facade->ExecuteCommand(text, &result);
  view->RedrawAll();
}

}  // namespace lumen::control
