#include "ui/list_sort_helper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "kernel/locale_info.h"
#include "kernel/unicode.h"
#include "oleauto/variant.h"

namespace {

std::string FoldCase(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Reads a whole number as the C library's atoi does (leading blanks, a sign, digits), saturating
// instead of overflowing; text that is no number reads as 0.
long long ReadWhole(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

int Order(bool less, bool greater) { return less ? -1 : greater ? 1 : 0; }

}  // namespace

CListSortHelper::CListSortHelper(CListCtrl* list, int column, LeadingRowTest leading) : list_(list) {
  if (!list_ || !list_->GetSafeHwnd()) return;
  const int rows = list_->GetItemCount();
  items_.resize(static_cast<size_t>(std::max(rows, 0)));
  for (int row = 0; row < rows; ++row) {
    SortItem& item = items_[static_cast<size_t>(row)];
    item.data = list_->GetItemData(row);
    item.leading = leading && item.data && leading(item.data);
    item.text = list_->GetItemText(row, column);
    item.folded = FoldCase(item.text);
    list_->SetItemData(row, reinterpret_cast<DWORD_PTR>(&item));
  }
}

bool CListSortHelper::Owns(const SortItem* item) const {
  std::less<const SortItem*> before;
  return !items_.empty() && !before(item, items_.data()) && before(item, items_.data() + items_.size());
}

CListSortHelper::~CListSortHelper() {
  if (!list_ || !list_->GetSafeHwnd()) return;
  const int rows = list_->GetItemCount();
  for (int row = 0; row < rows; ++row) {
    auto* item = reinterpret_cast<const SortItem*>(list_->GetItemData(row));
    // Only rows that carry one of our items get data back; a row added meanwhile keeps its own.
    if (Owns(item)) list_->SetItemData(row, item->data);
  }
}

void CListSortHelper::ReadKeys(int sortType) {
  for (SortItem& item : items_) {
    item.readable = true;
    switch (sortType) {
      case kListSortIntegerDifference:
      case kListSortInteger: item.whole = ReadWhole(item.text); break;
      case kListSortReal: item.number = std::strtod(item.text.c_str(), nullptr); break;
      case kListSortDateTime: {
        DATE date = 0;
        std::u16string wide = lumen::Utf8ToUtf16(item.text);
        item.readable = SUCCEEDED(VarDateFromStr(wide.c_str(), LOCALE_USER_DEFAULT, 0, &date));
        item.number = date;
        break;
      }
      default: break;
    }
  }
}

void CListSortHelper::Sort(bool ascending, int sortType) {
  if (!list_ || !list_->GetSafeHwnd() || items_.empty()) return;
  if (sortType < kListSortIntegerDifference || sortType > kListSortReal) return;
  ReadKeys(sortType);
  list_->SortItems(&CListSortHelper::Compare, static_cast<DWORD_PTR>(ascending ? sortType : -sortType));
}

int CListSortHelper::Compare(LPARAM item1, LPARAM item2, LPARAM sortParameter) {
  const auto* a = reinterpret_cast<const SortItem*>(item1);
  const auto* b = reinterpret_cast<const SortItem*>(item2);
  const int s = static_cast<int>(sortParameter);
  const int d = s < 0 ? -1 : 1;
  if (!a || !b) return 0;
  // Rows with item data of their own rank above rows without, in either direction.
  if (a->data && b->data) {
    if (a->leading != b->leading) return a->leading ? -d : d;
  } else if (a->data || b->data) {
    return a->data ? 1 : -1;
  }
  switch (s < 0 ? -s : s) {
    case kListSortText: return d * Order(a->folded < b->folded, a->folded > b->folded);
    case kListSortDateTime:
      if (!a->readable || !b->readable) return 0;
      return d * Order(a->number < b->number, a->number > b->number);
    case kListSortIntegerDifference:
    case kListSortInteger: return d * Order(a->whole < b->whole, a->whole > b->whole);
    case kListSortReal: return d * Order(a->number < b->number, a->number > b->number);
    default: return 0;
  }
}
