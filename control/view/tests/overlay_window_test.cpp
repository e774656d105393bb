// The overlay window in the view: the layout of its entries (offsets, scales, turns), the scale that
// fits an overlay onto the background, the placement by mouse, what the window shows, and its
// entries following the document slots when documents close.
#include <gtest/gtest.h>

#include "control/content/tests/vector_test_support.h"
#include "control/view/overlay_window.h"
#include "control/view/tests/view_fixture.h"

namespace view_test {
namespace {

using lumen::control::AddOverlayEntry;
using lumen::control::FillOverlayWindow;
using lumen::control::NewOverlayWindow;
using lumen::control::SnapOverlayScale;

class OverlayWindowTest : public ViewTest {
 protected:
  // A document in the next slot, its page width x height with one line drawn across it.
  CDocumentFile* SlotDocument(int width, int height, int doc_type = 3) {
    cs::Document d;
    d.doc_type = doc_type;
    cs::Page page = SizedPage(width, height);
    page.records.push_back(cs::VectorBlock({}));
    page.records.push_back(cs::Data(16, vector_test::List().Line(0, 0, width - 1, height - 1).bytes()));
    d.layouts.push_back({"", {page}});
    const std::string path = folder_ / ("slot" + std::to_string(state_.DocumentCount) + ".kvc");
    lumen::testing::WriteBytes(path, cs::WriteContentStream(d).bytes);
    CDocumentFile* document = state_.AddDocument();
    EXPECT_NE(document, nullptr);
    EXPECT_EQ(document->OpenContentStream(nullptr, path, nullptr, path), 1);
    document->SetActiveLayout(0);
    document->LoadPageAndWait(0);
    return document;
  }
  CDocumentFile* Window() {
    CDocumentFile* window = NewOverlayWindow(&state_);
    EXPECT_NE(window, nullptr);
    return window;
  }
  void TearDown() override {
    if (view_ && view_->m_hWnd) view_->DestroyWindow();
    view_ = nullptr;
    while (state_.DocumentCount > 0) state_.RemoveDocument(0);
    ViewTest::TearDown();
  }
};

TEST_F(OverlayWindowTest, NewWindowsAreNamedByTheCounterAndHoldAtMostTenEntries) {
  state_.CompareCounter = 4;
  SlotDocument(100, 50);
  CDocumentFile* first = Window();
  CDocumentFile* second = Window();
  EXPECT_EQ(first->Path, "Compare 4");
  EXPECT_EQ(second->Path, "Compare 5");
  EXPECT_TRUE(first->OverlayWindow);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(AddOverlayEntry(first, 0, i == 0, 1, 0), i);
  EXPECT_EQ(AddOverlayEntry(first, 0, 0, 1, 0), -1);
  EXPECT_EQ(first->OverlayCount, 10);
}

TEST_F(OverlayWindowTest, LayoutPlacesEntriesRightOfAndAboveTheOriginAndTurnsExtents) {
  SlotDocument(841, 594);                 // slot 0, the background
  SlotDocument(100, 50, 2);               // slot 1, a raster: Y runs downwards
  CDocumentFile* window = Window();
  FillOverlayWindow(window, 0, {1}, 1);
  ASSERT_EQ(window->OverlayCount, 2);
  EXPECT_EQ(window->OverlayEntries[0].MonoColor, lumen::control::kOverlayBackgroundColor);
  EXPECT_EQ(window->OverlayEntries[1].MonoColor, lumen::control::kOverlayForegroundColor);
  EXPECT_EQ(window->OverlayEntries[1].Drawing, 1);
  view_->SetDocument(window);
  view_->ComputeOverlayLayout();
  EXPECT_DOUBLE_EQ(window->PageWidth, 841);
  EXPECT_DOUBLE_EQ(window->PageHeight, 594);

  // The raster moved 1000 to the right, scaled by 2 and turned: its 100 by 50 lies as 50 by 100.
  CDocumentFile::OverlayEntry& overlay = window->OverlayEntries[1];
  overlay.OffsetX = 1000;
  overlay.Scale = 2;
  overlay.Rotation = 90;
  view_->ComputeOverlayLayout();
  EXPECT_DOUBLE_EQ(window->PageWidth, 1000 + 2 * 50);
  EXPECT_DOUBLE_EQ(window->PageHeight, 594);
  overlay.Rotation = 450;  // taken as 90 too
  view_->ComputeOverlayLayout();
  EXPECT_DOUBLE_EQ(window->PageWidth, 1100);

  // An entry left of the origin moves everything right by as much.
  overlay.Rotation = 0;
  overlay.Scale = 1;
  overlay.OffsetX = -30;
  overlay.OffsetY = -20;
  view_->ComputeOverlayLayout();
  EXPECT_EQ(overlay.PlacedX, 0);
  EXPECT_EQ(window->OverlayEntries[0].PlacedX, 30);
  EXPECT_EQ(overlay.PlacedY, 0);
  // Everything moves down by 20, which for the 2D drawing, whose Y runs upwards, is -20.
  EXPECT_EQ(window->OverlayEntries[0].PlacedY, -20);
  EXPECT_DOUBLE_EQ(window->PageWidth, 30 + 841);
}

TEST_F(OverlayWindowTest, SnapFitsTheOverlayIntoTheBackground) {
  CDocumentFile* background = SlotDocument(841, 594);
  CDocumentFile* overlay = SlotDocument(420, 297);
  EXPECT_DOUBLE_EQ(SnapOverlayScale(*background, *overlay, 0), 2.0);
  // Turned, its 297 by 420 fits by the height: 594 / 420.
  EXPECT_DOUBLE_EQ(SnapOverlayScale(*background, *overlay, 90), 594.0 / 420.0);
  overlay->PageWidth = 0;
  EXPECT_EQ(SnapOverlayScale(*background, *overlay, 0), 0.0);
}

// Pixels of a pure colour's kind: blue, red.
std::pair<int, int> BlueAndRed(const QImage& image) {
  int blue = 0, red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80) ++blue;
      if (qRed(p) > 200 && qBlue(p) < 80 && qGreen(p) < 80) ++red;
    }
  }
  return {blue, red};
}

