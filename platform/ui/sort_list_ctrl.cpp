/*
 * Builds two arrow bitmaps in memory at start-up, registers them as resources, and runs a report
 * list with sortable, hideable columns. A header click reaches SortByColumn, which moves the arrow
 * and then hands the rows to CListSortHelper. A right click on the header opens a menu whose
 * choice goes to ToggleColumn. The settings in columns_ and the arrows in arrows_ share one index,
 * and only the first added_ entries are in use. SetColumnCount must come before AddColumn, which
 * has no room otherwise.
 */
#include "ui/sort_list_ctrl.h"

#include <array>
#include <climits>
#include <cstdint>

#include "kernel/module.h"
#include "ui/resources.h"

namespace {

// A 16 x 16 picture of 8 bits per pixel as the bytes of a .bmp file: a dark triangle on the header's
// light grey, its point up or down.
constexpr int kArrowSize = 16;
constexpr size_t kPaletteBytes = 256 * 4;
constexpr size_t kHeaderBytes = 14 + 40;
// 54 header bytes, 1024 of palette and 256 pixels make 1334 bytes. A row of 16 one-byte pixels is
// already a multiple of four, so the format asks for no row padding.
constexpr size_t kArrowBmpBytes = kHeaderBytes + kPaletteBytes + kArrowSize * kArrowSize;
using ArrowBmp = std::array<unsigned char, kArrowBmpBytes>;

// Writes the low byte first, as the .bmp format wants: the pixel offset 1078 (0x436) becomes 36 04
// 00 00.
void Put32(ArrowBmp& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

ArrowBmp MakeArrow(bool up) {
  // Zero filling matters: header fields not written below stay 0, and each pixel starts as palette
  // entry 0, the background.
  ArrowBmp b{};
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, kArrowBmpBytes);
  Put32(b, 10, kHeaderBytes + kPaletteBytes);
  Put32(b, 14, 40);
  Put32(b, 18, kArrowSize);
  Put32(b, 22, kArrowSize);
  b[26] = 1;  // planes
  b[28] = 8;  // bits per pixel
  Put32(b, 34, kArrowSize * kArrowSize);
  Put32(b, 46, 256);
  Put32(b, kHeaderBytes + 0, 0x00F0F0F0);  // palette 0: the header's face
  Put32(b, kHeaderBytes + 4, 0x00404040);  // palette 1: the arrow
  unsigned char* pixels = b.data() + kHeaderBytes + kPaletteBytes;
  // Pointing up, row 5 has half 0 and colours x 7 to 8, and row 10 has half 5 and colours x 2 to
  // 13. Pointing down swaps the two. Row 5 from the top is stored as row 10.
  for (int y = 5; y <= 10; ++y) {  // rows from the top
    int half = up ? y - 5 : 10 - y;
    int row = kArrowSize - 1 - y;  // .bmp rows run bottom-up
    for (int x = 7 - half; x <= 8 + half; ++x) pixels[row * kArrowSize + x] = 1;
  }
  return b;
}

const ArrowBmp kAscendingBmp = MakeArrow(true);
const ArrowBmp kDescendingBmp = MakeArrow(false);

// The table holds bare pointers into the two arrays, which therefore have to be static and outlive
// the registration.
const lumen::ui::ResourceTable kSortListResources{
    .bitmaps = {{CSortListCtrl::kAscendingArrowBitmap, kAscendingBmp.data(), kAscendingBmp.size()},
                {CSortListCtrl::kDescendingArrowBitmap, kDescendingBmp.data(), kDescendingBmp.size()}},
};
LUMEN_REGISTER_RESOURCES(kSortListResources);

// The table was registered without naming a module, so its own address is used to find the module
// to load from.
HBITMAP LoadArrow(UINT id) {
  return ::LoadBitmap(lumen::ModuleHandleOf(&kSortListResources), MAKEINTRESOURCE(id));
}

}  // namespace

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CSortListCtrl::OnColumnClick)
END_MESSAGE_MAP()

CSortListCtrl::CSortListCtrl()
    : ascendingArrow_(LoadArrow(kAscendingArrowBitmap)), descendingArrow_(LoadArrow(kDescendingArrowBitmap)) {}

// The two bitmaps belong to this object. The entries of arrows_ are borrowed copies of the same
// handles and must not be deleted as well.
CSortListCtrl::~CSortListCtrl() {
  if (ascendingArrow_) ::DeleteObject(ascendingArrow_);
  if (descendingArrow_) ::DeleteObject(descendingArrow_);
}

BOOL CSortListCtrl::SetColumnCount(int n) {
  if (n <= 0) return FALSE;
  columns_.resize(static_cast<size_t>(n));
  arrows_.resize(static_cast<size_t>(n), nullptr);
  // Shrinking drops the settings at the end, so the count is cut to keep added_ within the
  // vectors.
  if (added_ > n) added_ = n;
  return TRUE;
}

