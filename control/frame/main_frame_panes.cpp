// The document panes following the active document: filled on activation, emptied when no document
// is left, refreshed after a page load, and the page list following the page the view shows.
#include "control/frame/main_frame.h"

namespace lumen::control {

namespace {

// The panes that show the active document, in the order they are filled.
constexpr UINT kDocumentPanes[] = {ID_PANE_MARKUP_LIST, ID_PANE_LAYER_LIST, ID_PANE_BLOCK_LIST, ID_PANE_PAGE_LIST,
                                   ID_PANE_LAYOUT_LIST};
// What a finished page load changes.
constexpr UINT kPagePanes[] = {ID_PANE_MARKUP_LIST, ID_PANE_LAYER_LIST, ID_PANE_BLOCK_LIST};

}  // namespace

void CMainFrame::FillPanesOnActivation(CDocumentFile* document, CPanorelView* view) {
  for (UINT id : kDocumentPanes) {
    CPaneWindow* pane = PaneWindow(id);
    if (!pane || !pane->m_hWnd) continue;
    if (document && view)
      pane->Fill(view, document, 0);
    else
      pane->Clear();
  }
}

void CMainFrame::FillPanesOnPageLoaded(CDocumentFile* document, CPanorelView* view, int page) {
  if (!document || !view) return;
  for (UINT id : kPagePanes) {
    CPaneWindow* pane = PaneWindow(id);
    if (pane && pane->m_hWnd) pane->Fill(view, document, 0);
  }
  // A page of a document the list does not show (a view of another tab) has no item there.
  if (PageListPane.Document == document) PageListPane.UpdatePageThumbnail(page);
}

void CMainFrame::FollowPageInPanes(int page, int count) {
  // While the layout's page count is not known, the list grows with the pages the view reaches.
  if (count == -1 || page >= PageListPane.List.GetItemCount()) PageListPane.AppendPage(page);
  PageListPane.SelectPage(page);
}

}  // namespace lumen::control
