#include "control/frame/main_frame.h"

#include "com/activation.h"
#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "control/frame/about_dlg.h"
#include "control/frame/interface_wait.h"
#include "control/frame/markup_changed_dlg.h"
#include "control/frame/tabbed_view.h"
#include "control/frame/tool_windows.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_COMMAND(ID_APP_ABOUT, &CMainFrame::OnAbout)
  ON_COMMAND(ID_OPTIONS, &CMainFrame::OnOptions)
  ON_COMMAND(ID_PRINT_REPORT, &CMainFrame::OnPrintReport)
  ON_COMMAND(ID_DRAWING_SCALE, &CMainFrame::OnDrawingScale)
  ON_COMMAND(ID_FILE_OPEN, &CMainFrame::OnFileOpen)
  ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CMainFrame::OnUpdateFileOpen)
  ON_COMMAND(ID_FILE_CLOSE, &CMainFrame::OnFileClose)
  ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, &CMainFrame::OnUpdateFileClose)
  ON_COMMAND_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CMainFrame::OnOpenRecentFile)
  ON_COMMAND_RANGE(ID_CUSTOM_BUTTON_FIRST, ID_CUSTOM_BUTTON_LAST, &CMainFrame::OnCommand4000Range)
  ON_COMMAND(ID_FILE_FORMAT_FILTER_SETTINGS, &CMainFrame::OnFileFormatFilterSettings)
  ON_COMMAND(ID_FILE_PRINT, &CMainFrame::OnFilePrint)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, &CMainFrame::OnUpdatePrint)
  ON_COMMAND_RANGE(ID_PANE_MARKUP_LIST, ID_PANE_PAGE_LIST, &CMainFrame::OnShowPane)
  ON_COMMAND_RANGE(ID_PANE_LAYOUT_LIST, ID_PANE_LAYOUT_LIST, &CMainFrame::OnShowPane)
  ON_COMMAND(ID_FRAME_IGNORED, &CMainFrame::OnIgnoredCommand)
  ON_MESSAGE(WM_DOCKINGPANE_NOTIFY, &CMainFrame::OnDockingPaneNotify)
  ON_COMMAND(CMainFrame::ID_COLLAB_JOIN, &CMainFrame::OnJoinASession)
  ON_UPDATE_COMMAND_UI(CMainFrame::ID_COLLAB_JOIN, &CMainFrame::OnUpdateJoinASession)
  ON_COMMAND(CMainFrame::ID_COLLAB_LEAVE, &CMainFrame::OnLeaveActiveSession)
  ON_COMMAND(ID_OVERLAY, &CMainFrame::OnOverlay)
  ON_UPDATE_COMMAND_UI(ID_OVERLAY, &CMainFrame::OnUpdateOverlay)
  ON_UPDATE_COMMAND_UI(CMainFrame::ID_COLLAB_LEAVE, &CMainFrame::OnUpdateLeaveActiveSession)
  ON_COMMAND(CMainFrame::ID_MARKUP_PREFERENCES, &CMainFrame::OnMarkupPreferences)
  ON_UPDATE_COMMAND_UI(CMainFrame::ID_MARKUP_PREFERENCES, &CMainFrame::OnUpdateMarkupPreferences)
  ON_UPDATE_COMMAND_UI(33335, &CMainFrame::OnUpdateMeasureCombo)
  ON_UPDATE_COMMAND_UI(33338, &CMainFrame::OnUpdateMeasureCombo)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : BarTable(DefaultBarTable()) {}

CMainFrame::~CMainFrame() {
  for (CustomToolbar& toolbar : CustomToolbars) DeleteObject(toolbar.Strip);
  // The child windows, the tabbed view among them, went before the frame.
  TabbedView = nullptr;
  // Every open document's markups are offered for saving, in slot order, before anything goes.
  for (int before = State ? State->DocumentCount : 0; before > 0 && State->DocumentSlots[0];
       before = State->DocumentCount) {
    CDocumentFile* document = State->DocumentSlots[0];
    SaveAndCloseMarkup(document);
    ReleaseDocument(document);
    if (State->DocumentCount >= before) break;
  }
}

