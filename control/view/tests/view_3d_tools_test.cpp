// The 3D tools of a model's view as a user meets them: the toolbar's commands with their check marks
// and enable states, turning the model with the rotate and spin tools and the keys that restrict the
// turn, the spin timer, the default view and the section line.
#include <array>

#include "control/content/tests/triangle_records.h"
#include "control/view/tests/view_fixture.h"
#include "ui/modal.h"

namespace view_test {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::kAlt;

std::vector<uint8_t> BoxRecords() {
  using lumen::control::testing::Vec3;
  lumen::control::testing::TriangleRecords records;
  records.Color(0x0000FF);
  records.Primitive(5, {{0, 0, 100}, {200, 0, 100}, {0, 100, 100}, {200, 100, 100}}, std::vector<Vec3>(4, {0, 0, 1}));
  return records.Take();
}

class View3DToolsTest : public ViewTest {
 protected:
  CDocumentFile* BindModel() {
    cs::Page page;
    page.name = "model";
    page.model_box = {0, 0, 0, 200, 100, 100};
    page.records = {cs::TriangleBlock("box"), cs::Data(22, BoxRecords())};
    CDocumentFile* document = Bind({4, "Test Filter", {page}});
    for (int ticks = 0; ticks < 10 && view_->PageLoadTimerId; ++ticks) Tick();
    document->SetViewRotation(0, 0, 0, 1);
    return document;
  }
  // The orientation after turning an upright model by these angles.
  static std::array<double, 16> Turned(double x, double y, double z) {
    CDocumentFile reference;
    reference.SetViewRotation(0, 0, 0, 1);
    reference.SetViewRotation(x, y, z, 0);
    return reference.ViewMatrix;
  }
  // A drag of the active tool by (dx, dy) in two steps, with the keys held.
  void DragTool(int dx, int dy, UINT keys = 0) {
    driver_.Expect(ModalKind::kTracker, [&](const ModalRequest&) {
      driver_.MouseMove(view_->m_hWnd, 100 + dx / 2, 100 + dy / 2, keys | MK_LBUTTON);
      driver_.MouseMove(view_->m_hWnd, 100 + dx, 100 + dy, keys | MK_LBUTTON);
      driver_.MouseUp(view_->m_hWnd, 100 + dx, 100 + dy, Button::kLeft, keys);
      return ModalAnswer{};
    });
    driver_.MouseDown(view_->m_hWnd, 100, 100, Button::kLeft, keys);
    EXPECT_TRUE(driver_.Unexpected().empty());
  }
  void SpinTick() { view_->SendMessage(WM_TIMER, CPanorelView::kSpinTimer, 0); }
  static void ExpectMatrix(const std::array<double, 16>& actual, const std::array<double, 16>& expected) {
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "element " << i;
  }
};

TEST_F(View3DToolsTest, TheKeysHeldChooseTheAxesAtHalfADegreePerPixel) {
  CDocumentFile* document = BindModel();
  Command(CPanorelView::kCmdRotate3D);
  ASSERT_EQ(view_->MouseMode, CPanorelView::kModeRotate3D);
  struct Case {
    UINT keys;
    int dx, dy;
    double x, y, z;  // degrees about each axis
  };
  // 12 pixels right and 8 down: without a key 4 degrees about x, 6 about y; Ctrl only x, Alt only y,
  // Shift only z by the vertical movement.
  const Case cases[] = {{0, 12, 8, 4, 6, 0}, {MK_CONTROL, 12, 8, 4, 0, 0}, {kAlt, 12, 8, 0, 6, 0},
                        {MK_SHIFT, 12, 8, 0, 0, 4}, {MK_CONTROL | MK_SHIFT, 12, 8, 4, 0, 0}};
  for (const Case& c : cases) {
    document->SetViewRotation(0, 0, 0, 1);
    DragTool(c.dx, c.dy, c.keys);
    // Two steps of half the movement each turn as far as one step would, axis by axis only when a
    // single axis turns, so the reference takes the same two steps.
    CDocumentFile reference;
    reference.SetViewRotation(0, 0, 0, 1);
    for (int step = 0; step < 2; ++step) reference.SetViewRotation(c.x / 2, c.y / 2, c.z / 2, 0);
    SCOPED_TRACE(c.keys);
    ExpectMatrix(document->ViewMatrix, reference.ViewMatrix);
  }
  // The rotate tool stays chosen after its drags and never spins.
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeRotate3D);
  EXPECT_FALSE(view_->SpinArmed);
  EXPECT_EQ(Update(CPanorelView::kCmdRotate3D).checked, 1);
}

