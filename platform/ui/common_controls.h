// The class library's wrappers of the control windows: buttons, edits, statics, combo and list boxes,
// sliders, progress bars and list controls. Each is a CWnd over the control's messages.
#pragma once

#include <string>

#include "ui/commctrl.h"
#include "ui/wnd.h"

using POSITION = void*;

// Holds no copy of the button's state: every getter asks the window by message, so a result is
// what the control has at that moment, and a window must stand behind the object before such a
// call means anything. The other control classes here work the same way, with CWnd::Create making
// the window from a fixed class name and SendMessage carrying each operation.
class CButton : public CWnd {
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_BUTTONA, text, style, rect, parent, id);
  }
  // The result is a BST_ value, not a plain yes or no: 0 is unchecked, 1 checked and 2
  // indeterminate. On a three-state box a bare truth test therefore takes 2 for checked.
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  // The check shares this value with the pushed and focus bits, so it has to be masked before
  // comparing: 0x9 is a checked button (1) that has the focus (8).
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  // Returns the bitmap shown before, or null. Neither handle is destroyed here, so the caller must
  // keep the new one alive while it is shown and release the old one.
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HICON SetIcon(HICON icon) {
    // The image type in wParam is what tells the control how to read the handle in lParam; it must
    // match the handle's kind.
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
  }
};

// The default id 0xFFFF is the customary one for labels that are not looked up by id. A static
// that code must find again needs an id of its own.
class CStatic : public CWnd {
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create(WC_STATICA, text, style, rect, parent, id);
  }
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  // STM_SETICON takes the handle in wParam, unlike STM_SETIMAGE above, which takes the type there
  // and the handle in lParam.
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_EDITA, "", style, rect, parent, id); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
  // Zero does not forbid typing: it asks the control for its largest limit. The limit binds what
  // the user enters, not text set by the program.
  void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
  void SetLimitText(UINT chars) { SendMessage(EM_SETLIMITTEXT, chars); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    (void)noScroll;
    // Positions count characters from 0, and `end` is the first one not selected. 0 and -1 select
    // the whole text; a start of -1 drops the selection.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
  }
  void GetSel(int& start, int& end) const {
    // The message's own return value packs both positions in 16 bits each. Passing the addresses
    // of two DWORDs brings them back at full width, so a selection beyond 65535 still reads
    // correctly.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  // With nothing selected the text goes in at the caret. `canUndo` decides whether the user can
  // take the replacement back.
  void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  // The flag is raised by the user's edits and stays up until it is cleared, so code that loads or
  // saves the text calls SetModify(FALSE) to start a new count of changes.
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
  // The cast to unsigned char comes first so that a character above 0x7F is not sign-extended into
  // a huge WPARAM. A zero character shows the text plainly again.
  void SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch)); }
};

// Entries are addressed by a zero-based index. The int results double as error reports, with
// CB_ERR (-1) and CB_ERRSPACE (-2), so check for a negative value before using one as an index.
class CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_COMBOBOXA, "", style, rect, parent, id); }
  // In a sorted box the entry lands at its sorted place, so take the returned index for
  // SetItemData instead of assuming that the entry is last.
  int AddString(LPCSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  // Puts the entry exactly where told, even in a sorted box; -1 appends it.
  int InsertString(int index, LPCSTR text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
  }
  // Later entries move down by one, so a loop that deletes several must run from the highest index
  // to the lowest.
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // -1 clears the selection, and CB_ERR is then the normal result and no sign of failure.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
  // The length leaves out the final NUL, so a raw buffer for the text needs one byte more.
  int GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
  void GetLBText(int index, std::string& text) const;
  // Matches entries that begin with the text, ignoring case. The search starts after `start` and
  // wraps round to the top; -1 searches from the first entry.
  int FindString(int start, LPCSTR text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
  }
  // Compares the whole entry, so "A1" does not find "A10" as FindString would.
  int FindStringExact(int start, LPCSTR text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
  }
  // Searches by prefix like FindString and also selects the match; when nothing matches the
  // selection stays as it was.
  int SelectString(int start, LPCSTR text) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
  }
  int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
  // A bad index gives CB_ERR, which as a DWORD_PTR has all bits set. Data that may itself be -1
  // cannot be told from that error.
  DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
  int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
  int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  BOOL LimitText(int chars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(chars))); }
};

// Serves single and multiple selection lists, which need different calls: GetCurSel and SetCurSel
// are for the first kind, SetSel and GetSelCount for the second.
class CListBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTBOXA, "", style, rect, parent, id); }
  int AddString(LPCSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  int InsertString(int index, LPCSTR text) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
  }
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
  int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
  // Here the flag travels in wParam and the index in lParam, the reverse of the other indexed
  // messages. An index of -1 applies the flag to the whole list.
  int SetSel(int index, BOOL select = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
  int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
  void GetText(int index, std::string& text) const;
  int FindStringExact(int start, LPCSTR text) const {
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
  }
  int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
  DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
};

