// CTabbedView, the file tabs view: the view of the control's document template, filling the frame's
// client area. It holds one CPanorelView per open document, each on a file tab (with a picture by
// document kind: 0 drawing, 1 raster or workspace, 2 text, 3 spreadsheet, 4 overlay), or one view
// without tabs in single-document mode with file tabs off; while nothing covers it, it shows the
// start-up image centred.
#pragma once

#include <string>
#include <vector>

#include "ui/frame.h"
#include "ui/tab_control.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;

class CTabbedView : public CView {
  DECLARE_DYNCREATE(CTabbedView)
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kTabControlId = 1002;
  static constexpr UINT kFirstViewId = 59648;

  CTabbedView();
  ~CTabbedView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  int OnMouseActivate(CWnd* topWnd, UINT hitTest, UINT message) override;
  // Commands go to the active document view first.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // A new document view of the class under a new tab (selected), or as the single view; null when
  // the view or its window cannot be made. The caller binds it to its document.
  CPanorelView* AddTab(const CRuntimeClass* view_class, const std::string& caption, int image);
  CPanorelView* AddView(const std::string& caption, int kind);
  // Selects every tab whose caption is the name (exact case): of several, the last stays selected.
  void ActivateTab(const std::string& name);
  // Removes the tab and destroys its view, and forgets the single view.
  void RemoveTab(int index);
  // Shows the view of that tab; false for an index outside the tabs.
  bool SelectTab(int index);
  bool SelectTabByCaption(const std::string& caption);
  // With style 0 the first look of the tabs, with any other the second.
  void SetTabAppearance(int style);

  int GetTabCount() const;
  int GetActiveTab() const;
  // -1 when the view has no tab.
  int FindTab(const CPanorelView* view) const;
  CPanorelView* GetView(int index) const;
  std::string GetCaption(int index) const;
  int GetTabKind(int index) const;
  // The view of the selected tab, else the single view; null when there is none.
  CPanorelView* GetActiveView() const;

  CTabControl* TabControl() { return tabs_.m_hWnd ? &tabs_ : nullptr; }
  CPanorelView* SingleView() const { return single_; }

 private:
  CControlState* State() const;
  bool UsesTabs() const;
  bool EnsureTabControl();
  void OnTabChanged(NMHDR* hdr, LRESULT* result);
  void Cover();

  CTabControl tabs_;
  CPanorelView* single_ = nullptr;
  // Views without tabs that a later one covers, the last covered last.
  std::vector<CPanorelView*> covered_;
};

}  // namespace lumen::control
