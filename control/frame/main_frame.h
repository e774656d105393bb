// CMainFrame, the frame window inside the control: made by the control's document template as a child
// of the control, it holds the file tabs view, attaches the control state at window creation and opens
// the start document, and is the one place every document open goes through.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/connection_point.h"
#include "com/unknown.h"
#include "control/frame/layout_list_pane.h"
#include "control/frame/archive_folder.h"
#include "control/frame/block_list_pane.h"
#include "control/frame/frame_command_ids.h"
#include "control/frame/layer_list_pane.h"
#include "control/frame/markup_list_pane.h"
#include "control/frame/page_list_pane.h"
#include "control/frame/pane_window.h"
#include "control/frame/participants_pane.h"
#include "net/wininet.h"
#include "ui/command_bars.h"
#include "ui/common_controls.h"
#include "ui/control_bars.h"
#include "ui/docking_panes.h"
#include "ui/frame.h"

class CDocumentFile;
struct IKvLocalEngine;

namespace lumen::control {

class CControlState;
class CTabbedView;
class InterfaceWait;
class CPanorelView;
struct ZipEntryInfo;
struct ViewServices;

// One document open that the host allowed (its FileOpen answer was OK).
struct OpenRequest {
  std::string path;
  int add_to_recent = 0;
  int local_file = 0;
  // Whether the engine components could have been created for this open.
  bool engine_allowed = false;
};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
  DECLARE_MESSAGE_MAP()

 public:
  CMainFrame();
  ~CMainFrame() override;

  // Binds the frame and the state to each other, creates the local markup component when there is no
  // server (on failure: message 42 of section 0, and the attach step ends), opens the start document
  // (the SRC document, else the XML start-up configuration, else the start-up image) and relabels the
  // user interface.
  void AttachControlState(CControlState* state);
  // Advises the markup component's event sink (CLocalEngineSink) on the component.
  void AdviseLocalEngineSink(IKvLocalEngine* component);

  // Every document enters here: 1 when a document was opened (or the file was open already and its
  // tab was activated). Asks the host first (FileOpen); a refusal ends the open.
  int OpenDocumentFile(const std::string& path, int add_to_recent, int local_file);
  // Says in the status bar and in a message box that a local file did not open, and why.
  void TellOpenFailure(const std::string& path, const std::string& filter_says);

  // --- Documents: engine set-up, open, close, activation, recent files (main_frame_documents.cpp) ---
  // Creates the engine components once: 1 when they are ready (now or before), 0 while the control
  // may not create them yet, and for good once the engine could not be created (told once).
  int SetupEngine();
  void OnFileOpen();
  void OnUpdateFileOpen(CCmdUI* cmd);
  // Closes the active document after the host's FileClose consent.
  void OnFileClose();
  void OnUpdateFileClose(CCmdUI* cmd);
  // Closes the open document of that tab name (any letter case); the host is not asked.
  void CloseDocumentByName(const std::string& name);
  // Closes every open document, one File Close each.
  void CloseAllDocuments();
  // Makes the pair current (null, null: none) and tells the host with FileActivate.
  void ActivateDocument(CDocumentFile* document, CPanorelView* view);
  void ActivateDocumentByName(const std::string& name);
  // Called by the view when a page has loaded, and when the page changes.
  void OnPageLoaded(CDocumentFile* document, CPanorelView* view, int page);
  void SetCurrentPage(int page, int count);
  void UpdatePageThumbnail(int page);
  void OnOpenRecentFile(UINT id);
  void ToggleOrthoMode();
  // The recent-file list: the newest first, at most kRecentFiles entries, empty ones included.
  static constexpr int kRecentFiles = 8;
  // A profile entry longer than this is no path of ours and is left out.
  static constexpr size_t kMaxRecentPath = 4096;
  void AddToRecentFileList(const std::string& path);
  // The list from and to the profile ("Recently Viewed Files", "File 1" to "File 8").
  void LoadRecentFiles();
  void SaveRecentFiles();
  void RemoveRecentFile(int index);
  std::array<std::string, kRecentFiles> RecentFileList;

  // The open document that an open of `path` would find again instead of opening it, or null.
  CDocumentFile* FindOpenDocument(const std::string& path) const;
  // The view of a document's tab, or null; the tab index in *tab when asked.
  CPanorelView* FindDocumentView(const CDocumentFile* document, int* tab = nullptr) const;
  // The extraction folder of a document opened from an archive, or null.
  const ArchiveFolder* DocumentArchiveFolder(const CDocumentFile* document) const;

