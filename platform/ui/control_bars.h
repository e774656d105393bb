// Control bars along a frame's edges: CToolBar (buttons from a toolbar resource and the bitmap of the
// same id) and CStatusBar (panes whose widths come from string resources of blanks). Both update
// their items through the command update handlers on every idle update.
#pragma once

#include <string>
#include <vector>

#include "ui/frame.h"

class QLabel;
class QPixmap;
class QToolButton;

inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_CHECKED = 0x0100;
inline constexpr UINT TBBS_INDETERMINATE = 0x0200;
inline constexpr UINT TBBS_DISABLED = 0x0400;

inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  DWORD m_dwStyle = 0;
  // The bar's size along the frame edge it is docked to.
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) = 0;
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  // The frame whose commands the bar shows.
  CFrameWnd* Target() const;
  // The bar's window, a child of `parent` that it also reports to; the low word of `style` is the
  // bar's own (CBRS_), the high word the window's.
  BOOL CreateBar(CWnd* parent, DWORD style, UINT id);
};

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)

 public:
  CToolBar();
  ~CToolBar() override;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  // The buttons of toolbar resource `id` with the images of the bitmap of the same id.
  BOOL LoadToolBar(UINT id);
  BOOL SetButtons(const UINT* ids, int count);
  int GetCount() const { return static_cast<int>(buttons_.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  // The button's Qt widget, for tests and tooltips; null for a separator or a bad index.
  QToolButton* ButtonWidget(int index) const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 private:
  friend class CToolCmdUI;
  struct Button {
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    QToolButton* widget = nullptr;
  };
  void Rebuild();
  std::vector<Button> buttons_;
  std::vector<QPixmap*> images_;
  int buttonWidth_ = 16;
  int buttonHeight_ = 15;
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)

 public:
  CStatusBar();
  ~CStatusBar() override;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  BOOL SetIndicators(const UINT* ids, int count);
  int GetCount() const { return static_cast<int>(panes_.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  std::string GetPaneText(int index) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void GetItemRect(int index, LPRECT rect) const;
  // Appends a pane `width` pixels wide and answers its index, or -1.
  int AddPane(UINT id, UINT style, int width);
  // Removes the pane; a window it showed is hidden.
  BOOL RemovePane(int index);
  // A child window of the bar (a progress bar) shown over the pane; null takes it out again.
  void SetPaneWindow(int index, HWND window);

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  friend class CStatusCmdUI;
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    std::string text;
    QLabel* label = nullptr;
    HWND window = nullptr;
  };
  void Layout();
  std::vector<Pane> panes_;
};