TEST_F(View3DToolsTest, TheSpinArmsOnlyAfterMovementAndPausesWhileTheViewIsInactive) {
  CDocumentFile* document = BindModel();
  view_->ViewActive = true;
  Command(CPanorelView::kCmdSpin3D);
  ASSERT_EQ(view_->MouseMode, CPanorelView::kModeSpin3D);
  EXPECT_EQ(Update(CPanorelView::kCmdSpin3D).checked, 1);

  // A click without movement leaves the spin unarmed and the model as it was.
  DragTool(0, 0);
  EXPECT_FALSE(view_->SpinArmed);
  EXPECT_FALSE(view_->SpinTimerRunning);
  SpinTick();
  ExpectMatrix(document->ViewMatrix, Turned(0, 0, 0));

  // A purely horizontal drag arms it: the last step (6 pixels, 3 degrees) goes on at every tick.
  DragTool(12, 0);
  EXPECT_TRUE(view_->SpinArmed);
  EXPECT_TRUE(view_->SpinTimerRunning);
  const auto after_drag = document->ViewMatrix;
  SpinTick();
  CDocumentFile reference;
  reference.ViewMatrix = after_drag;
  reference.SetViewRotation(0, 3, 0, 0);
  ExpectMatrix(document->ViewMatrix, reference.ViewMatrix);

  // Another tab took the view's place: the spin pauses, and goes on when it comes back.
  view_->ViewActive = false;
  const auto paused = document->ViewMatrix;
  SpinTick();
  ExpectMatrix(document->ViewMatrix, paused);
  view_->ViewActive = true;
  SpinTick();
  reference.SetViewRotation(0, 3, 0, 0);
  ExpectMatrix(document->ViewMatrix, reference.ViewMatrix);

  // Choosing another mode stops it; so does choosing the spin tool again.
  Command(CPanorelView::kCmdRotate3D);
  EXPECT_FALSE(view_->SpinArmed);
  Command(CPanorelView::kCmdSpin3D);
  DragTool(0, 10);
  EXPECT_TRUE(view_->SpinArmed);
  Command(CPanorelView::kCmdSpin3D);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);
  EXPECT_FALSE(view_->SpinArmed);
  const auto stopped = document->ViewMatrix;
  SpinTick();
  ExpectMatrix(document->ViewMatrix, stopped);
}

TEST_F(View3DToolsTest, ResetGivesTheDefaultViewWithEveryFlagOffWhateverCameBefore) {
  CDocumentFile* document = BindModel();
  Command(CPanorelView::kCmdWireframe);
  Command(CPanorelView::kCmdClipping);
  Command(CPanorelView::kCmdSectionFaces);
  document->SetClipPlane(0, 0, 0, 0, 0.5, 0, 0, 1, 1);
  document->SetViewRotation(10, 20, 30, 0);
  view_->SetZoom(5.0);
  EXPECT_EQ(document->Wireframe + document->SectionState + document->SectionFaces, 3);

  Command(CPanorelView::kCmdReset3D);
  ExpectMatrix(document->ViewMatrix, Turned(305, 335, 340));
  EXPECT_EQ(document->Wireframe + document->HiddenLine + document->SectionState + document->SectionFaces, 0);
  EXPECT_EQ(document->ClipPlanes[0].PositionX, 0);
  EXPECT_EQ(document->ClipPlanes[0].Enabled, 0);
  // The whole model is in the window again.
  double w = 0, h = 0;
  view_->GetDrawingExtent(&w, &h);
  EXPECT_LE(w * view_->ZoomFactor, kClientWidth + 1e-9);
  EXPECT_LE(h * view_->ZoomFactor, kClientHeight + 1e-9);
  EXPECT_EQ(Update(CPanorelView::kCmdWireframe).checked, 0);
  EXPECT_EQ(Update(CPanorelView::kCmdClipping).checked, 0);
}

