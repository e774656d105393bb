// CLayoutListPane, the window of the layout docking pane: the active document's layouts by name, the
// current one selected; a double click switches the view to the layout of that row, whatever order
// a header click sorted the rows into.
#pragma once

#include "control/frame/pane_window.h"
#include "ui/sort_list_ctrl.h"

namespace lumen::control {

class CLayoutListPane : public CPaneWindow {
 public:
  static constexpr UINT kListId = 2002;

  // Without a document or view the list empties; the same document again without force only takes
  // the new view; otherwise one row per layout. Nothing while the window does not exist.
  void Fill(CPanorelView* view, CDocumentFile* document, int force) override;
  void Clear() override;
  // The layout a row stands for, or -1.
  int RowLayout(int row) const;

  CSortListCtrl List;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnContextMenu(CWnd* wnd, CPoint point) override;
  void OnListDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  bool CreateList();
  void PlaceList();
};

// The list child of a pane window: report view, both scroll bars, full-row selection and header
// drag-and-drop, one pixel in from every side of the pane; false when a column cannot be added.
struct PaneListColumn {
  const char* title;
  int share;  // tenths of 200 pixels
};
bool CreatePaneList(CWnd* pane, CSortListCtrl* list, UINT id, DWORD selection, int settings,
                    std::initializer_list<PaneListColumn> columns);

}  // namespace lumen::control
