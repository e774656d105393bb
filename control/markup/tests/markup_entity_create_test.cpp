// Creating elements by mouse: scripted event sequences (move 0, left press 1, release 2, double-click
// 3; right press as the second code) through BeginCreate for every kind, the background picture a
// gesture saves and restores, and the insertion of points into polylines.
#include <gtest/gtest.h>

#include <vector>

#include "control/content/dib_canvas.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_entity.h"
#include "control/markup/markup_facade.h"
#include "control/markup/tests/markup_points.h"
#include "ui/window_system.h"
#include "ui/winuser.h"

namespace lumen::control {
namespace {

// Two view pixels per markup unit, no mirroring.
class HalfView : public MarkupDocumentView {
 public:
  bool IsThreeD() const override { return false; }
  MarkupPoint ViewToMarkup(const MarkupPoint& p) const override { return {p.x / 2, p.y / 2, p.z}; }
  MarkupPoint MarkupToView(const MarkupPoint& p) const override { return {p.x * 2, p.y * 2, 0}; }
  double ViewLengthToMarkup(double pixels) const override { return pixels / 2; }
  int32_t AxisX() const override { return 1; }
  int32_t AxisY() const override { return 1; }
  double HeightExtent() const override { return 0; }
  double DrawingWidthFactor() const override { return 1.0; }
  COLORREF PageBackground() const override { return 0xFFFFFF; }
};

using test::Of;
using test::XY;
std::vector<XY> PointsOf(const CMarkupEntity& e) {
  std::vector<XY> all;
  for (const MarkupPoint& p : e.Points) all.push_back(Of(p));
  return all;
}

// One mouse event at a view pixel: left event, right event.
struct Step {
  int16_t event, right;
  double x, y;
};

class ShiftHeld {
 public:
  ShiftHeld() { ui::detail::UpdateKeyState(VK_SHIFT, true); }
  ~ShiftHeld() { ui::detail::UpdateKeyState(VK_SHIFT, false); }
};

class MarkupCreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(facade_.CreateMarkupDocument("plan.dwg"), S_OK);
    set_ = context_->ActiveManager()->AddUser("anna");
    context_->LengthUnitName = "mm";
    context_->MeasurePrecision = 0;
  }
  // A new element of the current tool, driven through the steps as a user set does: each result is
  // the next step's state. The results of all steps.
  std::vector<int16_t> Drive(int16_t type, int16_t subtype, const std::vector<Step>& steps, HDC dc = nullptr) {
    context_->ToolType = type, context_->ToolSubType = subtype;
    element_ = set_->AddElement(new CMarkupEntity(set_, context_));
    std::vector<int16_t> results;
    int16_t state = 0;
    for (const Step& s : steps) {
      state = element_->BeginCreate(view_, dc, state, s.event, s.right, {s.x, s.y, 0});
      results.push_back(state);
    }
    return results;
  }

  CMarkupFacade facade_{nullptr, nullptr};
  CMarkupContext* context_ = &facade_.Context;
  CMarkupUserSet* set_ = nullptr;
  CMarkupEntity* element_ = nullptr;
  HalfView view_;
};

TEST_F(MarkupCreateTest, FreehandAndSketchStrokesCollectThePointer) {
  EXPECT_EQ(Drive(1, 0, {{1, 0, 10, 10}, {2, 0, 10, 10}}), std::vector<int16_t>({1, 0}));
  EXPECT_EQ(PointsOf(*element_), std::vector<XY>({{5, 5}, {5, 5}})) << "a click is two points at the press";
  EXPECT_EQ(Drive(1, 0, {{1, 0, 0, 0}, {0, 0, 4, 2}, {0, 0, 8, 6}, {2, 0, 8, 6}}),
            std::vector<int16_t>({1, 1, 1, 0}));
  EXPECT_EQ(PointsOf(*element_), std::vector<XY>({{0, 0}, {0, 0}, {2, 1}, {4, 3}}));

  EXPECT_EQ(Drive(2, 0, {{1, 0, 0, 0}, {0, 0, 4, 2}, {0, 0, 8, 6}, {2, 0, 8, 6}}),
            std::vector<int16_t>({1, 1, 1, 0}));
  // Each event moves the last point to the pointer and repeats it, so the press point is the first
  // to move and the pointer's last place stands twice.
  EXPECT_EQ(PointsOf(*element_), std::vector<XY>({{2, 1}, {4, 3}, {4, 3}})) << "a sketch adds each pointer once";
  EXPECT_EQ(Drive(2, 1, {{0, 0, 4, 4}}), std::vector<int16_t>({-1})) << "a polyline starts only with a press";
}

