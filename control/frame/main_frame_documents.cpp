// The frame's document work: the engine set-up, the one open operation (engine, local archive,
// server), closing, activating and the recent-file list.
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
#include "control/frame/find_dialogs.h"
#include "control/frame/frame_resources.h"
#include "control/frame/main_frame.h"
#include "control/frame/password_dlg.h"
#include "control/frame/tabbed_view.h"
#include "control/frame/tool_windows.h"
#include "control/frame/zip_archive_dlg.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/engine.h"
#include "interfaces/load_settings.h"
#include "interfaces/printer.h"
#include "interfaces/printer_3d.h"
#include "interfaces/text.h"
#include "kernel/paths.h"
#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "kernel/module.h"
#include "oleauto/bstr.h"
#include "ui/common_dialogs.h"
#include "unzip/kv_unzip.h"

namespace lumen::control {

namespace {

// The name the host knows a document by in FileActivate and LoadComplete: its path, except for a
// document of the server, whose path is the server's request object (the same for every document):
// there the name it was opened under.
const std::string& HostFileName(const CDocumentFile* document) {
  return document->ServerFileName.empty() || document->TabName.empty() ? document->Path : document->TabName;
}

constexpr DWORD kComponentContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
// Said when the translation table lacks the text, so that no message is empty.
constexpr const char* kNoEngineText = "The document engine could not be created.";
constexpr const char* kNoOpenText = "The file could not be opened";

// Content streams need no format filter: the control reads them itself, whatever engine is
// registered; every other local file goes to the engine. `key` names the markup document of a stream.
int OpenLocalFile(CDocumentFile* document, const std::string& path, const std::string& key) {
  if (IsContentStreamFile(path.c_str())) return document->OpenContentStream(nullptr, path, nullptr, key);
  return document->OpenEngineDocument(path);
}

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

// The archive library's five calls, taken by ordinal; unloaded when this goes.
class UnzipLibrary {
 public:
  explicit UnzipLibrary(const std::string& path) {
    if (path.empty()) return;
    module_ = LoadLibraryA(path.c_str());
    if (!module_) return;
    close_ = reinterpret_cast<kvunzip::CloseFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalClose)));
    extract_ = reinterpret_cast<kvunzip::ExtractFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalExtract)));
    count_ = reinterpret_cast<kvunzip::CountFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalCount)));
    entry_ = reinterpret_cast<kvunzip::EntryFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalEntry)));
    open_ = reinterpret_cast<kvunzip::OpenFunction>(
        GetProcAddress(module_, MAKEINTRESOURCEA(kvunzip::kOrdinalOpen)));
  }
  ~UnzipLibrary() {
    if (archive_ && close_) close_(archive_);
    if (module_) FreeLibrary(module_);
  }
  UnzipLibrary(const UnzipLibrary&) = delete;
  UnzipLibrary& operator=(const UnzipLibrary&) = delete;

  bool Open(const std::string& path) {
    if (!close_ || !extract_ || !count_ || !entry_ || !open_) return false;
    archive_ = open_(path.c_str());
    return archive_ != nullptr;
  }
  int Count() const { return count_(archive_); }
  bool Entry(int index, char* name, int* folder, int* size, int* time) const {
    return entry_(archive_, index, name, folder, size, time) != 0;
  }
  bool Extract(int index, const std::string& folder, const char* file_name) const {
    return extract_(archive_, index, folder.c_str(), file_name) != 0;
  }

 private:
  HMODULE module_ = nullptr;
  void* archive_ = nullptr;
  kvunzip::CloseFunction close_ = nullptr;
  kvunzip::ExtractFunction extract_ = nullptr;
  kvunzip::CountFunction count_ = nullptr;
  kvunzip::EntryFunction entry_ = nullptr;
  kvunzip::OpenFunction open_ = nullptr;
};

// Most entries an archive listing is taken with; a larger count is no archive a user picks from.
constexpr int kMaxArchiveEntries = 65536;

