#include "control/frame/layout_list_pane.h"

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "kernel/system_colors.h"

namespace lumen::control {

bool CreatePaneList(CWnd* pane, CSortListCtrl* list, UINT id, DWORD selection, int settings,
                    std::initializer_list<PaneListColumn> columns) {
  if (list->m_hWnd) return true;
  if (!list->Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | LVS_REPORT | LVS_SHOWSELALWAYS | selection,
                    CRect(0, 0, 0, 0), pane, id)) {
    return false;
  }
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  list->SetColumnCount(settings);
  const CRect reference(0, 0, 200, 200);
  for (const PaneListColumn& c : columns) {
    CSortListColumn column;
    column.title = c.title;
    column.widthNumerator = c.share;
    column.widthDenominator = 10;
    column.sortType = kListSortText;
    column.subItem = list->GetAddedColumnCount();
    if (!list->AddColumn(&column, &reference)) return false;
  }
  return true;
}

BEGIN_MESSAGE_MAP(CLayoutListPane, CPaneWindow)
  ON_NOTIFY(NM_DBLCLK, CLayoutListPane::kListId, &CLayoutListPane::OnListDoubleClick)
END_MESSAGE_MAP()

bool CLayoutListPane::CreateList() {
  if (!CreatePaneList(this, &List, kListId, LVS_SINGLESEL, 1, {{"Layout", 7}})) return false;
  PlaceList();
  return true;
}

void CLayoutListPane::PlaceList() { PlaceInset(&List); }

int CLayoutListPane::OnCreate(LPCREATESTRUCT cs) {
  if (CPaneWindow::OnCreate(cs) == -1) return -1;
  return CreateList() ? 0 : -1;
}

void CLayoutListPane::OnSize(UINT type, int cx, int cy) {
  CPaneWindow::OnSize(type, cx, cy);
  PlaceList();
}

void CLayoutListPane::OnPaint() {
  CPaintDC dc(this);
  FrameInset(&dc, &List);
}

void CLayoutListPane::OnContextMenu(CWnd*, CPoint) {}

void CLayoutListPane::Clear() {
  CPaneWindow::Clear();
  if (List.m_hWnd) List.DeleteAllItems();
}

void CLayoutListPane::Fill(CPanorelView* view, CDocumentFile* document, int force) {
  // The pane's window may be a plain child made by the frame: the list comes with the first fill.
  if (!m_hWnd || !CreateList()) return;
  if (!document || !view) {
    Clear();
    return;
  }
  if (document == Document && !force) {
    View = view;
    return;
  }
  CPaneWindow::Fill(view, document, force);
  if (view->State) {
    std::string title;
    if (view->State->GetTranslatedString(1, 20, &title) && !title.empty()) {
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT;
      column.pszText = title.data();
      List.SendMessage(LVM_SETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    }
  }
  List.DeleteAllItems();
  for (int layout = 0; layout < document->LayoutCount; ++layout) {
    std::string name;
    document->GetLayoutName(layout, &name);
    const int row = List.InsertItem(List.GetItemCount(), name.c_str());
    // The layout number plus one: rows whose item data is 0 rank apart when sorted.
    List.SetItemData(row, static_cast<DWORD_PTR>(layout) + 1);
    if (layout == document->CurrentLayout) List.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
}

int CLayoutListPane::RowLayout(int row) const {
  if (!List.m_hWnd || row < 0 || row >= List.GetItemCount()) return -1;
  return static_cast<int>(List.GetItemData(row)) - 1;
}

void CLayoutListPane::OnListDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  if (!View || !Document) return;
  const int layout = RowLayout(List.GetNextItem(-1, LVNI_SELECTED));
  if (layout < 0) return;
  View->SetLayout(layout);
  View->RedrawAll();
}

}  // namespace lumen::control
