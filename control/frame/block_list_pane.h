// CBlockListPane, the window of the block list docking pane: the blocks of the active document's
// current page (block definitions and references of a drawing, or the content blocks of a page) as
// a one-level tree under a root item, each with a check box that tells whether it is drawn. The
// space key or a double click switches the selected block on or off; the tree, a
// CBlockBarTreeControl, answers its own notifications.
#pragma once

#include "control/frame/pane_window.h"
#include "ui/tree_ctrl.h"

namespace lumen::control {

class CBlockBarTreeControl : public CTreeCtrl {
 public:
  // The state images: drawn and hidden.
  static constexpr UINT kShownImage = 1, kHiddenImage = 2;

  CDocumentFile* Document = nullptr;
  CPanorelView* View = nullptr;
  bool Is3D = false;

  // Switches the selected block on or off (nothing for the root or without a document and view):
  // true when a block was switched.
  bool ToggleSelectedBlock();

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CBlockListPane : public CPaneWindow {
 public:
  static constexpr UINT kTreeId = 1;
  // The pictures of the normal image list.
  static constexpr int kRootIcon = 0, kBlockIcon = 1, kFileIcon = 5;

  // Every call rebuilds; force is not used.
  void Fill(CPanorelView* view, CDocumentFile* document, int force) override;
  void Clear() override;

  CBlockBarTreeControl Tree;
  CImageList Icons, States;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void PlaceTree();
  void BuildItems();
};

}  // namespace lumen::control