// The loaded documents reach the frame of their state through these, once per process.
void InstallDocumentServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    DocumentServices services = GetDocumentServices();
    services.set_progress = [](CControlState* state, int percent, int32_t* cancel) {
      int32_t abort = 0;
      if (state && state->Frame) state->Frame->SetProgress(percent, &abort);
      if (cancel) *cancel = abort;
    };
    services.ask_password = [](CControlState* state, std::string* password) {
      CPasswordDlg dialog(state, state ? state->Frame : nullptr);
      if (password) dialog.m_strPassword = *password;
      if (dialog.DoModal() != IDOK) return false;
      if (password) *password = dialog.m_strPassword;
      return true;
    };
    services.current_document = [](CControlState* state) -> CDocumentFile* {
      return state && state->Frame ? state->Frame->CurrentDocument : nullptr;
    };
    services.page_loaded = [](CControlState* state, CDocumentFile* document, CWnd* view, int page) {
      if (state && state->Frame) state->Frame->OnPageLoaded(document, dynamic_cast<CPanorelView*>(view), page);
    };
    SetDocumentServices(std::move(services));
    ViewServices view_services;
    view_services.set_status_pane = [](CControlState* state, int pane, const std::string& text) {
      if (!state || !state->Frame) return;
      state->Frame->SetStatusPane(pane, text);
    };
    view_services.set_status_message = [](CControlState* state, int number) {
      if (state && state->Frame) state->Frame->SetStatusMessage(number);
    };
    view_services.set_current_page = [](CControlState* state, int page, int count) {
      if (state && state->Frame) state->Frame->SetCurrentPage(page, count);
    };
    view_services.activate_document = [](CControlState* state, CDocumentFile* document, CPanorelView* view) {
      if (state && state->Frame) state->Frame->ActivateDocument(document, view);
    };
    view_services.open_document = [](CControlState* state, const std::string& address) {
      return state && state->Frame ? state->Frame->OpenDocumentFile(address, 0, 0) : 0;
    };
    view_services.toggle_ortho_mode = [](CControlState* state) {
      if (state && state->Frame) state->Frame->ToggleOrthoMode();
    };
    view_services.add_hole = [](CControlState* state, CPanorelView* view, int element, const std::vector<POINT>& points) {
      if (state && state->Frame && view) state->Frame->AddHoleToElement(view, element, points);
    };
    view_services.fill_markup_list = [](CControlState* state, CPanorelView*, CDocumentFile*) {
      if (state && state->Frame) state->Frame->MarkupListPane.Refresh();
    };
    CMainFrame::InstallSessionServices(&view_services);
    CMainFrame::InstallMarkupDialogs(&view_services);
    InstallToolWindowServices(&view_services);
    CMainFrame::InstallPrintServices(&view_services);
    InstallDocumentDialogs(&view_services);
    CMainFrame::InstallCommandBarServices(&view_services);
    InstallFindDialogs(&view_services);
    SetViewServices(std::move(view_services));
  });
}

[[maybe_unused]] const bool kServicesInstalled = (InstallDocumentServices(), true);

}  // namespace

