// The row sorter of the report lists: orders a list control's rows by the text of one column.
// While the sorter lives, every row's item data is replaced by a sort item that keeps the row's own
// item data and its text, so that the list's comparison callback sees both; the destructor gives
// every row its item data back.
#pragma once

#include <string>
#include <vector>

#include "ui/common_controls.h"

// How the column's texts compare.
enum ListSortType : int {
  kListSortIntegerDifference = 1,  // the texts read as whole numbers, their difference
  kListSortText = 2,               // the texts, without regard to case
  kListSortDateTime = 3,           // the texts read as date and time; unreadable ones rank equal
  kListSortInteger = 4,            // the texts read as whole numbers
  kListSortReal = 5,               // the texts read as real numbers
};

class CListSortHelper {
 public:
  // Says whether a row's own item data marks it as one that ranks above the other rows with data,
  // whatever their texts (first ascending, last descending). The sorter never looks behind item
  // data on its own: only the list that put it there knows what it points to.
  using LeadingRowTest = bool (*)(DWORD_PTR itemData);

  CListSortHelper(CListCtrl* list, int column, LeadingRowTest leading = nullptr);
  ~CListSortHelper();
  CListSortHelper(const CListSortHelper&) = delete;
  CListSortHelper& operator=(const CListSortHelper&) = delete;

  // Orders the rows by `sortType`; a type outside 1 to 5 leaves them as they are.
  void Sort(bool ascending, int sortType);

  // The comparison of two rows' sort items with sort parameter s: |s| the sort type, negative s
  // descending.
  static int Compare(LPARAM item1, LPARAM item2, LPARAM sortParameter);

 private:
  struct SortItem {
    DWORD_PTR data = 0;   // the row's own item data
    bool leading = false; // the row ranks above rows with data that are not
    std::string text;     // the row's text in the sort column
    std::string folded;   // that text in lower case, for the comparison without regard to case
    double number = 0;    // the text read as the sort type asks; valid with `readable`
    long long whole = 0;
    bool readable = false;
  };
  void ReadKeys(int sortType);
  bool Owns(const SortItem* item) const;

  CListCtrl* list_;
  // By the row index at construction; sized once, so that a row's item is known as ours by its address.
  std::vector<SortItem> items_;
};