  // The engine could not be created; the set-up fails silently from then on.
  int EngineFailed = 0;
  // The document and view the frame works on.
  CDocumentFile* CurrentDocument = nullptr;
  CPanorelView* CurrentView = nullptr;
  // The status bar's progress display and message text.
  bool ProgressShown = false;
  std::string StatusText;
  // Watches the network waits of this thread while the window lives: progress, Escape cancels.
  std::unique_ptr<InterfaceWait> TransferWait;
  // The cursor position the view shows: x, y and the unit name (status panes 3, 4 and 5).
  std::array<std::string, 3> CoordinateTexts;
  int StatusPage = -1, StatusPageCount = 0;
  // --- end of documents ---

  // --- Command bars from the translation table, and the combos of the measure bar (main_frame_bars.cpp) ---
  // Relabels pane titles, tool-window captions, the menu bar (section 39: top-level entries by
  // position, their nested popups numbered from 20, commands by id) and the bars' tooltips (53-id).
  void TranslateUI();
  void TranslateToolbarTips(CCommandBar* bar);
  // Hands the command bars the status-bar prompt of every command on a bar or in the menu (52-id).
  void TranslatePrompts();
  // The drawing-scale combo (33338 of the Measure Tools bar) with the state's scale names, the first
  // selected; called whenever the state's scales have been read.
  void FillScaleList();
  // While the status bar is shown: selects the scale entry equal to the text, added first when new.
  void ShowScaleText(const std::string& text);
  // The measurement-unit combo (33335): system 1 metric names, 2 imperial names, 0 and 3 the name
  // alone, others nothing; then entry `index` selected.
  void FillUnitList(int system, int index, const std::string& name);
  static void InstallCommandBarServices(ViewServices* services);
  // The recent-file list control of the File menu and of the Open button's drop-down.
  std::shared_ptr<class CXTPControlRecentFileList2> RecentFileControl;
  // --- end of command bars from the translation table ---

  // --- Progress and status texts (main_frame_status.cpp) ---
  // The progress bar in a pane of its own at the end of the status bar (range 0-100, position 0).
  void BeginProgress();
  // Moves the bar, fires Progress (the host may set *abort) and lets one waiting message through;
  // only while the bar is shown.
  void SetProgress(int percent, int32_t* abort);
  void EndProgress();
  // Hands one waiting message to its window, so that the window is painted and answers input while
  // work runs on this thread (InsideProgressMessage is set meanwhile).
  void LetOneMessageThrough();
  // "Page 3 of 7" in the page pane (61445); a count of -1 (not known yet) shows "?".
  void ShowPageStatus(int page, int count);
  // The first status pane; null shows an empty text.
  void SetStatusText(const char* text);
  // What the view writes into the status bar: pane 0 (SetStatusText) or the coordinate panes 3-5.
  void SetStatusPane(int pane, const std::string& text);
  // The coordinate panes for the view now shown: the point under the mouse in it, else empty.
  void ShowCoordinatesOf(CPanorelView* view);
  // True while SetProgress lets a message through: documents are neither opened nor closed then,
  // because the load that reports progress is still using its document.
  bool InsideProgressMessage = false;
  // --- end of progress and status texts ---
  // Sends the idle update to the magnifier window and its children, when there is one.
  void UpdateMagnifierControls();

  // The server session of the state (agent "Lumener"), opened once: 1 when it is open now or was
  // before, 0 without a server address or when it cannot be opened.
  int OpenServerSession();
  // Posts a form body to the server object and reads the whole reply; the reply is empty when the
  // request cannot be sent.
  void SendServerRequest(HINTERNET internet, const std::string& object, const std::string& body,
                         std::string* reply);