ArchiveFolder::~ArchiveFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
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
    if (!OpenLocalFile(document, path, name)) {
      std::string text = kNoOpenText;
      State->GetTranslatedString(0, 152, &text);
      SetStatusText((text + " : " + path).c_str());
      if (CurrentDocument == document) CurrentDocument = nullptr;
      return fail(document);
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

int CMainFrame::OpenLocalArchive(CDocumentFile* document, const std::string& path) {
  UnzipLibrary unzip(State->UnzipLibraryPath);
  if (!unzip.Open(path)) return -1;

  // Each chosen entry takes a slot of its own.
  if (CurrentDocument == document) CurrentDocument = nullptr;
  ReleaseDocument(document);
  document = nullptr;
  auto fail = [this] {
    EndProgress();
    return 0;
  };

  const int count = unzip.Count();
  if (count <= 0 || count > kMaxArchiveEntries) return fail();
  std::vector<ZipEntryInfo> entries;
  try {
    entries.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return fail();
  }
  for (int i = 0; i < count; ++i) {
    ZipEntryInfo& entry = entries[i];
    int folder = 0;
    if (!unzip.Entry(i, entry.Name, &folder, &entry.Size, &entry.Time)) entry.Name[0] = '\0';
    entry.Name[sizeof entry.Name - 1] = '\0';
  }

  CZipArchiveDlg dialog(this);
  dialog.Entries = entries.data();
  dialog.EntryCount = count;
  if (dialog.DoModal() != IDOK) return fail();

  // One private folder per archive, made atomically, with a subfolder per entry so that entries of
  // the same file name in different archive folders do not overwrite each other.
  std::shared_ptr<ArchiveFolder> folder;
  const std::string made = lumen::CreateTempFolder("kvv");
  if (!made.empty()) folder = std::make_shared<ArchiveFolder>(made);

  int opened = 0;
  for (int i = 0; folder && i < count; ++i) {
    if (!entries[i].Selected) continue;
    char name[kvunzip::kNameSize] = {};
    int is_folder = 0, size = 0, time = 0;
    if (!unzip.Entry(i, name, &is_folder, &size, &time) || is_folder) continue;
    const char* file_name = GetFileNamePart(name);
    if (!*file_name) continue;
    const std::string entry_folder = folder->path() + "/" + std::to_string(i);
    std::error_code error;
    if (!std::filesystem::create_directory(entry_folder, error)) continue;
    if (!unzip.Extract(i, entry_folder, file_name)) continue;
    CDocumentFile* entry_document = State->AddDocument();
    if (!entry_document) continue;
    entry_document->SetOwner(State);
    archive_folders_[entry_document] = folder;
    const std::string entry_path = entry_folder + "/" + file_name;
    if (!OpenLocalFile(entry_document, entry_path, entry_path)) {
      ReleaseDocument(entry_document);
      continue;
    }
    CurrentDocument = entry_document;
    entry_document->SetActiveLayout(0);
    entry_document->LoadPage(0);
    if (TabbedView && !ShowOpenedDocument(entry_document, file_name)) {
      if (CurrentDocument == entry_document) CurrentDocument = nullptr;
      ReleaseDocument(entry_document);
      continue;
    }
    ++opened;
  }
  // Choosing nothing that could be opened is no successful open.
  if (opened == 0) return fail();
  EndProgress();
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

void CMainFrame::ActivateShownDocument() {
  ActivateDocument(nullptr, nullptr);
  // The tab shown after a close is the document that members and commands act on next; the host
  // hears of no activation, as the user chose none.
  CPanorelView* shown = TabbedView ? TabbedView->GetActiveView() : nullptr;
  if (shown && shown->Document && State) {
    SetActiveView(shown, FALSE);
    shown->ViewActive = true;
    for (int i = 0; i < State->DocumentCount; ++i) {
      if (State->DocumentSlots[i] == shown->Document) State->ActiveDocument = i;
    }
    if (State->Facade) State->Facade->SelectMarkupDocumentByName(shown->Document->DocumentKey);
  }
  RepairActiveDocument();
}

// --- Activation ---

void CMainFrame::ActivateDocument(CDocumentFile* document, CPanorelView* view) {
  CurrentView = view;
  CurrentDocument = document;
  FillPanesOnActivation(document, view);
  ShowDocumentInToolWindows(State, document, view);
  LayoutListPane.Fill(view, document, 0);
  if (!State || !document) return;
  for (int i = 0; i < State->DocumentCount; ++i) {
    if (State->DocumentSlots[i] == document) State->ActiveDocument = i;
  }
  // Markup members and commands act on the markup of the document shown.
  if (State->Facade) State->Facade->SelectMarkupDocumentByName(document->DocumentKey);
  if (State->Control) State->Control->NotifyFileActivate(HostFileName(document));
}

void CMainFrame::ActivateDocumentByName(const std::string& name) {
  if (!State || State->DocumentCount == 0) return;
  CurrentDocument = nullptr;
  for (int i = 0; i < State->DocumentCount; ++i) {
    CDocumentFile* document = State->DocumentSlots[i];
    if (!document || !lumen::SameFileName(document->TabName, name)) continue;
    int tab = -1;
    CPanorelView* view = FindDocumentView(document, &tab);
    if (!view) return;
    TabbedView->SelectTab(tab);
    view->ActivateDocument();
    return;
  }
}

void CMainFrame::OnPageLoaded(CDocumentFile* document, CPanorelView* view, int page) {
  CurrentView = view;
  CurrentDocument = document;
  EndProgress();
  if (!document) return;
  int count = 0;
  document->GetCurrentLayoutPageCount(&count);
  FillPanesOnPageLoaded(document, view, page);
  SetCurrentPage(page, count);
  if (State && State->Control) State->Control->NotifyLoadComplete(HostFileName(document), page);
}

void CMainFrame::SetCurrentPage(int page, int count) {
  StatusPage = page;
  StatusPageCount = count;
  FollowPageInPanes(page, count);
  ShowPageStatus(page, count);
}

void CMainFrame::UpdatePageThumbnail(int page) { PageListPane.UpdatePageThumbnail(page); }

// --- Recent files ---

namespace {
constexpr const char* kRecentFilesSection = "Recently Viewed Files";
std::string RecentFileEntry(int index) { return "File " + std::to_string(index + 1); }
}  // namespace

void CMainFrame::LoadRecentFiles() {
  if (!State) return;
  int count = 0;
  for (int i = 0; i < kRecentFiles; ++i) {
    std::string path = State->Profile().GetProfileString(kRecentFilesSection, RecentFileEntry(i).c_str(), "");
    if (!path.empty() && path.size() <= kMaxRecentPath) RecentFileList[count++] = std::move(path);
  }
  for (int i = count; i < kRecentFiles; ++i) RecentFileList[i].clear();
}

void CMainFrame::SaveRecentFiles() {
  if (!State) return;
  for (int i = 0; i < kRecentFiles; ++i) {
    State->Profile().WriteProfileString(kRecentFilesSection, RecentFileEntry(i).c_str(), RecentFileList[i].c_str());
  }
}

void CMainFrame::AddToRecentFileList(const std::string& path) {
  if (path.empty()) return;
  int found = kRecentFiles - 1;
  for (int i = 0; i < kRecentFiles; ++i) {
    if (lumen::SameFileName(RecentFileList[i], path)) {
      found = i;
      break;
    }
  }
  for (int i = found; i > 0; --i) RecentFileList[i] = RecentFileList[i - 1];
  RecentFileList[0] = path;
  SaveRecentFiles();
}

void CMainFrame::RemoveRecentFile(int index) {
  if (index < 0 || index >= kRecentFiles) return;
  for (int i = index; i + 1 < kRecentFiles; ++i) RecentFileList[i] = RecentFileList[i + 1];
  RecentFileList[kRecentFiles - 1].clear();
  SaveRecentFiles();
}

void CMainFrame::OnOpenRecentFile(UINT id) {
  const int index = static_cast<int>(id) - static_cast<int>(ID_FILE_MRU_FIRST);
  if (index < 0 || index >= kRecentFiles || RecentFileList[index].empty() || InsideProgressMessage) return;
  const std::string path = RecentFileList[index];
  if (!OpenDocumentFile(path, 1, 1)) {
    // The open may have moved entries; remove the one that names the path.
    for (int i = 0; i < kRecentFiles; ++i) {
      if (RecentFileList[i] == path) {
        RemoveRecentFile(i);
        break;
      }
    }
  }
}

void CMainFrame::ToggleOrthoMode() {
  if (State) State->EnableOrtho = State->EnableOrtho ? 0 : 1;
}

}  // namespace lumen::control
