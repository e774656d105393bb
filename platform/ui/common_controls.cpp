// The wrappers of the controls that need more than one message.
#include "ui/common_controls.h"

#include <algorithm>

namespace {

// The text of an item of a list or combo box: its length through `length_message`, then the text
// through `text_message`; empty for an item that is not there.
void ItemTextOf(const CWnd& box, UINT length_message, UINT text_message, int index, std::string& text) {
  const int n = static_cast<int>(box.SendMessage(length_message, static_cast<WPARAM>(index)));
  // A negative length is the control's error answer for an index it does not have.
  if (n < 0) {
    text.clear();
    return;
  }
  // The extra byte takes the terminating null the control writes, and the resize below drops it: a
  // text of 4 bytes gets a buffer of 5 and ends with size 4.
  text.assign(static_cast<size_t>(n) + 1, '\0');
  box.SendMessage(text_message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
}

}  // namespace

void CComboBox::GetLBText(int index, std::string& text) const {
  ItemTextOf(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, text);
}

void CListBox::GetText(int index, std::string& text) const { ItemTextOf(*this, LB_GETTEXTLEN, LB_GETTEXT, index, text); }

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem) {
  LVCOLUMNA c{};
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = format;
  c.pszText = const_cast<LPSTR>(heading ? heading : "");
  // A negative width or sub-item leaves its mask bit unset, so the control ignores that field and
  // uses its own default.
  if (width >= 0) c.mask |= LVCF_WIDTH, c.cx = width;
  if (subItem >= 0) c.mask |= LVCF_SUBITEM, c.iSubItem = subItem;
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

int CListCtrl::InsertItem(int item, LPCSTR text) {
  LVITEMA i{};
  i.mask = LVIF_TEXT;
  i.iItem = item;
  i.pszText = const_cast<LPSTR>(text ? text : "");
  return InsertItem(&i);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
  LVITEMA i{};
  // This message takes the row from wParam, so only the column and the text are filled in.
  i.iSubItem = subItem;
  i.pszText = const_cast<LPSTR>(text ? text : "");
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i)));
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
  // Grows the buffer until the text fits.
  for (int size = 256; size <= (1 << 20); size *= 4) {
    std::string text(static_cast<size_t>(size), '\0');
    LVITEMA i{};
    i.iSubItem = subItem;
    i.pszText = text.data();
    i.cchTextMax = size;
    int n = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i)));
    // A count close to the buffer size may mean a cut text, so it is read again into a larger
    // buffer: with 256 bytes, 251 is accepted and 252 leads to a try with 1024.
    if (n < size - 4) {
      text.resize(static_cast<size_t>(std::max(n, 0)));
      return text;
    }
  }
  // Text too long for the last buffer, of 1 MiB, comes back empty and not cut short.
  return {};
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEMA i{};
  i.mask = LVIF_PARAM;
  i.iItem = item;
  i.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&i)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMA i{};
  i.mask = LVIF_PARAM;
  i.iItem = item;
  // A failed read gives 0, which a caller cannot tell from a stored 0.
  if (!SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&i))) return 0;
  return static_cast<DWORD_PTR>(i.lParam);
}

// Only the bits in the mask change: state 0 with mask LVIS_SELECTED deselects the row and leaves
// its focus alone.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMA i{};
  i.state = state;
  i.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i)));
}

// Positions are the index of the next selected item plus one, so that null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  // The search starts after the given index, so -1 lets row 0 be found.
  int first = GetNextItem(-1, LVNI_SELECTED);
  return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(first) + 1);
}

// Returns the row held in the position and moves the position on. With rows 2 and 5 selected,
// position 3 returns 2 and becomes 6, then 6 returns 5 and becomes null.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  int current = static_cast<int>(reinterpret_cast<intptr_t>(position)) - 1;
  int next = GetNextItem(current, LVNI_SELECTED);
  position = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next) + 1);
  return current;
}