  // --- Server file commands and upload (main_frame_server.cpp) ---
  // The name under which the server caches the local file: 1, or 0 when the file cannot be read.
  int MakeUploadName(const std::string& path, std::string* name);
  // 1 and the server's name when the server has the file cached.
  int CheckServerFile(const std::string& name, std::string* server_name);
  // 1 when the file is on the server (sent now or cached before). The host sees the percentage in
  // its Progress event and may abort, which fails the upload.
  int UploadFile(const std::string& path, const std::string& name, std::string* server_name, int check_cache,
                 int skip_check);
  // 1 when the server at `url` answers busy; 0 also when it cannot be reached.
  int IsServerBusy(const std::string& url);
  // Reads a "FileListZIP" reply: false when its first line has no "OK". The count after the first
  // ":" is only a bound; entries stop where the reply's lines end, and never more than 65536.
  static bool ParseServerZipListing(const std::string& reply, std::vector<ZipEntryInfo>* entries);
  // Lists the server's archive (the name as the server knows it) and opens the entries the user
  // chooses, the first into `document`, each further one into a slot of its own: 1 when at least one
  // entry opened. Releases `document` when no entry went into it. A local path joins the recent files.
  int OpenServerZip(CDocumentFile* document, const std::string& archive, const std::string* local_path);
  // Streams one entry of a server archive into the document and gives it a tab: 1, or 0.
  int OpenServerZipEntry(CDocumentFile* document, const std::string& archive, const std::string& entry);
  // --- Collaboration (main_frame_collaboration.cpp) ---
  static constexpr UINT ID_COLLAB_JOIN = 33327, ID_COLLAB_LEAVE = 33329;
  // The number of collaboration sessions on the server; 0 when it cannot be asked.
  int32_t ListSessions();
  // Join a Session...: the server's sessions in the join dialog; the chosen one is joined and its
  // document opened through the server, and the view follows the session.
  void OnJoinASession();
  void OnUpdateJoinASession(CCmdUI* cmd);
  // Leave Active Session: Yes closes the session's document, No keeps it as a plain document.
  void OnLeaveActiveSession();
  void OnUpdateLeaveActiveSession(CCmdUI* cmd);
  void LeaveSession();
  // The leader's whole markup to the session after each change of it.
  void SendSessionMarkup();
  // The participants list of the session (the participants pane shows it once it has a window).
  void ClearParticipants();
  void AddParticipant(const std::string& name, bool leader);
  // A session begins: the participants pane shows, with this participant until the first poll.
  void ShowSessionParticipants(bool leader);
  struct Participant {
    std::string Name;
    bool Leader = false;
  };
  std::vector<Participant> Participants;
  // A collaboration request on the state's server session: the reply, empty when it failed.
  std::string CollaborationRequest(const std::string& body);
  // What the view asks of the frame in a session: the create dialog, requests, leaving, participants.
  static void InstallSessionServices(ViewServices* services);
  // The markup dialogs the view's markup commands open.
  static void InstallMarkupDialogs(ViewServices* services);
  // Markup > Preferences..., while the host grants the markup-settings right.
  static constexpr UINT ID_MARKUP_PREFERENCES = 32797;
  void OnMarkupPreferences();
  void OnUpdateMarkupPreferences(CCmdUI* cmd);
  // The first status pane: the translated text of `number` in section 0, then " : " and the detail.
  void SetStatusMessage(int number, const std::string* detail = nullptr);
  // The translated text `number` of section 0, or the frame's own when the table has none.
  std::string MessageText(int number) const;
  // --- end of server file commands and upload ---

  // --- Command bars, custom toolbars, panes and the status bar (main_frame_interface.cpp) ---
  // 1 while the status bar is shown (a show still pending counts), else 0.
  int IsStatusBarVisible() const;
  void ShowStatusBar(int32_t show);
  // Toggles the bar at the position (the value is not used); a position without a bar does nothing.
  void ShowCommandBar(int32_t position, int32_t value);
  // With the value 0 closes the docking pane of the type (0 page list, 1 block list, 2 layer list,
  // 3 layout list, 4 markup list, 5 collaboration); anything else does nothing.
  void ClosePane(int32_t pane_type, int32_t value);
  int IsPaneOpen(UINT pane) const;
  // Removes, from each bar, the first control with the command number.
  void RemoveCommandBarControl(int32_t id);
  // 1 when a bar (a hidden one too) holds a control with the command number.
  int32_t HasCommandBarControl(int32_t id) const;
  // A toolbar of the host's: its identifier (1000 for the first, up to 1008), or 0 when none was made.
  int32_t AddCustomToolbar(const std::string& name, int32_t placement);
  // A button at the end of the custom toolbar, its picture the top-left 16 x 15 pixels of a Windows
  // bitmap file or URL: 0, or E_FAIL for an unknown toolbar or a full one (nothing is added).
  int32_t AddCustomToolbarButton(int32_t toolbar_id, const std::string& tooltip, const std::string& bitmap_file,
                                 int32_t button_id);
  // A custom button was pushed: the host hears CustomButtonPushed with its own button identifier.
  void OnCommand4000Range(UINT id);
  // The engine's filter settings dialog (the engine is set up first when it does not exist).
  void OnFileFormatFilterSettings();
  // File > Print on the active document view (main_frame_print.cpp).
  void OnFilePrint();
  void OnUpdatePrint(CCmdUI* cmd);
  // The view's Tools > Pen Table sheet.
  static void InstallPrintServices(ViewServices* services);

