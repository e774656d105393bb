// A tab control that holds windows: one tab per item, each with a caption, a picture of the
// control's image list and the window shown while the tab is selected. A selection the user makes
// is told to the parent as WM_NOTIFY TCN_SELCHANGE.
#pragma once

#include <string>
#include <vector>

#include <QIcon>

#include "ui/wnd.h"

class QTabBar;

inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);

class CTabControl : public CWnd {
  DECLARE_DYNAMIC(CTabControl)

 public:
  CTabControl();
  ~CTabControl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The pictures of the tabs: the cells of a bitmap resource, `width` pixels each, the mask colour
  // standing for "transparent"; false when there is no such bitmap.
  BOOL LoadImages(UINT bitmapId, int width, COLORREF mask);
  void SetImages(std::vector<QIcon> images);

  // Appends a tab (at `index`, or at the end for -1) and answers its index, or -1.
  int InsertItem(int index, const std::string& caption, HWND window, int image);
  BOOL DeleteItem(int index);
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  std::string GetItemCaption(int index) const;
  HWND GetItemWindow(int index) const;
  int GetItemImage(int index) const;
  // Selects the tab and shows its window (the others hide); -1 for a bad index.
  int SetCurSel(int index);
  int GetCurSel() const;

  // Two looks of the tabs: 3 and 7.
  void SetAppearance(int appearance);
  int GetAppearance() const { return appearance_; }
  // The area under the tabs that the items' windows fill, in client coordinates.
  RECT GetPageRect() const;
  QTabBar* TabBar() const { return bar_; }

  void OnSize(UINT type, int cx, int cy) override;

 private:
  struct Item {
    std::string caption;
    HWND window = nullptr;
    int image = -1;
  };
  void PlaceWindows();
  void UserSelected(int index);

  std::vector<Item> items_;
  std::vector<QIcon> images_;
  QTabBar* bar_ = nullptr;
  int appearance_ = 3;
  bool selecting_ = false;
};