void CMainFrame::SaveAndCloseMarkup(CDocumentFile* document) {
  if (!State || !document || !State->Facade) return;
  CMarkupFacade* facade = State->Facade;
  const std::string path = document->Path;
  // The markup document goes by the document's key (its path for local files).
  const std::string key = document->DocumentKey.empty() ? path : document->DocumentKey;
  facade->SelectMarkupDocumentByName(key);
  int32_t changed = 0;
  facade->IsChanged(&changed);
  if (changed) {
    bool save = State->AlwaysSave != 0;
    if (!save) {
      CMarkupChangedDlg dialog(m_hWnd && ::IsWindow(m_hWnd) ? this : nullptr);
      dialog.State = State;
      dialog.m_strFileName = path;
      save = dialog.DoModal() == IDOK;
      // The tick is kept only with Yes: a No given without noticing the preset tick must not turn on
      // saving without asking.
      if (save) State->AlwaysSave = dialog.m_bDontAsk;
    }
    if (save && State->Control) {
      // Without an XML configuration the host names the file (or keeps the markup's own); with one,
      // the markups go to its post URL, else to its markup file.
      std::string target;
      int use_post = 0;
      if (State->XmlConfigActive) {
        use_post = State->MarkupPostUrl.empty() ? 0 : 1;
        target = use_post ? State->MarkupPostUrl : State->MarkupFileUrl;
      }
      if (State->Control->NotifyRedlineFileSave(path, &target)) {
        if (State->XmlConfigActive) facade->SaveMarkupToUrl(target, use_post);
        else if (target.empty()) facade->SaveMarkup();
        else facade->SaveMarkupAs(target);
        State->Control->NotifyRedlineFileSaved(target);
      }
    }
  }
  facade->CloseMarkupDocument(key);
}

void CMainFrame::OnDestroy() {
  TransferWait.reset();
  if (LocalEnginePoint) LocalEnginePoint->Unadvise(LocalEngineCookie);
  LocalEnginePoint.Reset();
  // The state outlives the frame; it must not reach it through the control any more.
  if (State && State->Frame == this) State->Frame = nullptr;
  CFrameWnd::OnDestroy();
}

void CMainFrame::UpdateMagnifierControls() {
  if (CToolWindows* tools = ToolWindowsOf(State)) tools->Magnifier.UpdateControls();
}

int CMainFrame::OpenServerSession() {
  if (!State) return 0;
  if (State->ServerSession) return 1;
  ServerConnection server;
  server.IsapiUrl = State->IsapiUrl;
  if (!lumen::control::OpenServerSession(server)) return 0;
  State->ServerName = server.ServerName;
  State->ServerPath = server.ServerPath;
  State->ServerSecure = server.ServerSecure;
  State->ServerPort = server.ServerPort;
  // The state keeps the session from now on and closes it when it goes.
  State->ServerSession = server.ServerSession;
  server.ServerSession = nullptr;
  return 1;
}

void CMainFrame::SendServerRequest(HINTERNET internet, const std::string& object, const std::string& body,
                                   std::string* reply) {
  if (!reply) return;
  reply->clear();
  if (!State || !internet) return;
  ServerConnection server;
  server.ServerName = State->ServerName;
  server.ServerPort = State->ServerPort;
  server.ServerSecure = State->ServerSecure;
  lumen::control::SendServerRequest(server, internet, object, body, reply);
}

CTabbedView* CMainFrame::FileTabsView() const {
  if (TabbedView) return TabbedView;
  // The frame's one view, which the document template made as its first pane.
  return dynamic_cast<CTabbedView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
}

CPanorelView* CMainFrame::GetActiveDocView() const {
  // Only the view the user sees: a view clicked before another tab was shown is not active.
  if (CTabbedView* tabs = FileTabsView()) return tabs->GetActiveView();
  return dynamic_cast<CPanorelView*>(GetActiveView());
}

void CMainFrame::RedrawActiveView() {
  if (CPanorelView* view = GetActiveDocView()) view->RedrawAll();
}

void CMainFrame::OnMarkupElementAdded(int32_t) {
  MarkupListPane.Refresh();
  SendSessionMarkup();
}
void CMainFrame::OnMarkupElementChanged(int32_t handle) {
  MarkupListPane.UpdateElement(handle);
  SendSessionMarkup();
}
void CMainFrame::OnMarkupElementDeleted(int32_t) {
  MarkupListPane.Refresh();
  SendSessionMarkup();
}
int32_t CMainFrame::OnMarkupElementPicked(int32_t handle) {
  MarkupListPane.SelectElement(handle);
  return 0;
}

void CMainFrame::OnAbout() {
  if (!State) return;
  // So that the box can show the local engine.
  if (State->IsapiUrl.empty()) SetupEngine();
  CAboutDlg about(this);
  about.State = State;
  about.DoModal();
}

}  // namespace lumen::control