// The position is kept by the control inside its range, so set the range before the position; a
// position set first is cut to the range then in force.
class CSliderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(TRACKBAR_CLASSA, "", style, rect, parent, id); }
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  // The TRUE in wParam asks for a redraw, so the thumb moves at once.
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  // Both ends share one 32-bit lParam, 16 bits each: a maximum of 70000 would arrive as 4464.
  // SetRangeMin and SetRangeMax send one end at full width and suit larger ranges.
  void SetRange(int minPos, int maxPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(minPos, maxPos)); }
  void SetRangeMin(int minPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, minPos); }
  void SetRangeMax(int maxPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  void GetRange(int& minPos, int& maxPos) const {
    minPos = GetRangeMin();
    maxPos = GetRangeMax();
  }
  void SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
  int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
  int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
};

// Position, step and range live in the control; SetPos, OffsetPos and StepIt return the position
// before the change, not the new one.
class CProgressCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(PROGRESS_CLASSA, "", style, rect, parent, id); }
  // The two shorts are packed in one lParam; SetRange32 carries each end in a parameter of its own
  // for ranges that do not fit in 16 bits.
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  // Moves by the amount set with SetStep and starts over when it passes the maximum, whereas
  // OffsetPos stops at the end of the range.
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// An image list owned by the object: destroyed with it or by DeleteImageList.
class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  // A copy would hold the same handle, and both destructors would destroy it.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
    // Drops the earlier list first, so calling Create again does not leak it. If the new one
    // cannot be made the object is left empty.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
  }
  BOOL DeleteImageList() {
    if (!m_hImageList) return FALSE;
    ImageList_Destroy(m_hImageList);
    // Clearing the handle makes a second call return FALSE and keeps the destructor from
    // destroying the list twice.
    m_hImageList = nullptr;
    return TRUE;
  }
  int Add(HBITMAP bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bitmap, mask); }
  BOOL Replace(int index, HBITMAP bitmap, HBITMAP mask) { return ImageList_Replace(m_hImageList, index, bitmap, mask); }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  // Null while there is no list. CListCtrl::SetImageList reads it directly.
  HIMAGELIST m_hImageList = nullptr;
};

// A row is an item and its columns are subitems, both counted from 0; subitem 0 is the item's own
// label.
class CListCtrl : public CWnd {
 public:
  // The list's previous image list of that kind (LVSIL_NORMAL, LVSIL_SMALL), or null.
  HIMAGELIST SetImageList(CImageList* list, int kind) {
    // The control receives the bare handle while the CImageList goes on owning it, so that object
    // must outlive the control's use of the images. A null `list` takes the images away.
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
  }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTVIEWA, "", style, rect, parent, id); }
  int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int column) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column))); }
  int GetColumnWidth(int column) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
  BOOL SetColumnWidth(int column, int width) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0))); }
  // `order` needs room for `count` ints, and `count` should be the number of columns. Entry i
  // receives the index of the column shown at place i from the left, which differs from i once the
  // user has dragged headings.
  BOOL GetColumnOrderArray(int* order, int count) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
  }
  BOOL SetColumnOrderArray(int count, const int* order) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
  }
  int InsertItem(int item, LPCSTR text);
  // The row is asked for in the structure's iItem, but a sorted list may place it elsewhere; the
  // returned index is the one to use for its subitems.
  int InsertItem(const LVITEMA* item) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL DeleteItem(int item) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  BOOL SetItemText(int item, int subItem, LPCSTR text);
  std::string GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  BOOL SetItemState(int item, UINT state, UINT mask);
  // Returns just the state bits named in `mask`, so a mask of LVIS_SELECTED gives a value that is
  // non-zero exactly for a selected row.
  UINT GetItemState(int item, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask)); }
  // The search begins after `item`, so -1 includes the first row and passing each result back
  // walks through the matches until -1 ends the loop.
  int GetNextItem(int item, int flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), flags)); }
  UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& position) const;
  int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
  int SetSelectionMark(int item) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, item)); }
  // The callback receives the two rows' item data, not their indexes, with `data` as its third
  // argument. Rows therefore need meaningful item data before sorting, and indexes saved earlier
  // no longer name the same rows.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
  }
  // The zero in wParam means no mask: the whole extended style is replaced. To add one style,
  // combine it with GetExtendedStyle() first.
  DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // Like GetNextItem, starts after `start`, so -1 covers the list from its first row.
  int FindItem(const LVFINDINFOA* find, int start = -1) const {
    return static_cast<int>(SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
  }
  BOOL EnsureVisible(int item, BOOL partialOk) {
    (void)partialOk;
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item)));
  }
  // A column's part of a row, in client coordinates; `code` LVIR_BOUNDS or LVIR_LABEL.
  BOOL GetSubItemRect(int item, int subItem, int code, CRect& rect) const {
    // The rectangle is input as well as output: the message reads the subitem from `top` and the
    // wanted part from `left` before it writes the result over them.
    rect.top = subItem;
    rect.left = code;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)));
  }
  BOOL GetItemRect(int item, LPRECT rect, UINT code) const {
    // The wanted part goes in through `left`, which the answer then overwrites, so the code has to
    // be stored again before each call.
    if (rect) rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
  }
};
