// Which document the frame's commands act on: activation by the user or the host, the page loaded
// and the page status.
#include <string>

#include "control/content/document_file.h"
#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/tabbed_view.h"
#include "control/frame/tool_windows.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "kernel/paths.h"

namespace lumen::control {

namespace {

// The name the host knows a document by in FileActivate and LoadComplete: its path, except for a
// document of the server, whose path is the server's request object (the same for every document):
// there the name it was opened under.
const std::string& HostFileName(const CDocumentFile* document) {
  return document->ServerFileName.empty() || document->TabName.empty() ? document->Path : document->TabName;
}

}  // namespace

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
  // The coordinates shown so far were another document's.
  ShowCoordinatesOf(view);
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

}  // namespace lumen::control
