// CTreeOptionsCtrl: a tree of settings whose items are groups, check boxes, radio buttons, colour
// items, and edit and folder items with in-place editors. Check boxes propagate: a toggled box hands
// its state to its check-box children, and a check-box parent is checked while at least one of its
// check-box children is (drawn half-checked when not all are). Radio buttons under one parent exclude
// each other. The control draws itself; selecting an edit, folder or colour item opens its editor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog.h"

class QMenu;

// The name of the window class, for dialog templates that place the control.
inline constexpr const char* kTreeOptionsClassName = "LumenTreeOptions";

class CTreeOptionsCtrl : public CWnd {
 public:
  enum class Kind { kPlain, kGroup, kCheckBox, kRadioButton, kColour, kEdit, kFolder };
  struct Item {
    Kind kind = Kind::kPlain;
    std::string label;
    int image = -1;
    Item* parent = nullptr;
    std::vector<Item*> children;
    bool checked = false;
    bool expanded = false;
    COLORREF colour = 0;
    std::string text;  // the value of an edit or folder item
  };
  using HITEM = Item*;
  // The ids of the in-place editor windows, children of the control.
  static constexpr UINT kEditorId = 100, kBrowseId = 101;
  // The notification code of the WM_COMMAND the parent gets when the user changed an item.
  static constexpr WORD kItemChanged = 0x0300;  // as EN_CHANGE
  // The separator between an edit item's label and its value.
  static constexpr const char* kSeparator = ": ";

  CTreeOptionsCtrl();
  ~CTreeOptionsCtrl() override;

  // Registers the window class once; the constructor does it, so that a dialog made after the
  // control object was constructed finds the class.
  static void RegisterWindowClass();

  void DeleteAllItems();
  void SetImageList(CImageList* images) { images_ = images; }
  void SetUseThemes(BOOL themes) { themes_ = themes != FALSE; }
  BOOL GetUseThemes() const { return themes_; }
  void EnsureVisible(HITEM item);
  void Expand(HITEM item, bool expand = true);

  // A null parent is the root.
  HITEM InsertGroup(const std::string& label, int image, HITEM parent);
  HITEM InsertCheckBox(const std::string& label, HITEM parent, BOOL checked);
  HITEM InsertRadioButton(const std::string& label, HITEM parent, BOOL checked);
  HITEM InsertItem(const std::string& label, int image, HITEM parent);
  // Turn a plain item into a colour item, an edit item or a folder item.
  BOOL AddColorSelector(HITEM item);
  BOOL AddEditBox(HITEM item);
  BOOL AddFolderEditBox(HITEM item);

  BOOL GetCheckBox(HITEM item, BOOL& checked) const;
  BOOL SetCheckBox(HITEM item, BOOL checked);
  // Checked, partly (some check-box children checked, not all) or not: BST_ values.
  int GetCheckState(HITEM item) const;
  BOOL GetRadioButton(HITEM item, BOOL& checked) const;
  BOOL SetRadioButton(HITEM item);
  COLORREF GetColor(HITEM item) const;
  void SetColor(HITEM item, COLORREF colour);
  std::string GetEditText(HITEM item) const;
  void SetEditText(HITEM item, const std::string& text);
  // What an item shows: an edit or folder item its label, ": " and its value.
  std::string GetItemText(HITEM item) const;

  // The user's choice as a click or the space key gives it: a check box toggles and propagates,
  // a radio button is checked.
  void ToggleItem(HITEM item);
  void SelectItem(HITEM item);
  HITEM GetSelectedItem() const { return selected_; }
  // Takes an open in-place editor's text into its item and closes it.
  void DestroyOldChildControl();
  // The item's row in client coordinates (false when it is hidden in a collapsed group), and the
  // box of its check box or radio button.
  BOOL GetItemRect(HITEM item, RECT* rect) const;
  BOOL GetButtonRect(HITEM item, RECT* rect) const;
  // The colour popup of an open colour editor (null while none is open).
  QMenu* ColourPopup() const { return colour_popup_; }
  static constexpr int kRowHeight = 18;
  static constexpr int kIndent = 16;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  HITEM Insert(Kind kind, const std::string& label, int image, HITEM parent, bool checked);
  std::vector<HITEM> VisibleRows() const;
  int RowOf(HITEM item) const;
  HITEM ItemAt(int y) const;
  int Depth(HITEM item) const;
  void PropagateDown(HITEM item, bool checked);
  void UpdateParents(HITEM item);
  void OpenEditor(HITEM item);
  void Browse();
  void UpdateScrollBar();
  void DrawItem(HDC dc, HITEM item, const RECT& row) const;
  void NotifyChanged() const;

  std::vector<std::unique_ptr<Item>> items_;  // every item, the roots' order in roots_
  std::vector<HITEM> roots_;
  HITEM selected_ = nullptr;
  HITEM editing_ = nullptr;
  CEdit editor_;
  CButton browse_;
  QMenu* colour_popup_ = nullptr;
  CImageList* images_ = nullptr;
  bool themes_ = false;
  int top_row_ = 0;
};

// Dialog data exchange with the items of an options tree: an integer edit item ("%d", read as a
// decimal integer), a text edit or folder item and a colour item. Reading closes any open editor.
void DDX_TreeEdit(CDataExchange* dx, int id, CTreeOptionsCtrl::HITEM item, int& value);
void DDX_TreeEdit(CDataExchange* dx, int id, CTreeOptionsCtrl::HITEM item, std::string& value);
void DDX_TreeColor(CDataExchange* dx, int id, CTreeOptionsCtrl::HITEM item, COLORREF& colour);