  static constexpr int kMaxCustomToolbars = 9;
  static constexpr int kMaxCustomButtons = 32;
  static constexpr int kCustomStripWidth = 512;
  struct CustomToolbar {
    CCommandBar* Bar = nullptr;
    int32_t Id = 0;
    std::vector<UINT> Commands;
    std::vector<int32_t> ButtonIds;
    std::vector<std::string> Tooltips;
    HBITMAP Strip = nullptr;  // the pictures of the buttons side by side, 512 x 15
  };
  // Null until the frame's window exists.
  std::unique_ptr<CCommandBars> CommandBars;
  std::vector<CustomToolbar> CustomToolbars;
  UINT NextCustomCommand = ID_CUSTOM_BUTTON_FIRST;
  CDockingPaneManager PaneManager;
  CStatusBar StatusBar;
  // Shown in a pane of its own at the end of the status bar while a document loads.
  CProgressCtrl ProgressBar;
  int SavedMessagePaneWidth = 0;
  // The pane windows, made when their panes are first shown. The participants and symbol browser
  // windows are never made: no pane holds them.
  CPaneWindow SymbolBrowserPane;
  CParticipantsPane ParticipantsPane;
  CLayoutListPane LayoutListPane;
  CLayerListPane LayerListPane;
  CMarkupListPane MarkupListPane;
  CPageListPane PageListPane;
  CBlockListPane BlockListPane;
  // The pane window of a pane id; null for an id without one.
  CPaneWindow* PaneWindow(UINT pane);
  // The document panes that have windows follow the active document (main_frame_panes.cpp): all of
  // them on activation, emptied without a document; after a page load the markup, layer and block
  // panes again, and the page list its thumbnail and selection.
  void FillPanesOnActivation(CDocumentFile* document, CPanorelView* view);
  void FillPanesOnPageLoaded(CDocumentFile* document, CPanorelView* view, int page);
  void FollowPageInPanes(int page, int count);

  // The frame's command bars in their positions: the resource each loads (0 for none) and where it
  // docks. Window creation fails when one of them cannot be loaded.
  struct BarSpec {
    const char* Name;
    UINT Resource;
    int Placement;
    bool ShownAtStart;
  };
  std::vector<BarSpec> BarTable;
  static std::vector<BarSpec> DefaultBarTable();
  // --- end of command bars ---

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The colour popup and the combo boxes of the Markup and Measure Tools bars: what the user chose
  // there goes to the active document view. False for other commands.
  bool HandOverBarChoice(UINT id, UINT code);
  void OnUpdateMeasureCombo(CCmdUI* cmd);
  void OnContextMenu(CWnd* wnd, CPoint point) override;
  void LayoutClientArea(RECT* area) override;
  // The pane manager's notice that a pane is about to be shown: its window is made and filled the
  // first time. 1 when handled.
  LRESULT OnDockingPaneNotify(WPARAM action, LPARAM pane);
  // View > Toolbars: shows the pane of the command and gives it the focus.
  void OnShowPane(UINT id);
  void OnIgnoredCommand() {}
  // Offers the document's changed markups for saving, then closes its markup document.
  void SaveAndCloseMarkup(CDocumentFile* document);

  // The view of the active file tab, or null.
  CPanorelView* GetActiveDocView() const;
  // Renders the active view's page again and repaints it, when there is an active view.
  void RedrawActiveView();
  // The polygon a view finished after Add Hole becomes a hole of the element.
  void AddHoleToElement(CPanorelView* view, int element, const std::vector<POINT>& points);
  // The file tabs view, also before the frame has taken it as its own.
  CTabbedView* FileTabsView() const;
  // 0 and 1 choose the two visual themes of the command bars and panes; other values keep them.
  // The file tabs change their look with any value.
  void SelectGUI(int style);

  // What the markup list pane (and a collaboration session) learn of markup elements: an added or
  // deleted element refills the list, a changed one rewrites its row, a picked one selects it.
  void OnMarkupElementAdded(int32_t handle);
  void OnMarkupElementChanged(int32_t handle);
  void OnMarkupElementDeleted(int32_t handle);
  int32_t OnMarkupElementPicked(int32_t handle);

  // The About command: the About box, modally, with the control state.
  void OnAbout();
  // Tools > Options: the General page and, with an active view, its format's page; the view is
  // rendered again after OK. Print Report: the markup report of the active document.
  void OnOptions();
  void OnPrintReport();
  // The drawing-scale entry: the Drawing Scale dialog, its scale applied to the active view.
  void OnDrawingScale();