TEST_F(MarkupCreateTest, PolylinesTakeVerticesUntilARightPressOrDoubleClick) {
  // Three clicks, a move, then a right press: the rubber point is dropped.
  EXPECT_EQ(Drive(2, 1, {{1, 0, 0, 0}, {0, 0, 20, 0}, {1, 0, 20, 0}, {0, 0, 20, 20}, {1, 0, 20, 20},
                          {0, 0, 40, 40}, {0, 1, 40, 40}}),
            std::vector<int16_t>({1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(PointsOf(*element_), std::vector<XY>({{0, 0}, {10, 0}, {10, 10}}));
  // The rubber point starts one unit off the vertex just fixed.
  Drive(2, 1, {{1, 0, 0, 0}, {1, 0, 20, 0}});
  EXPECT_EQ(PointsOf(*element_), std::vector<XY>({{0, 0}, {10, 0}, {11, 1}}));

  const struct {
    int16_t subtype, alternative;
    int clicks;
    size_t kept;
  } finishes[] = {
      {1, 0, 1, 0},  // one point left of an open polyline: discarded
      {1, 0, 2, 2}, {1, 2, 2, 0},  // a closed one needs three
      {2, 0, 4, 3}, {2, 0, 3, 3},  // a curve keeps an odd count
      {3, 0, 2, 0}, {3, 0, 3, 3},  // an area needs three
  };
  for (const auto& f : finishes) {
    context_->ToolAlternative = f.alternative;
    std::vector<Step> steps;
    for (int i = 0; i < f.clicks; ++i) steps.push_back({1, 0, 20.0 * i, 40.0 * (i % 2) + 2.0 * i * i});
    steps.push_back({3, 0, 0, 0});  // the double-click finishes like a right press
    EXPECT_EQ(Drive(2, f.subtype, steps).back(), 0);
    EXPECT_EQ(element_->Points.size(), f.kept) << f.subtype << "/" << f.alternative << " of " << f.clicks;
  }
  context_->ToolAlternative = 0;
  // An area of the right triangle (0,0) (10,0) (10,10) gets its text when it is finished.
  Drive(2, 3, {{1, 0, 0, 0}, {1, 0, 20, 0}, {1, 0, 20, 20}, {0, 1, 0, 0}});
  EXPECT_EQ(element_->Text, "50 mm\xC2\xB2");
}

TEST_F(MarkupCreateTest, ShapesAndDimensionsFollowThePointerBetweenTwoPresses) {
  EXPECT_EQ(Drive(3, 0, {{1, 0, 10, 10}, {0, 0, 30, 50}, {2, 0, 40, 60}, {1, 0, 40, 60}}),
            std::vector<int16_t>({1, 1, 1, 0}));
  EXPECT_EQ(std::vector<XY>({Of(element_->Corner1), Of(element_->Corner2)}), std::vector<XY>({{5, 5}, {20, 30}}));
  context_->CurRotation = 30;
  EXPECT_EQ(Drive(3, 2, {{1, 0, 10, 10}, {0, 0, 30, 50}, {0, 1, 30, 50}}), std::vector<int16_t>({1, 1, -1}));
  EXPECT_EQ(element_->Rotation, 30);
  context_->CurRotation = 0;
  {
    ShiftHeld shift;
    Drive(3, 0, {{1, 0, 40, 40}, {0, 0, 20, 70}});
    EXPECT_EQ(Of(element_->Corner2), XY({10, 10})) << "Shift to the left: smaller x and smaller y";
    Drive(4, 1, {{1, 0, 0, 0}, {0, 0, 40, 4}});
    EXPECT_EQ(Of(element_->Corner2), XY({20, 0})) << "Shift keeps a dimension on its axis";
  }
  EXPECT_EQ(Drive(4, 1, {{1, 0, 0, 0}, {0, 0, 60, 80}, {1, 0, 60, 80}}), std::vector<int16_t>({1, 1, 0}));
  EXPECT_EQ(element_->Text, "50 mm");
}

TEST_F(MarkupCreateTest, TextsLinksFramesAndMarksArePlacedFromTheContext) {
  EXPECT_EQ(Drive(5, 0, {{1, 0, 10, 10}}), std::vector<int16_t>({-1})) << "no current text";
  context_->CurText = "Check";
  context_->CurFont.lfHeight = -16;
  EXPECT_EQ(Drive(5, 0, {{1, 0, 10, 10}}), std::vector<int16_t>({0}));
  EXPECT_EQ(element_->Text, "Check");
  EXPECT_EQ(element_->Font.lfHeight, -8) << "a height in pixels becomes a markup length";
  EXPECT_EQ(Of(element_->Corner2), XY({23, 23})) << "the note icon of 32 pixels and a margin of 4";
  EXPECT_EQ(Drive(5, 1, {{1, 0, 10, 10}, {0, 0, 50, 30}, {1, 0, 50, 30}}), std::vector<int16_t>({1, 1, 0}));
  EXPECT_EQ(Of(element_->Corner1), XY({25, 15})) << "a callout's first corner follows the pointer";

  context_->CurText.clear();
  EXPECT_EQ(Drive(6, 0, {{1, 0, 8, 6}}), std::vector<int16_t>({0})) << "a link icon may have no target yet";
  EXPECT_EQ(Of(element_->Corner2), XY({4 + 10, 3 + 9})) << "16 x 15 pixels and a margin of 4, truncated";

  EXPECT_EQ(Drive(10, 0, {{1, 0, 8, 6}, {0, 0, 30, 40}, {2, 0, 32, 44}}), std::vector<int16_t>({1, 1, 0}));
  EXPECT_EQ(std::vector<XY>({Of(element_->Corner1), Of(element_->Corner2)}), std::vector<XY>({{8, 6}, {30, 40}}))
      << "the frame is in view pixels";

  context_->CurWidth = 10;  // 5 units at two pixels a unit
  EXPECT_EQ(Drive(12, 0, {{1, 0, 20, 20}}), std::vector<int16_t>({0}));
  EXPECT_EQ(std::vector<XY>({Of(element_->Corner1), Of(element_->Corner2)}), std::vector<XY>({{8, 8}, {13, 13}}));
}

TEST_F(MarkupCreateTest, TheFeedbackIsDrawnOverTheSavedView) {
  CDibCanvas view(8, 8, 24);
  SelectObject(context_->BackgroundDC, context_->ActiveManager()->Background);
  context_->ScreenWidth = 8, context_->ScreenHeight = 8;
  SetPixel(view.dc(), 3, 3, 0x0000FF);
  Drive(3, 0, {{1, 0, 2, 2}}, view.dc());
  EXPECT_EQ(GetPixel(context_->BackgroundDC, 3, 3), 0x0000FFu) << "the press saves the view";
  SetPixel(view.dc(), 3, 3, 0x00FF00);
  element_->BeginCreate(view_, view.dc(), 1, 0, 0, {6, 6, 0});
  EXPECT_EQ(GetPixel(view.dc(), 3, 3), 0x0000FFu) << "a move restores the view first";
}

TEST_F(MarkupCreateTest, InsertedPointsGoIntoTheNearestSegmentOrAtAnEnd) {
  const std::vector<MarkupPoint> line = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}};
  const struct {
    int16_t alternative;
    int32_t position;
    MarkupPoint q;
    std::vector<XY> points;
  } cases[] = {
      {0, 0, {11, 5, 0}, {{0, 0}, {10, 0}, {11, 5}, {10, 10}, {20, 10}}},  // the middle segment
      {0, 0, {4, 1, 0}, {{4, 1}, {0, 0}, {10, 0}, {10, 10}, {20, 10}}},    // the first: a new start
      {0, 0, {18, 11, 0}, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {18, 11}}},  // the last: a new end
      {1, 0, {6, 4, 0}, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {6, 4}}},    // the closing segment
      {1, 0, {4, -1, 0}, {{0, 0}, {4, -1}, {10, 0}, {10, 10}, {20, 10}}},    // closed: between the ends
      {0, 1, {-5, -5, 0}, {{-5, -5}, {0, 0}, {10, 0}, {10, 10}, {20, 10}}},
      {0, 2, {30, 30, 0}, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {30, 30}}},
      {0, 7, {30, 30, 0}, {{0, 0}, {10, 0}, {10, 10}, {20, 10}}},
  };
  for (const auto& c : cases) {
    context_->ToolType = 2;
    CMarkupEntity* e = set_->AddElement(new CMarkupEntity(set_, context_));
    e->Type = 2, e->SubType = 1, e->Alternative = c.alternative, e->Points = line;
    EXPECT_EQ(e->InsertPoint(nullptr, c.position, c.q), 1);
    EXPECT_EQ(PointsOf(*e), c.points) << "alternative " << c.alternative << " at " << c.position;
    if (c.position != 7) {
      EXPECT_EQ(Of(e->Corner1), Of(c.q));
    }
  }
  // An area's holes stay behind its outline.
  CMarkupEntity* area = set_->AddElement(new CMarkupEntity(set_, context_));
  area->Type = 2, area->SubType = 3, area->Alternative = 1;
  area->Points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
  area->HoleSizes = {3};
  area->InsertPoint(nullptr, 2, {0, 10, 0});
  EXPECT_EQ(PointsOf(*area), std::vector<XY>({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1, 1}, {2, 1}, {2, 2}}));

  // Through the facade, the point comes in view pixels of the markup document.
  EXPECT_EQ(facade_.InsertElementPoint(area->Handle, 1, -4, -6), S_OK);
  EXPECT_EQ(Of(area->Points[0]), XY({-4, -6}));
  EXPECT_EQ(facade_.InsertElementPoint(0x7FFFFFFF, 1, 0, 0), E_FAIL);
}

}  // namespace
}  // namespace lumen::control
