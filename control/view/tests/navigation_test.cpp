// The navigation commands as the menus send them: zoom limits, rotation, flipping, paging and the
// update handlers that enable and tick their items, the background cycle and the drawing scale.
#include <vector>

#include "control/view/tests/view_fixture.h"

namespace view_test {
namespace {

using NavigationTest = ViewTest;

TEST_F(NavigationTest, ZoomInStopsAtTheLimitAndTheFittedZoomsIgnoreIt) {
  CDocumentFile* document = Bind({});
  document->Resolution = 200;
  view_->ScreenPixelsPerInch = 96;
  state_.ZoomInLimit = 400;
  view_->SetZoom(1.0);
  for (int i = 0; i < 6; ++i) Command(CPanorelView::kCmdZoomIn);
  EXPECT_DOUBLE_EQ(view_->ZoomFactor, 1.92);
  Command(CPanorelView::kCmdZoomAll);
  // The whole page in the window takes more than two pixels a unit, above the zoom-in limit.
  EXPECT_GT(view_->ZoomFactor, 2.0);

  state_.ZoomInLimit = 0;
  view_->SetZoom(1.0);
  Command(CPanorelView::kCmdZoomIn);
  EXPECT_DOUBLE_EQ(view_->ZoomFactor, 1.5);
  Command(CPanorelView::kCmdZoomOut);
  EXPECT_DOUBLE_EQ(view_->ZoomFactor, 1.0);
}

TEST_F(NavigationTest, RotatingFourTimesReturnsToNoughtAndEachStepResetsThePosition) {
  CDocumentFile* document = Bind({});
  const std::vector<int> expected = {90, 180, 270, 0};
  for (int degrees : expected) {
    document->OffsetX = document->OffsetY = 12;
    Command(264);
    EXPECT_EQ(document->Rotation, degrees);
    EXPECT_EQ(document->OffsetX, 0.0);
    EXPECT_EQ(document->OffsetY, 0.0);
    EXPECT_EQ(view_->ExtentWidth, degrees % 180 ? 80 : 100);
    EXPECT_EQ(Update(32920 + degrees / 90).checked, 1);
  }
  Command(32922);
  EXPECT_EQ(document->Rotation, 180);
}

TEST_F(NavigationTest, RotationIsForPdfTextsAndNotForSpreadsheetsOrOtherTexts) {
  struct Case {
    int doc_type;
    const char* filter;
    int enabled;
  } cases[] = {{0, "kvfilterpdf", 1}, {0, "KvFilterRTF", 0}, {6, "KvFilterPDF", 0}, {3, "Test Filter", 1}};
  for (const Case& c : cases) {
    DocumentSpec spec;
    spec.doc_type = c.doc_type;
    spec.filter = c.filter;
    Bind(spec);
    EXPECT_EQ(Update(264).enabled, c.enabled) << c.filter;
    EXPECT_EQ(Update(32921).enabled, c.enabled) << c.filter;
  }
}

TEST_F(NavigationTest, FlipsTogglesAndPagingFollowsTheKnownPageCount) {
  DocumentSpec spec;
  spec.pages = {SizedPage(100, 80, "one"), SizedPage(100, 80, "two")};
  CDocumentFile* document = Bind(spec);
  Command(32784);
  EXPECT_EQ(document->FlipX, 1);
  EXPECT_EQ(Update(32784).checked, 1);
  Command(32784);
  EXPECT_EQ(document->FlipX, 0);
  Command(32785);
  EXPECT_EQ(document->FlipY, 1);

  EXPECT_EQ(Update(32788).enabled, 0);
  EXPECT_EQ(Update(32787).enabled, 1);
  Command(32787);
  EXPECT_EQ(view_->Page, 1);
  EXPECT_EQ(Update(32787).enabled, 0) << "the last page";
  EXPECT_EQ(Update(32788).enabled, 1);
  view_->KnownPageCount = -1;
  EXPECT_EQ(Update(32787).enabled, 1) << "a page count not known yet";
  Command(32788);
  EXPECT_EQ(view_->Page, 0);
}

TEST_F(NavigationTest, TheBackgroundButtonCyclesThroughItsColours) {
  constexpr COLORREF kCustom = 0x8E8E38;
  struct Case {
    COLORREF back;
    std::vector<COLORREF> cycle;  // the colour after each press
  } cases[] = {
      {0x000000, {0xFFFFFF, 0xC0C0C0, kCustom, 0x000000, 0xFFFFFF}},
      {0xFFFFFF, {0x000000, 0xC0C0C0, kCustom, 0xFFFFFF}},
      {0xC0C0C0, {0x000000, 0xC0C0C0, kCustom, 0xC0C0C0}},
      {0x123456, {0x000000, 0xFFFFFF, 0xC0C0C0, kCustom, 0x123456, 0x000000}},
  };
  for (const Case& c : cases) {
    CDocumentFile* document = Bind({});
    document->FormatSettings->BackColor = c.back;
    state_.CustomBackColor = kCustom;
    view_->ApplyOptions();
    EXPECT_EQ(view_->BackgroundColor, c.back);
    for (size_t i = 0; i < c.cycle.size(); ++i) {
      Command(32866);
      EXPECT_EQ(view_->BackgroundColor, c.cycle[i]) << std::hex << c.back << " press " << i + 1;
    }
  }
  // The page shows the colour: the middle of the page after one press on black is white.
  CDocumentFile* document = Bind({});
  document->FormatSettings->BackColor = 0x000000;
  view_->ApplyOptions();
  Command(32866);
  EXPECT_EQ(Pixel(kClientWidth / 2, kClientHeight / 2) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(Update(32866).enabled, 1) << "a drawing";
  DocumentSpec text;
  text.doc_type = 0;
  Bind(text);
  EXPECT_EQ(Update(32866).enabled, 0);
}

TEST_F(NavigationTest, ScaleTextsGiveTheDrawingScaleAndAZeroDivisorKeepsTheScale) {
  Bind({});
  struct Case {
    const char* text;
    int invert;
    char separator;
    double scale;
  } cases[] = {
      {"1:100", 0, '.', 0.01}, {"1:100", 1, '.', 100},  {"1 : 50", 0, '.', 0.02}, {"1:", 0, '.', 1},
      {"0,5", 0, ',', 0.5},    {"2.5", 0, '.', 2.5},    {"abc", 0, '.', 0},      {"1:0", 0, '.', 0.25},
      {"0:5", 1, '.', 0.25},   {"3:4", 1, '.', 4.0 / 3},
  };
  for (const Case& c : cases) {
    state_.InvertScale = c.invert;
    state_.DecimalSeparator = c.separator;
    view_->DrawingScale = 0.25;
    view_->SetScaleFromText(c.text);
    EXPECT_DOUBLE_EQ(view_->DrawingScale, c.scale) << c.text;
  }
  // The combo starts from 1.0, so there a zero divisor leaves 1.0.
  state_.InvertScale = 0;
  view_->DrawingScale = 0.25;
  view_->OnScaleSelected("1:0");
  EXPECT_EQ(view_->DrawingScale, 1.0);
  // Only the first 63 characters count.
  view_->SetScaleFromText(std::string(63, ' ') + "1:8");
  EXPECT_EQ(view_->DrawingScale, 0);
}

}  // namespace
}  // namespace view_test