TEST_F(OverlayWindowTest, TheWindowShowsTheBackgroundAndTheOverlayEachInItsColour) {
  SlotDocument(200, 100);
  SlotDocument(200, 100);
  CDocumentFile* window = Window();
  FillOverlayWindow(window, 0, {1}, 0);
  view_->SetDocument(window);
  view_->ComputeOverlayLayout();
  view_->DoZoomAll();
  Paint();
  // Both draw the same diagonal: the overlay, drawn last, covers the background's line.
  auto [blue, red] = BlueAndRed(driver_.Grab(view_->m_hWnd));
  EXPECT_GT(red, 50);
  window->OverlayEntries[1].OffsetX = 60;
  view_->ComputeOverlayLayout();
  view_->DoZoomAll();
  Paint();
  const QImage moved = driver_.Grab(view_->m_hWnd);
  std::tie(blue, red) = BlueAndRed(moved);
  EXPECT_GT(blue, 50) << "moved apart, both lines show";
  EXPECT_GT(red, 50);
  moved.save(QString::fromStdString(lumen::testing::PictureFolder("overlay_window") + "/overlay.png"));
}

TEST_F(OverlayWindowTest, MovePlacementAddsTheDistanceBetweenTwoClicks) {
  SlotDocument(200, 100, 2);
  SlotDocument(200, 100, 2);
  CDocumentFile* window = Window();
  FillOverlayWindow(window, 0, {1}, 1);
  view_->SetDocument(window);
  view_->ComputeOverlayLayout();
  view_->DoZoomAll();
  Paint();
  const double zoom = view_->ZoomFactor;
  view_->StartOverlayPlacement(1, 1);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeOverlayMove);
  driver_.Click(view_->m_hWnd, 50, 50);
  driver_.Click(view_->m_hWnd, 50 + static_cast<int>(20 * zoom), 50);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);
  EXPECT_NEAR(window->OverlayEntries[1].OffsetX, 20, 1);
  EXPECT_NEAR(window->OverlayEntries[1].OffsetY, 0, 1);
  EXPECT_NEAR(window->PageWidth, 220, 1) << "the layout follows the placement";
}

// Closing a document that an overlay window shows: the entries follow the slots that moved, the
// closed one's entry goes, a closed background gives way to the first overlay left, and the window
// still draws.
TEST_F(OverlayWindowTest, EntriesFollowTheirDocumentsWhenSlotsClose) {
  SlotDocument(200, 100);  // 0
  SlotDocument(300, 100);  // 1
  SlotDocument(400, 100);  // 2
  CDocumentFile* window = Window();  // 3
  FillOverlayWindow(window, 0, {1, 2}, 1);
  view_->SetDocument(window);
  view_->ComputeOverlayLayout();
  Paint();
  ASSERT_EQ(window->OverlayCount, 3);

  state_.RemoveDocument(1);
  ASSERT_EQ(window->OverlayCount, 2);
  EXPECT_EQ(window->OverlayEntries[0].Slot, 0);
  EXPECT_EQ(window->OverlayEntries[1].Slot, 1) << "slot 2 moved down to 1";
  EXPECT_EQ(state_.DocumentSlots[1]->PageWidth, 400);
  EXPECT_DOUBLE_EQ(window->PageWidth, 400);
  view_->RedrawAll();
  Paint();

  // The background closes: the overlay left becomes the background, blue and not compared.
  state_.RemoveDocument(0);
  ASSERT_EQ(window->OverlayCount, 1);
  EXPECT_EQ(window->OverlayEntries[0].Slot, 0);
  EXPECT_EQ(window->OverlayEntries[0].Base, 1);
  EXPECT_EQ(window->OverlayEntries[0].Drawing, 0);
  EXPECT_EQ(window->OverlayBase, nullptr);
  view_->RedrawAll();
  Paint();
  int x = 10, y = 10, z = 0;
  window->ScreenToWorld(&x, &y, &z);  // through the new background, which the paint set

  state_.RemoveDocument(0);
  EXPECT_EQ(window->OverlayCount, 0);
  EXPECT_EQ(window->OverlayBase, nullptr);
  view_->RedrawAll();
  Paint();
  window->ScreenToWorld(&x, &y, &z);
}

}  // namespace
}  // namespace view_test