BOOL CSortListCtrl::AddColumn(const CSortListColumn* column, const RECT* reference) {
  if (!column || !reference || !GetSafeHwnd()) return FALSE;
  // A zero denominator is turned down here, before the division below.
  if (added_ >= static_cast<int>(columns_.size()) || column->widthDenominator == 0) return FALSE;
  // Multiplied in 64 bits before dividing, so that the product does not overflow and little is
  // lost to rounding: a reference 300 wide with 1/3 gives 100. The clamp turns a negative share
  // into width 0.
  const long long share = static_cast<long long>(reference->right - reference->left) * column->widthNumerator /
                          column->widthDenominator;
  const int width = static_cast<int>(std::clamp<long long>(share, 0, INT_MAX));
  // After every header item there is, also those the owner inserted itself.
  int position = 0;
  // The probe's mask stays 0, so it asks for no data. The call's success alone tells that a column
  // exists at that position.
  LVCOLUMNA probe{};
  while (SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&probe))) ++position;
  const int index = InsertColumn(position, column->title.c_str(), LVCFMT_LEFT, width, column->subItem);
  if (index < 0) return FALSE;
  CSortListColumn& settings = columns_[static_cast<size_t>(added_)];
  settings = *column;
  // Read back from the list, replacing whatever savedWidth the caller passed. This has to come
  // before the column is narrowed to 0 below, or a column added hidden would have no width to
  // return to.
  settings.savedWidth = GetColumnWidth(index);
  ++added_;
  if (!settings.visible) SetColumnWidth(index, 0);
  return TRUE;
}

void CSortListCtrl::SetSortArrow(BOOL ascending, int previous, int column) {
  // When the same column is sorted again its arrow is simply replaced, so clearing it first is
  // skipped.
  if (previous != -1 && previous != column) ShowHeaderArrow(previous, nullptr);
  ShowHeaderArrow(column, ascending ? ascendingArrow_ : descendingArrow_);
  if (column >= 0 && column < added_) columns_[static_cast<size_t>(column)].ascending = ascending != FALSE;
}

BOOL CSortListCtrl::OnRowContextMenu(CPoint) { return FALSE; }

void CSortListCtrl::SortByColumn(int column) {
  // Only added columns have a sort type to sort by.
  if (column < 0 || column >= added_) return;
  // After a sort on column 2, another click there reverses the order, while a click on column 1
  // starts ascending.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  // Has to run before sortColumn_ changes, because it needs the old column to take the arrow away
  // from it.
  SetSortArrow(ascending_, sortColumn_, column);
  sortColumn_ = column;
  CListSortHelper sorter(this, column, LeadingRows());
  sorter.Sort(ascending_, columns_[static_cast<size_t>(column)].sortType);
}

void CSortListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  // The list reports left clicks on the header only.
  SortByColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

const CSortListColumn* CSortListCtrl::GetColumnSettings(int column) const {
  return column >= 0 && column < added_ ? &columns_[static_cast<size_t>(column)] : nullptr;
}

HBITMAP CSortListCtrl::GetHeaderArrow(int column) const {
  return column >= 0 && column < added_ ? arrows_[static_cast<size_t>(column)] : nullptr;
}

// A null arrow clears the entry. Columns outside the added ones are ignored, so callers need not
// check.
void CSortListCtrl::ShowHeaderArrow(int column, HBITMAP arrow) {
  if (column < 0 || column >= added_) return;
  arrows_[static_cast<size_t>(column)] = arrow;
}

void CSortListCtrl::OnContextMenu(CWnd* wnd, CPoint screenPoint) {
  // A click on the rows names the list itself as the window; other clicks, such as those on the
  // header, go on to the column menu.
  if (wnd == this) {
    if (!OnRowContextMenu(screenPoint)) Default();
    return;
  }
  if (added_ == 0) {
    Default();
    return;
  }
  ShowColumnMenu(screenPoint);
}

// The caller must pass an added column, as the index is not checked here.
void CSortListCtrl::SyncVisibility(int column) {
  CSortListColumn& settings = columns_[static_cast<size_t>(column)];
  const int width = GetColumnWidth(column);
  if (settings.visible && width == 0) settings.visible = false;
  else if (!settings.visible && width > 0) settings.visible = true;
}

void CSortListCtrl::ShowColumnMenu(CPoint screenPoint) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (int i = 0; i < added_; ++i) {
    // Done before the entry is made, so that the check mark agrees with a width the user has
    // dragged.
    SyncVisibility(i);
    const CSortListColumn& settings = columns_[static_cast<size_t>(i)];
    menu.AppendMenu(MF_STRING | (settings.visible ? MF_CHECKED : 0), kColumnMenuFirst + i, settings.title.c_str());
  }
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command. A cancelled
  // menu returns 0, which the range check below drops; 33502 stands for column 2.
  const UINT chosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screenPoint.x, screenPoint.y, this));
  if (chosen >= kColumnMenuFirst && chosen < kColumnMenuFirst + static_cast<UINT>(added_)) {
    ToggleColumn(static_cast<int>(chosen - kColumnMenuFirst));
  }
}

void CSortListCtrl::ToggleColumn(int column) {
  if (column < 0 || column >= added_) return;
  // Without this, a column dragged to width 0 would still count as shown, and toggling would save
  // 0 as its width instead of bringing it back.
  SyncVisibility(column);
  CSortListColumn& settings = columns_[static_cast<size_t>(column)];
  if (settings.visible) {
    settings.savedWidth = GetColumnWidth(column);
    SetColumnWidth(column, 0);
  } else {
    SetColumnWidth(column, settings.savedWidth);
  }
  settings.visible = !settings.visible;
}
