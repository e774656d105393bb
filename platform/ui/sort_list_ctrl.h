// The report list of the docking panes and of the view's dialogs: columns whose widths are shares of
// a reference width, rows sorted by a click on a column header (an arrow in the sorted column's
// header shows the direction), and a header menu that hides and shows columns.
#pragma once

#include <string>
#include <vector>

#include "ui/common_controls.h"
#include "ui/list_sort_helper.h"

// Describes a column to CSortListCtrl::AddColumn; the control keeps a copy as the column's settings.
struct CSortListColumn {
  std::string title;
  int widthNumerator = 0;    // the column's width is this share of the reference width
  int widthDenominator = 1;
  int sortType = 0;          // a ListSortType
  bool ascending = false;    // the direction this column was last sorted in
  bool visible = true;       // shown (width above 0)
  int subItem = -1;          // the list sub-item the column shows
  int savedWidth = 0;        // the width a hidden column gets back when shown again
};

class CSortListCtrl : public CListCtrl {
 public:
  // The header arrows, bitmaps of the platform library's resources.
  static constexpr UINT kAscendingArrowBitmap = 228;
  static constexpr UINT kDescendingArrowBitmap = 229;
  // The header menu's entries: this id plus the column's index.
  static constexpr UINT kColumnMenuFirst = 33500;

  CSortListCtrl();
  ~CSortListCtrl() override;

  // Room for n column settings; call once, before adding at most n columns. False for n <= 0.
  BOOL SetColumnCount(int n);
  // Adds a header column after the existing ones, reference width x numerator / denominator wide;
  // false when either argument is missing, there is no room left or the insertion fails.
  BOOL AddColumn(const CSortListColumn* column, const RECT* reference);

  // Moves the header arrow from column `previous` (-1: none) to `column`, pointing up when ascending.
  virtual void SetSortArrow(BOOL ascending, int previous, int column);
  // A right click on the rows (screen point); true when the derived list handled it.
  virtual BOOL OnRowContextMenu(CPoint point);

  // What a click on a column's header does: the same column reverses the order, another one sorts
  // ascending.
  void SortByColumn(int column);
  // What choosing a column in the header menu does: hides a shown column, shows a hidden one at its
  // saved width.
  void ToggleColumn(int column);

  int GetSortColumn() const { return sortColumn_; }
  bool IsSortAscending() const { return ascending_; }
  int GetAddedColumnCount() const { return added_; }
  // The settings of an added column, or null.
  const CSortListColumn* GetColumnSettings(int column) const;
  // The arrow bitmap the header of `column` shows, or null when it shows none.
  HBITMAP GetHeaderArrow(int column) const;

 protected:
  // Says which rows rank above the others whatever their texts (see CListSortHelper); none here.
  virtual CListSortHelper::LeadingRowTest LeadingRows() const { return nullptr; }

  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;
  void OnColumnClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowHeaderArrow(int column, HBITMAP arrow);
  void ShowColumnMenu(CPoint screenPoint);
  // A column marked shown that the user dragged to width 0 counts as hidden, and the other way round.
  void SyncVisibility(int column);

  HBITMAP ascendingArrow_ = nullptr;
  HBITMAP descendingArrow_ = nullptr;
  std::vector<CSortListColumn> columns_;
  std::vector<HBITMAP> arrows_;  // the arrow each added column's header shows
  int added_ = 0;
  int sortColumn_ = 0;
  bool ascending_ = true;
};