TEST_F(View3DToolsTest, WireframeAndHiddenLineExcludeEachOtherAndFlipNeedsClipping) {
  CDocumentFile* document = BindModel();
  Command(CPanorelView::kCmdWireframe);
  EXPECT_EQ(Update(CPanorelView::kCmdWireframe).checked, 1);
  Command(CPanorelView::kCmdHiddenLine);
  EXPECT_EQ(document->Wireframe, 0);
  EXPECT_EQ(document->HiddenLine, 1);
  EXPECT_EQ(Update(CPanorelView::kCmdWireframe).checked, 0);
  EXPECT_EQ(Update(CPanorelView::kCmdHiddenLine).checked, 1);
  Command(CPanorelView::kCmdWireframe);
  EXPECT_EQ(document->Wireframe, 1);
  EXPECT_EQ(document->HiddenLine, 0);
  Command(CPanorelView::kCmdWireframe);
  EXPECT_EQ(document->Wireframe, 0);

  // Plane 0 is set, but without clipping the flip is disabled.
  document->SetClipPlane(0, 0, 0, 0, 0.5, 0, 0, 1, 1);
  EXPECT_EQ(Update(CPanorelView::kCmdFlipSection).enabled, 0);
  Command(CPanorelView::kCmdClipping);
  EXPECT_EQ(Update(CPanorelView::kCmdClipping).checked, 1);
  EXPECT_EQ(Update(CPanorelView::kCmdFlipSection).enabled, 1);
  const double a = document->ClipPlanes[0].A, d = document->ClipPlanes[0].D;
  Command(CPanorelView::kCmdFlipSection);
  EXPECT_EQ(document->ClipPlanes[0].A, -a);
  EXPECT_EQ(document->ClipPlanes[0].D, -d);
  // The whole bar is disabled for a 2D page.
  Bind({});
  for (UINT id : {CPanorelView::kCmdRotate3D, CPanorelView::kCmdReset3D, CPanorelView::kCmdWireframe,
                  CPanorelView::kCmdSectionSheet, CPanorelView::kCmdSpin3D, CPanorelView::kCmdFlipSection})
    EXPECT_EQ(Update(id).enabled, 0) << id;
}

TEST_F(View3DToolsTest, TheSectionLinePutsPlaneZeroThroughTheDraggedLineAndEndsTheMode) {
  CDocumentFile* document = BindModel();
  Paint();  // the model's transform, which the section line converts its points through
  Command(CPanorelView::kCmdSectionLine);
  EXPECT_EQ(Update(CPanorelView::kCmdSectionLine).checked, 1);
  DragTool(0, 40);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);
  EXPECT_EQ(document->SectionState, 1);
  const auto& plane = document->ClipPlanes[0];
  EXPECT_EQ(plane.Enabled, 1);
  // A vertical line on the front view: a plane across x, through the line's point.
  double x = 100, y = 100, z = 0;
  document->ScreenToWorldExact(&x, &y, &z);
  EXPECT_NEAR(plane.A * x + plane.B * y + plane.C * z + plane.D, 0, 1e-6);
  EXPECT_NEAR(plane.B, 0, 1e-9);
  EXPECT_NEAR(plane.C, 0, 1e-9);
  // Cancelled with Escape, the mode ends as well and the plane stays.
  Command(CPanorelView::kCmdSectionLine);
  driver_.Expect(ModalKind::kTracker, [&](const ModalRequest&) {
    driver_.MouseMove(view_->m_hWnd, 150, 120, MK_LBUTTON);
    driver_.PressKey(view_->m_hWnd, VK_ESCAPE);
    return ModalAnswer{};
  });
  const double d = plane.D;
  driver_.MouseDown(view_->m_hWnd, 100, 100);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);
  EXPECT_EQ(plane.D, d);
}

}  // namespace
}  // namespace view_test
