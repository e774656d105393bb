// Docking panes of a frame: each pane has a title and holds one window. A pane is docked along an
// edge (it takes room from the view), auto-hidden (only a tab along its edge shows; clicking the tab
// slides the pane out over the view) or closed. The manager tells its frame before a pane is shown,
// so that the frame can make the pane's window the first time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "ui/frame.h"

class CommandImageManager;

inline constexpr int kPaneDockLeft = 0;
inline constexpr int kPaneDockTop = 1;
inline constexpr int kPaneDockRight = 2;
inline constexpr int kPaneDockBottom = 3;

// Sent to the frame: wParam kPaneActionShowing, lParam the CDockingPane* about to be shown. The
// frame answers 1 when it handled it.
inline constexpr UINT WM_DOCKINGPANE_NOTIFY = WM_USER + 0x2D00;
inline constexpr WPARAM kPaneActionShowing = 1;

class CDockingPaneManager;

class CDockingPane {
 public:
  UINT GetID() const { return id_; }
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& title);
  int GetDirection() const { return direction_; }
  // The window the pane holds (null until one is attached).
  HWND GetChild() const { return child_; }
  // The pane takes the window: it is placed inside the pane from now on.
  void Attach(CWnd* child);
  bool IsClosed() const { return state_ == State::kClosed; }
  bool IsHidden() const { return state_ == State::kHidden; }
  // An auto-hidden pane that is slid out, or a docked one: its window shows.
  bool IsShown() const { return state_ == State::kDocked || (state_ == State::kHidden && expanded_); }
  // The tab of an auto-hidden pane along its edge; null while the pane has none.
  QToolButton* Tab() const { return tab_; }

 private:
  friend class CDockingPaneManager;
  enum class State { kDocked, kHidden, kClosed };
  CDockingPane(CDockingPaneManager* manager, UINT id, int direction, SIZE size);
  void MakeCaption(QWidget* parent);
  CDockingPaneManager* manager_;
  UINT id_;
  int direction_;
  SIZE size_;
  std::string title_;
  State state_ = State::kDocked;
  State before_close_ = State::kDocked;
  bool expanded_ = false;
  HWND child_ = nullptr;
  // The widgets live on the frame's widget and may go with it first.
  QPointer<QWidget> caption_;
  QPointer<QLabel> caption_text_;
  QPointer<QToolButton> tab_;
};

class CDockingPaneManager {
 public:
  CDockingPaneManager();
  ~CDockingPaneManager();
  CDockingPaneManager(const CDockingPaneManager&) = delete;
  CDockingPaneManager& operator=(const CDockingPaneManager&) = delete;

  // Binds the manager to the frame; adds clip-children and clip-siblings to its style when missing.
  BOOL InstallDockingPanes(CFrameWnd* site);
  CFrameWnd* Site() const { return site_; }
  // A docked pane of that size (width for left and right panes, height for top and bottom ones).
  CDockingPane* CreatePane(UINT id, const RECT& rect, int direction);
  CDockingPane* FindPane(UINT id) const;
  int GetPaneCount() const { return static_cast<int>(panes_.size()); }
  CDockingPane* GetPaneAt(int index) const;

  // Shows the pane (a closed pane comes back as it was; an auto-hidden one slides out) and gives its
  // window the focus.
  void ShowPane(UINT id);
  void ClosePane(UINT id);
  // Auto-hides the pane: only its tab shows along its edge.
  void HidePane(UINT id);
  // Docks an auto-hidden pane again.
  void DockPane(UINT id);
  // An auto-hidden pane slides out (true) or in.
  void ExpandPane(UINT id, bool expand);
  void SelectPane(UINT id) { selected_ = id; }
  UINT GetSelectedPane() const { return selected_; }
  bool IsPaneClosed(UINT id) const;
  bool IsPaneHidden(UINT id) const;

  // Two looks of the panes: 2 and 3; other values keep the look.
  void SetTheme(int theme);
  int GetTheme() const { return theme_; }
  // The pictures of the pane commands on the tabs.
  void SetImageManager(const CommandImageManager* images) { images_ = images; }
  void RedrawPanes();

  // Places the tabs and the shown panes inside `area` and takes from it what docked panes need.
  void Layout(RECT* area);

 private:
  friend class CDockingPane;
  bool NotifyShowing(CDockingPane* pane);
  void Relayout();
  void UpdateTabs();
  void PlaceShown(CDockingPane* pane, const RECT& where);
  QWidget* SiteWidget() const;
  QWidget* Strip(int direction);

  CFrameWnd* site_ = nullptr;
  std::vector<std::unique_ptr<CDockingPane>> panes_;
  QPointer<QWidget> strips_[4];
  const CommandImageManager* images_ = nullptr;
  UINT selected_ = 0;
  int theme_ = 2;
};
