// An owner-drawn combo box shows what its parent draws: every entry of the opened list, and the
// selected entry on the face of the closed box.
#include <gtest/gtest.h>

#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog.h"
#include "testing/test_support.h"
#include "ui/test_driver.h"

namespace {

using lumen::ui::testing::TestDriver;

constexpr int kSwatches = 120;
constexpr ULONG_PTR kFirstData = 7000;
constexpr COLORREF kColours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 220), RGB(230, 190, 0)};
constexpr int kRowHeight = 21;

const lumen::ui::DialogResourceTemplate kTemplate = lumen::ui::testing::OwnerDrawnComboDialog(kSwatches);

// Paints each entry in the colour its item data names, and notes what it was asked.
class SwatchDialog : public CDialog {
 public:
  SwatchDialog() : CDialog(&kTemplate) {}
  std::vector<DRAWITEMSTRUCT> drawn;
  int measured = 0;

  BOOL OnInitDialog() override {
    for (int i = 0; i < 4; ++i) {
      const int at = static_cast<int>(SendDlgItemMessageA(m_hWnd, kSwatches, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("swatch")));
      SendDlgItemMessageA(m_hWnd, kSwatches, CB_SETITEMDATA, at, static_cast<LPARAM>(kFirstData + at));
    }
    SendDlgItemMessageA(m_hWnd, kSwatches, CB_SETCURSEL, 2, 0);
    return CDialog::OnInitDialog();
  }

  LRESULT OnDrawItem(WPARAM, LPARAM lParam) {
    const auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    drawn.push_back(item);
    const size_t colour = item.itemData - kFirstData;
    HBRUSH brush = CreateSolidBrush(colour < 4 ? kColours[colour] : RGB(0, 0, 0));
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
    return TRUE;
  }

  LRESULT OnMeasureItem(WPARAM, LPARAM lParam) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure->CtlType == ODT_COMBOBOX && measure->CtlID == kSwatches) ++measured, measure->itemHeight = kRowHeight;
    return TRUE;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SwatchDialog, CDialog)
  ON_MESSAGE(WM_DRAWITEM, &SwatchDialog::OnDrawItem)
  ON_MESSAGE(WM_MEASUREITEM, &SwatchDialog::OnMeasureItem)
END_MESSAGE_MAP()

COLORREF PixelAt(const QImage& image, QPoint at) {
  const QRgb p = image.pixel(at);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

TEST(OwnerDrawnComboTest, TheParentDrawsTheFaceAndEveryListedEntry) {
  TestDriver driver;
  SwatchDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(&kTemplate));
  HWND combo = ::GetDlgItem(dlg.m_hWnd, kSwatches);
  ASSERT_TRUE(combo);

  // The closed box: the face is the selected entry (2) as its owner drew it, marked as the face.
  dlg.drawn.clear();
  const QImage face = driver.Grab(combo);
  ASSERT_FALSE(dlg.drawn.empty());
  for (const DRAWITEMSTRUCT& item : dlg.drawn) {
    EXPECT_EQ(item.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(item.CtlID, static_cast<UINT>(kSwatches));
    EXPECT_EQ(item.hwndItem, combo);
    EXPECT_EQ(item.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(item.itemID, 2u);
    EXPECT_EQ(item.itemData, kFirstData + 2);
    EXPECT_TRUE(item.itemState & ODS_COMBOBOXEDIT);
  }
  const RECT field = dlg.drawn.back().rcItem;
  EXPECT_EQ(PixelAt(face, QPoint((field.left + field.right) / 2, (field.top + field.bottom) / 2)), kColours[2]);
  face.save(QString::fromStdString(lumen::testing::PictureFolder("owner_drawn_combo") + "/face.png"));

  // The opened list: each entry in its own colour, at the height the owner measured; only the
  // highlighted entry (the selected one) is drawn as selected, and none as the face.
  dlg.drawn.clear();
  std::vector<QRect> rows;
  const QImage list = driver.GrabComboList(dlg.m_hWnd, kSwatches, &rows);
  ASSERT_EQ(rows.size(), 4u);
  list.save(QString::fromStdString(lumen::testing::PictureFolder("owner_drawn_combo") + "/list.png"));
  EXPECT_EQ(dlg.measured, 1);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rows[row].height(), kRowHeight);
    EXPECT_EQ(PixelAt(list, rows[row].center()), kColours[row]);
    EXPECT_EQ(PixelAt(list, rows[row].topLeft() + QPoint(1, 1)), kColours[row]);
  }
  std::vector<bool> seen(4, false);
  for (const DRAWITEMSTRUCT& item : dlg.drawn) {
    ASSERT_LT(item.itemID, 4u);
    seen[item.itemID] = true;
    EXPECT_EQ(item.itemData, kFirstData + item.itemID);
    EXPECT_FALSE(item.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ((item.itemState & ODS_SELECTED) != 0, item.itemID == 2u) << item.itemID;
  }
  EXPECT_EQ(seen, std::vector<bool>(4, true));
  dlg.DestroyWindow();
}

}  // namespace