  void OnDestroy() override;

  CControlState* State = nullptr;
  // The sink through which the attached markup component's events reach the host, advised on the
  // component's connection point from the attach step until the frame is destroyed.
  lumen::ComPtr<IConnectionPoint> LocalEnginePoint;
  DWORD LocalEngineCookie = 0;
  // The file tabs view; null until the engine set-up or the first server open takes it.
  CTabbedView* TabbedView = nullptr;
  // Every open the host allowed, in order, whatever came of it afterwards.
  std::vector<OpenRequest> OpenRequests;

  // --- Overlay and compare (main_frame_overlay.cpp) ---
  // Lays the OverlayCount documents after the first open one over it (compare mode when set) in an
  // overlay window, the active one or a new one: 0.
  int OverlayDocuments(int compare);
  // Opens both files and compares the second with the first: 0 when an open fails, else 0 too.
  int CompareFiles(const std::string& first, const std::string& second);
  // File > Overlay...: the Overlay and Compare dialog over the active overlay window, or a new one
  // that Cancel takes away again; Move and Scale hand the chosen entry to the view's placement.
  void OnOverlay();
  void OnUpdateOverlay(CCmdUI* cmd);
  // The active view when it shows an overlay window, else a new overlay window in a tab of its own
  // (*created says which); null when no slot or tab could be had, or without an active view.
  CPanorelView* OverlayWindowView(bool* created);
  // The overlay windows' layout and pictures anew, after their entries followed a closed document.
  void RefreshOverlayWindows();
  // Lays the documents of the slots over the background's in the window of the view.
  void FillOverlay(CPanorelView* view, int background_slot, const std::vector<int>& overlay_slots, int compare);

  // The start documents that do not go through OpenDocumentFile: the XML start-up configuration (read
  // and opened by the control when the frame asks) and the start-up image or the server's welcome
  // document (kept outside the document slots), whose readers come with the loaded document; the
  // request stays here.
  enum class StartKind { kNone, kXmlConfiguration, kStartupImage, kWelcomeDocument };
  StartKind PendingStart = StartKind::kNone;
  std::string PendingStartLocation;
  bool PendingStartEngineAllowed = false;

 private:
  void RequestStart(StartKind kind, const std::string& location);
  // The document's tab and view after a successful open, and its activation unless it opened from a
  // server archive: 1, or 0 without a tab.
  int ShowOpenedDocument(CDocumentFile* document, const std::string& tab_name, bool activate = true);
  // -1: the file is no archive the archive library can read (the engine gets it); else the result.
  int OpenLocalArchive(CDocumentFile* document, const std::string& path);
  // What OpenServerDocument did: the document streams (or failed, and the caller releases it), or an
  // archive procedure ended the open with its own result and released what it did not use.
  enum ServerOpenResult { kServerOpenFailed = 0, kServerOpenStreamed = 1, kServerArchiveFailed = 2,
                          kServerArchiveOpened = 3 };
  ServerOpenResult OpenServerDocument(CDocumentFile* document, const std::string& path, const std::string& name,
                                      int local_file);
  // Makes a local document available to the server before it is streamed (upload, references, or a
  // local content stream opened directly); *server_name stays empty for a local content stream.
  ServerOpenResult PrepareLocalDocument(CDocumentFile* document, const std::string& path, const std::string& name,
                                        std::string* server_name);
  // Sends the files a drawing references, as the server lists them: false when one that was found
  // could not be sent with the form commands, or the user stopped.
  bool UploadReferences(const std::string& path, const std::string& server_name, bool to_upload_url);
  // A yes/no question without a caption (the translated text `number` of section 0): true for Yes.
  bool AskUser(int number);
  void TellUser(int number);
  // Releases a slot's document together with its share of an archive folder.
  void ReleaseDocument(CDocumentFile* document);
  // Keeps ActiveDocument on a slot that exists after a close.
  void RepairActiveDocument();
  // After a close: the document of the tab now shown becomes the active one.
  void ActivateShownDocument();
  // The attach step's parts: false when the markup component could not be made (and the user was
  // told); the start-up image and the welcome document shown as the state's start-up document.
  bool AttachLocalMarkupComponent();
  bool ShowStartDocument(HINTERNET session, const std::string& path, const char* form_body,
                         const std::string& name);
  bool ShowStartupImage(const std::string& url);
  bool ShowWelcomeDocument();

  bool setting_up_engine_ = false;
  std::map<const CDocumentFile*, std::shared_ptr<ArchiveFolder>> archive_folders_;
};

}  // namespace lumen::control
