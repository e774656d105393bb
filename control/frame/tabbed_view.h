// CTabbedView, the file tabs view: the view of the control's document template, filling the frame's
// client area. It holds one CPanorelView per open document, each under a captioned tab of a kind
// (0 drawing, 1 raster, 2 text, 3 spreadsheet); only the selected tab's view is shown.
#pragma once

#include <string>
#include <vector>

#include "ui/frame.h"

class CDocumentFile;

namespace lumen::control {

class CPanorelView;

class CTabbedView : public CView {
  DECLARE_DYNCREATE(CTabbedView)

 public:
  CTabbedView();
  ~CTabbedView() override;

  void OnDraw(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;

  // Makes a new CPanorelView under a new tab and selects it; null when the window cannot be made.
  CPanorelView* AddView(const std::string& caption, int kind);
  // Removes the tab and destroys its view; the tab on its left (or the first) becomes selected.
  void RemoveTab(int index);
  // Shows the view of that tab and hides the others; false for an index outside the tabs.
  bool SelectTab(int index);
  // Selects the first tab with that caption (exact case); false when there is none.
  bool SelectTabByCaption(const std::string& caption);

  int GetTabCount() const { return static_cast<int>(tabs_.size()); }
  int GetActiveTab() const { return active_; }
  // -1 when the view has no tab.
  int FindTab(const CPanorelView* view) const;
  CPanorelView* GetView(int index) const;
  std::string GetCaption(int index) const;
  int GetTabKind(int index) const;

  // The view of the selected tab; null while the tabs hold none.
  CPanorelView* GetActiveView() const { return GetView(active_); }

 private:
  struct Tab {
    CPanorelView* view = nullptr;
    std::string caption;
    int kind = 0;
  };
  void PlaceView(CPanorelView* view);

  std::vector<Tab> tabs_;
  int active_ = -1;
};

}  // namespace lumen::control
