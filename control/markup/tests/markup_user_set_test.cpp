// A user set as the view drives it: scripted mouse and key events through its editing state machine
// (creation, Escape, picking and window selection, handles, the press that misses the selection),
// one-step undo, soft deletion and the purge of new deleted elements, duplicates, captions, the
// element list's limits, the hover test's silence and the snap mark's saved pixels.
#include "control/markup/markup_user_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/core/control_events.h"
#include "control/markup/markup_facade.h"
#include "ui/window_system.h"
#include "ui/winuser.h"

namespace lumen::control {
namespace {

constexpr int16_t kMove = 0, kPress = 1, kRelease = 2;

class RecordingEvents : public ControlEvents {
 public:
  int32_t NotifyPickElement(int32_t handle) override { return Log("pick", handle); }
  int32_t NotifyChangeElement(int32_t handle) override { return Log("change", handle); }
  void NotifyDeleteElement(int32_t handle) override { Log("delete", handle); }
  void NotifyNewElement(int32_t handle) override { Log("new", handle); }
  int32_t Log(const char* what, int32_t handle) {
    log.push_back(std::string(what) + " " + (handle ? std::to_string(handle - CMarkupManager::kFirstHandle) : "0"));
    return 0;
  }
  std::vector<std::string> log;
};

// One markup document whose markup lies in view pixels, with the user "anna" active.
class UserSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facade_.Notifications = &events_;
    ASSERT_EQ(facade_.CreateMarkupDocument("/d/plan.dwg"), S_OK);
    document_ = facade_.Context.ActiveManager();
    facade_.Context.UserName = "anna";
    set_ = document_->AddUser("anna");
    ASSERT_NE(set_, nullptr);
  }
  // A rectangle element of the set, its handle counted from the document's first handle.
  CMarkupEntity* Rectangle(double x1, double y1, double x2, double y2) {
    CMarkupEntity* e = nullptr;
    EXPECT_EQ(set_->AddElementReturning(&e), 1);
    e->Type = 3;
    e->Corner1 = {x1, y1, 0};
    e->Corner2 = {x2, y2, 0};
    e->Draw(nullptr, 0);
    return e;
  }
  int Local(const CMarkupEntity* e) const { return e->Handle - CMarkupManager::kFirstHandle; }
  void Mouse(int16_t event, double x, double y, int32_t key = -1, int16_t flags = 0) {
    facade_.Context.ActionCode = 0;
    set_->OnMouse(nullptr, key, event, flags, MarkupPoint{x, y, 0});
  }
  void Key(int32_t key) { set_->OnMouse(dc_, key, kMove, 0, MarkupPoint{0, 0, 0}); }
  void Tool(int16_t type, int16_t subtype = 0) {
    facade_.Context.ToolType = type;
    facade_.Context.ToolSubType = subtype;
  }
  // Selects with the selection tool by a press and release at one point.
  void ClickSelect(double x, double y) {
    Tool(10);
    Mouse(kPress, x, y);
    Mouse(kRelease, x, y);
  }
  void DragWindow(double x1, double y1, double x2, double y2) {
    Tool(10);
    Mouse(kPress, x1, y1);
    Mouse(kMove, x2, y2);
    Mouse(kRelease, x2, y2);
  }
  void Drag(double x1, double y1, double x2, double y2) {
    Mouse(kPress, x1, y1);
    Mouse(kMove, x2, y2);
    Mouse(kRelease, x2, y2);
  }

  RecordingEvents events_;
  CMarkupFacade facade_{nullptr, nullptr};
  CMarkupManager* document_ = nullptr;
  CMarkupUserSet* set_ = nullptr;
  CDibCanvas canvas_{64, 64, 24};
  HDC dc_ = canvas_.dc();
};

TEST_F(UserSetTest, ANewSetIsIdleWithItsOwnCopiesAndNoElements) {
  EXPECT_EQ(set_->Name, "anna");
  EXPECT_GT(set_->Time.wYear, 2000);
  EXPECT_EQ(set_->EditState, 0);
  EXPECT_EQ(set_->ActiveHandle, -1);
  EXPECT_EQ(set_->Visible, 1);
  // The three copies took handles of their own; the next element takes the fourth.
  EXPECT_EQ(Local(set_->UndoCopy.get()) + Local(set_->WorkCopy.get()) + Local(set_->CaptionCopy.get()), 0 + 1 + 2);
  EXPECT_EQ(Local(Rectangle(0, 0, 1, 1)), 3);
  ASSERT_NE(set_->MarkCanvas, nullptr);
  EXPECT_EQ(set_->MarkCanvas->width(), 16);
  CMarkupUserSet empty(&facade_.Context, document_, "nobody");
  EXPECT_EQ(empty.Draw(dc_, 1), 1) << "an empty set draws";
  EXPECT_EQ(empty.Draw(dc_, 0), 1);
}

// Each step of a script: the event, and what the state machine shows after it.
struct Step {
  const char* what;
  int16_t event;
  double x, y;
  int32_t key;
  int16_t flags;
  int16_t editState;
  int32_t creating, selecting;
  int16_t action;
  int16_t count;
};

TEST_F(UserSetTest, TheEditingStateMachineFollowsScriptedEvents) {
  Rectangle(100, 100, 140, 130);  // the element to select: its bounds grow by 2.5 on every side
  set_->UndoKind = kUndoMoveSeveral;
  const Step script[] = {
      {"a rectangle starts with a press", kPress, 10, 10, -1, 0, 1, 1, 0, kActionCreationStarted, 2},
      {"it follows the mouse", kMove, 30, 30, -1, 0, 1, 1, 0, 0, 2},
      {"Escape abandons it", kMove, 30, 30, 27, 0, 0, 0, 0, kActionEditEnded, 1},
      {"a polyline starts", kPress, 10, 10, -1, 0, 1, 1, 0, kActionCreationStarted, 2},
      {"its vertex is fixed", kPress, 20, 10, -1, 0, 1, 1, 0, 0, 2},
      {"the right button ends it", kMove, 20, 20, -1, 1, 0, 0, 0, kActionEditEnded, 2},
      {"the selection tool presses on the rectangle", kPress, 120, 115, -1, 0, 1, 1, 0, kActionCreationStarted, 2},
      {"its release picks it", kRelease, 120, 115, -1, 0, 2, 0, 1, kActionPickedOne, 2},
      {"over the inside", kMove, 121, 116, -1, 0, 2, 0, 1, kActionOverInside, 2},
      {"over nothing", kMove, 300, 300, -1, 0, 2, 0, 1, kActionOverNothing, 2},
      {"over the resize corner", kMove, 142, 132, -1, 0, 2, 0, 1, kActionOverHandle, 2},
      {"a press inside starts a move", kPress, 120, 115, -1, 0, 1, 0, 1, kActionMoveStarted, 2},
      {"dragging", kMove, 130, 115, -1, 0, 1, 0, 1, 0, 2},
      {"the release shows the selection again", kRelease, 130, 115, -1, 0, 2, 0, 1, 0, 2},
      {"a press on nothing ends it and starts a new window", kPress, 300, 300, -1, 0, 1, 1, 0, kActionEditEnded, 2},
      {"the empty window selects nothing", kRelease, 300, 300, -1, 0, 0, 0, 0, kActionEditEnded, 2},
  };
  int step = 0;
  for (const Step& s : script) {
    if (step == 0) Tool(3);
    if (step == 3) Tool(2, 1);
    if (step == 6) Tool(10);
    Mouse(s.event, s.x, s.y, s.key, s.flags);
    SCOPED_TRACE(s.what);
    EXPECT_EQ(set_->EditState, s.editState);
    EXPECT_EQ(facade_.Context.Creating, s.creating);
    EXPECT_EQ(facade_.Context.Selecting, s.selecting);
    EXPECT_EQ(facade_.Context.ActionCode, s.action);
    EXPECT_EQ(set_->Count, s.count);
    if (step == 2) {
      EXPECT_EQ(set_->UndoKind, kUndoMoveSeveral) << "Escape keeps what undo would reverse";
    }
    ++step;
  }
  const CMarkupEntity* moved = set_->Elements[0];
  EXPECT_EQ(moved->Corner1.x, 110);
  EXPECT_EQ(moved->Corner2.x, 150);
  const CMarkupEntity* polyline = set_->Elements[1];
  EXPECT_EQ(polyline->Points.size(), 2u);
  EXPECT_EQ(events_.log, (std::vector<std::string>{"new 5", "pick 3", "change 3"}));
  EXPECT_EQ(facade_.Context.HoverText, "anna, layer 2");
}

TEST_F(UserSetTest, AFailedCreationStepAndTheDeleteKeyEndInIdle) {
  Tool(3);
  Mouse(kPress, 10, 10);
  Mouse(kMove, 10, 10, -1, 1);  // the right button cancels a shape
  EXPECT_EQ(set_->EditState, 0);
  EXPECT_EQ(set_->Count, 0);
  EXPECT_EQ(facade_.Context.ActionCode, kActionEditEnded);
  EXPECT_EQ(facade_.Context.RedrawFlag, 1);

  CMarkupEntity* rectangle = Rectangle(0, 0, 20, 20);
  ClickSelect(10, 10);
  ASSERT_EQ(set_->EditState, kEditShown);
  Key('d');
  EXPECT_EQ(set_->EditState, 0);
  EXPECT_EQ(facade_.Context.Selecting, 0);
  EXPECT_EQ(rectangle->IsDeleted, 1);
  EXPECT_EQ(rectangle->DeletedBy, "anna");
  EXPECT_EQ(set_->UndoKind, kUndoDeletions);
  EXPECT_EQ(events_.log.back(), "delete " + std::to_string(Local(rectangle)));
  // A deleted element is neither drawn nor picked.
  ClickSelect(10, 10);
  EXPECT_EQ(facade_.Context.Selecting, 0);
  // EndEdit leaves a shown selection; it answers 0 when nothing is edited.
  rectangle->Undelete();
  ClickSelect(10, 10);
  EXPECT_EQ(set_->EndEdit(), 1);
  EXPECT_EQ(facade_.Context.Selecting, 0);
  EXPECT_EQ(rectangle->Selected, 0);
  EXPECT_EQ(set_->EndEdit(), 0);
  // Ending a rubber band keeps the user's elements; ending a shape being drawn drops it.
  Tool(10);
  Mouse(kPress, 50, 50);
  ASSERT_EQ(facade_.Context.Creating, 1);
  EXPECT_EQ(set_->EndEdit(), 1);
  EXPECT_EQ(set_->Count, 1);
  Tool(3);
  Mouse(kPress, 50, 50);
  ASSERT_EQ(set_->Count, 2);
  EXPECT_EQ(set_->EndEdit(), 1);
  EXPECT_EQ(set_->Count, 1);
  EXPECT_EQ(set_->Elements[0], rectangle);
}

TEST_F(UserSetTest, PickingTakesTheWindowElseTheSmallestElementUnderThePress) {
  CMarkupEntity* big = Rectangle(0, 0, 200, 200);
  CMarkupEntity* small = Rectangle(50, 50, 70, 70);
  CMarkupEntity* twinA = Rectangle(300, 300, 320, 320);
  Rectangle(300, 300, 320, 320);
  // A window that holds no element whole falls back to the smallest under the press point.
  DragWindow(60, 60, 62, 62);
  EXPECT_EQ(set_->Current, 1);
  EXPECT_TRUE(small->Selected && !big->Selected);
  EXPECT_EQ(set_->SingleSelection, 1);
  EXPECT_EQ(set_->UndoKind, kUndoEditOne);
  set_->EndEdit();
  // Of two elements with equal bounds the earlier is picked.
  ClickSelect(310, 310);
  EXPECT_EQ(set_->Current, 2);
  EXPECT_TRUE(twinA->Selected);
  set_->EndEdit();
  // A window around both small ones selects several.
  events_.log.clear();
  facade_.Context.CurRotation = 30;
  DragWindow(40, 40, 330, 330);
  EXPECT_EQ(set_->SingleSelection, 0);
  EXPECT_EQ(set_->UndoKind, kUndoMoveSeveral);
  EXPECT_EQ(facade_.Context.ActionCode, kActionPickedSeveral);
  EXPECT_EQ(facade_.Context.CurRotation, 0);
  EXPECT_EQ(small->Selected + twinA->Selected + set_->Elements[3]->Selected + big->Selected, 3);
  EXPECT_EQ(events_.log, (std::vector<std::string>{"pick 0"}));
  // The frame surrounds the rotated extents of all three.
  EXPECT_LE(set_->Frame->Corner1.x, 50 - 2.5);
  EXPECT_GE(set_->Frame->Corner2.y, 320 + 2.5);
}

TEST_F(UserSetTest, UndoReversesOneStepOnly) {
  CMarkupEntity* a = Rectangle(0, 0, 10, 10);
  CMarkupEntity* b = Rectangle(20, 0, 30, 10);
  DragWindow(-10, -10, 40, 20);
  ASSERT_EQ(set_->SingleSelection, 0);
  Drag(5, 5, 15, 5);   // first drag: +10 in x
  Drag(15, 5, 20, 10);  // second: +5, +5
  ASSERT_EQ(a->Corner1.x, 15);
  ASSERT_EQ(b->Corner1.y, 5);
  EXPECT_EQ(set_->Undo(), 1);
  // Back by the last drag only.
  EXPECT_EQ(a->Corner1.x, 10);
  EXPECT_EQ(a->Corner1.y, 0);
  EXPECT_EQ(b->Corner1.x, 30);
  EXPECT_EQ(a->Selected + b->Selected, 0);
  EXPECT_EQ(set_->Undo(), 0) << "one step only";

  // A single selection goes back to the element as it was picked, whatever the drags did.
  ClickSelect(15, 5);
  Drag(15, 5, 35, 25);
  Drag(35, 25, 55, 25);
  ASSERT_EQ(a->Corner1.x, 50);
  EXPECT_EQ(set_->Undo(), 1);
  EXPECT_EQ(a->Corner1.x, 10);
  EXPECT_EQ(a->Handle - b->Handle, -1) << "the element keeps its own handle";

  // An added element is removed again.
  Tool(3);
  Mouse(kPress, 100, 100);
  Mouse(kMove, 120, 120);
  Mouse(kPress, 120, 120);
  ASSERT_EQ(set_->Count, 3);
  ASSERT_EQ(document_->UndoAvailable, 1);
  EXPECT_EQ(set_->Undo(), 1);
  EXPECT_EQ(set_->Count, 2);
  EXPECT_EQ(document_->UndoAvailable, 0);
  EXPECT_EQ(set_->Undo(), 0);
}

TEST_F(UserSetTest, DeletionIsSoftForFileElementsAndPurgesNewOnes) {
  CMarkupEntity* fromFile = Rectangle(0, 0, 10, 10);
  fromFile->IsNew = 0;
  Rectangle(20, 0, 30, 10);
  CMarkupEntity* kept = Rectangle(100, 100, 110, 110);
  set_->AttachCaption(fromFile->Handle, "label");
  ASSERT_EQ(set_->Count, 4);
  CMarkupEntity* caption = set_->Elements[3];
  EXPECT_EQ(caption->Associated, fromFile->Handle);
  EXPECT_EQ(caption->Text, "label");
  EXPECT_EQ(caption->TextLength(), 6);
  EXPECT_EQ(fromFile->Flags & 0x1, 0x1);

  DragWindow(-10, -10, 40, 20);
  set_->DeleteSelected();
  EXPECT_TRUE(fromFile->IsDeleted && set_->Elements[1]->IsDeleted);
  EXPECT_EQ(caption->IsDeleted, 1) << "a caption goes with its element";
  EXPECT_EQ(kept->IsDeleted, 0);
  EXPECT_EQ(set_->Undo(), 1);
  EXPECT_EQ(fromFile->IsDeleted + set_->Elements[1]->IsDeleted + caption->IsDeleted, 0);
  // Undo brings back what the last deletion took, not what came deleted from a file.
  kept->MarkDeleted("someone earlier");
  kept->IsNew = 0;
  ClickSelect(5, 5);
  Key(46);
  ASSERT_EQ(fromFile->IsDeleted, 1);
  EXPECT_EQ(set_->Undo(), 1);
  EXPECT_EQ(fromFile->IsDeleted, 0);
  EXPECT_EQ(kept->IsDeleted, 1);
  kept->Undelete();

  set_->DeleteByHandle(set_->Elements[1]->Handle);
  set_->DeleteByHandle(fromFile->Handle);
  set_->DeleteByHandle(0x7fffffff);  // no such element: nothing happens
  set_->PurgeNewDeleted();
  // The element read from a file stays, marked; the new one and the caption (new too) are gone.
  ASSERT_EQ(set_->Count, 2);
  EXPECT_EQ(set_->Elements[0], fromFile);
  EXPECT_EQ(fromFile->IsDeleted, 1);
  EXPECT_GT(fromFile->Deleted.wYear, 2000);
  EXPECT_EQ(set_->Elements[1], kept);
}

TEST_F(UserSetTest, ADuplicateStaysWhileItsSourceMovesEightPixels) {
  CMarkupEntity* source = Rectangle(10, 20, 30, 40);
  Rectangle(100, 100, 110, 110);
  ClickSelect(20, 30);
  ASSERT_EQ(set_->Current, 0);
  set_->DuplicateSelected();
  ASSERT_EQ(set_->Count, 3);
  const CMarkupEntity* copy = set_->Elements[2];
  EXPECT_EQ(copy->Corner1.x, 10);
  EXPECT_EQ(copy->Corner2.y, 40);
  EXPECT_EQ(copy->Selected, 0);
  EXPECT_NE(copy->Handle, source->Handle);
  EXPECT_EQ(source->Corner1.x, 18);
  EXPECT_EQ(source->Corner2.y, 48);
  EXPECT_EQ(source->Selected, 1);
  EXPECT_EQ(set_->Current, 0);
}

TEST_F(UserSetTest, TheElementListHoldsAThousandInDrawingOrder) {
  Rectangle(0, 0, 1, 1);
  set_->RemoveAt(0);
  EXPECT_EQ(set_->Count, 0);
  EXPECT_EQ(set_->Current, 0);
  EXPECT_EQ(set_->Elements[0], nullptr);

  for (int i = 0; i < 1000; ++i) ASSERT_EQ(set_->AddElement(), 1);
  EXPECT_EQ(set_->Current, 999);
  EXPECT_EQ(set_->AddElement(), 0) << "the 1001st is refused";
  EXPECT_EQ(set_->AddElement(new CMarkupEntity(nullptr, &facade_.Context)), nullptr);
  Tool(3);
  Mouse(kPress, 10, 10);
  EXPECT_EQ(facade_.Context.Creating, 0) << "a creation does not start";
  EXPECT_EQ(facade_.Context.ActionCode, 0);
  EXPECT_EQ(set_->Count, 1000);
  set_->RemoveAt(500);
  EXPECT_EQ(set_->Count, 999);
  EXPECT_EQ(set_->Current, 998);
  EXPECT_EQ(set_->Elements[999], nullptr);
}

TEST_F(UserSetTest, PushingReordersTheSelection) {
  CMarkupEntity* e[4];
  for (int i = 0; i < 4; ++i) e[i] = Rectangle(i * 20, 0, i * 20 + 10, 10);
  e[1]->Selected = e[3]->Selected = 1;
  set_->PushSelected(1);
  EXPECT_EQ(std::vector<CMarkupEntity*>(set_->Elements.begin(), set_->Elements.begin() + 4),
            (std::vector<CMarkupEntity*>{e[3], e[1], e[0], e[2]}));
  EXPECT_EQ(set_->Current, 0);
  set_->PushSelected(0);
  EXPECT_EQ(std::vector<CMarkupEntity*>(set_->Elements.begin(), set_->Elements.begin() + 4),
            (std::vector<CMarkupEntity*>{e[0], e[2], e[3], e[1]}));
  EXPECT_EQ(set_->Current, 3);
  set_->PushElement(e[2]->Handle, 1);
  EXPECT_EQ(set_->Elements[0], e[2]);
  EXPECT_EQ(set_->Current, 3);
}

TEST_F(UserSetTest, CapabilitiesFollowTheKindOfTheSelection) {
  struct Case {
    int16_t type, subtype;
    uint16_t version;
    int32_t points, rotate, resize;
  } cases[] = {
      {3, 2, 30992, 0, 1, 1},      // ellipse
      {7, 0, 30992, 0, 1, 1},      // picture
      {2, 0, 30992, 0, 0, 0},      // sketch line
      {2, 1, 30992, 1, 0, 0},      // polyline
      {4, 1, 30992, 1, 0, 0},      // dimension
      {5, 0, 30992, 1, 1, 1},      // text: turns while texts are outlines
      {5, 2, 30992, 1, 0, 1},      // note: picked with the mouse it does not turn
      {5, 2, 0x6100, 1, 0, 0},     // an old note cannot be resized
      {6, 0, 25087, 0, 0, 0},      // an old link icon
      {6, 0, 25088, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.subtype << " version " << c.version);
    CMarkupEntity* e = Rectangle(0, 0, 10, 10);
    e->Type = c.type, e->SubType = c.subtype, e->Version = c.version;
    if (c.type == 2) e->Points = {{0, 0, 0}, {10, 10, 0}};
    if (c.type == 5 || c.type == 6) {
      e->Text = "label";  // an empty text is nothing to draw or pick
      e->Font = DefaultMarkupFont();
    }
    ClickSelect(5, 5);
    EXPECT_EQ(set_->CanEditPoints, c.points);
    EXPECT_EQ(set_->CanRotate, c.rotate);
    EXPECT_EQ(set_->CanResize, c.resize);
    set_->EndEdit();
    set_->RemoveAt(0);
  }
  // An old text is raised to the version that keeps rotation, losing its rotation.
  CMarkupEntity* text = Rectangle(0, 0, 10, 10);
  text->Type = 5, text->Version = 0x4000, text->Rotation = 45;
  EXPECT_EQ(set_->SelectByHandle(text->Handle), S_OK);
  EXPECT_EQ(text->Version, 20480);
  EXPECT_EQ(text->Rotation, 0);
  EXPECT_EQ(set_->SelectByHandle(0x7fffffff), E_FAIL);
}

TEST_F(UserSetTest, DraggingTheCornerHandlesResizesAndRotates) {
  CMarkupEntity* e = Rectangle(0, 0, 40, 20);
  ClickSelect(20, 10);
  // The resize corner is the frame's maximum corner.
  Drag(42.5, 22.5, 60, 50);
  EXPECT_EQ(e->Corner2.x, 60);
  EXPECT_EQ(e->Corner2.y, 50);
  EXPECT_EQ(e->Corner1.x, 0);
  // The rotate corner is at the frame's maximum x and minimum y; a drag that comes back changes
  // nothing.
  const double right = set_->Frame->Bounds.max.x, top = set_->Frame->Bounds.min.y;
  Mouse(kPress, right, top);
  ASSERT_EQ(set_->ActiveHandle, kHandleRotate);
  Mouse(kMove, right + 30, top + 40);
  EXPECT_NE(e->Rotation, 0);
  Mouse(kMove, right, top);
  Mouse(kRelease, right, top);
  EXPECT_EQ(e->Rotation, 0);
}

TEST_F(UserSetTest, AMoveTakesTheCaptionsAlong) {
  CMarkupEntity* target = Rectangle(0, 0, 40, 20);
  set_->AttachCaption(target->Handle, "caption");
  CMarkupEntity* caption = set_->Elements[1];
  ASSERT_EQ(set_->SelectByHandle(target->Handle), S_OK);
  set_->EditState = kEditShown;
  Drag(20, 10, 30, 15);
  EXPECT_EQ(target->Corner1.x, 10);
  EXPECT_EQ(caption->Corner1.x, 10);
  EXPECT_EQ(caption->Corner1.y, 5);
}

TEST_F(UserSetTest, PointEditingMovesAndInsertsOutlinePoints) {
  CMarkupEntity* line = nullptr;
  ASSERT_EQ(set_->AddElementReturning(&line), 1);
  line->Type = 2, line->SubType = 1;
  line->Points = {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}};
  ClickSelect(40, 10);
  ASSERT_EQ(set_->Current, 0);
  ASSERT_EQ(set_->CanEditPoints, 1);
  Key('c');
  EXPECT_EQ(set_->PointMode, 1);
  EXPECT_EQ(set_->EditState, kEditShown);
  Mouse(kMove, 51, 1);
  EXPECT_EQ(facade_.Context.ActionCode, kActionOverHandle) << "over a point";
  Drag(51, 1, 60, 10);
  EXPECT_EQ(line->Points[1].x, 60);
  EXPECT_EQ(line->Points[1].y, 10);
  EXPECT_EQ(line->Points[0].x, 0) << "the other points stay";
  // The Insert key puts a point into the nearest segment.
  set_->OnMouse(dc_, 45, kMove, 0, MarkupPoint{55, 30, 0});
  ASSERT_EQ(line->Points.size(), 5u);
  EXPECT_EQ(line->Points[2].x, 55);
  EXPECT_EQ(events_.log.back(), "change " + std::to_string(Local(line)));
  // Escape ends the point editing; undo brings back the outline as it was picked.
  Key(27);
  EXPECT_EQ(set_->PointMode, 0);
  EXPECT_EQ(facade_.Context.Selecting, 0);
  EXPECT_EQ(set_->Undo(), 1);
  EXPECT_EQ(line->Points.size(), 4u);
  EXPECT_EQ(line->Points[1].x, 50);

  // The point handle of a text tells the view to edit its text.
  CMarkupEntity* text = Rectangle(200, 200, 240, 220);
  text->Type = 5;
  text->Text = "label";
  text->Font = DefaultMarkupFont();
  ClickSelect(220, 210);
  facade_.Context.ActionCode = 0;
  Key('C');
  EXPECT_EQ(facade_.Context.ActionCode, kActionTextPointEdit);
  EXPECT_EQ(set_->PointMode, 0);
}

TEST_F(UserSetTest, SymbolsAndStampsArePlacedFittedAndSelected) {
  HDC recorder = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(recorder, nullptr);
  ::Rectangle(recorder, 0, 0, 200, 100);
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  ASSERT_NE(picture, nullptr);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(picture, sizeof header, &header);
  ASSERT_GT(header.rclBounds.right, 2 * header.rclBounds.bottom - 4) << "a picture twice as wide as high";

  int32_t handle = 0;
  ASSERT_EQ(set_->AddSymbolElement(10, 20, 40, picture, "valve", "pipes", "V-1", "a valve", "http://lib/v1", &handle),
            1);
  ASSERT_EQ(set_->Count, 1);
  const CMarkupEntity* symbol = set_->Elements[0];
  EXPECT_EQ(symbol->Handle, handle);
  EXPECT_EQ(symbol->Type, 7);
  EXPECT_EQ(symbol->SubType, 2);
  EXPECT_FALSE(symbol->Data.empty());
  // Fitted into a square of 40 pixels, keeping the proportions.
  EXPECT_EQ(symbol->Corner1.x, 10);
  EXPECT_EQ(symbol->Corner1.y, 20);
  EXPECT_EQ(symbol->Corner2.x, 50);
  EXPECT_NEAR(symbol->Corner2.y, 40, 1);
  EXPECT_EQ(symbol->SymbolName + "|" + symbol->LibraryName + "|" + symbol->SymbolID + "|" + symbol->SymbolDescription,
            "valve|pipes|V-1|a valve");
  EXPECT_EQ(symbol->Selected, 1);
  EXPECT_EQ(set_->EditState, kEditShown);
  EXPECT_EQ(facade_.Context.Selecting, 1);
  EXPECT_EQ(set_->UndoKind, kUndoAdded);
  EXPECT_EQ(set_->CanRotate + set_->CanResize + set_->CanEditPoints, 2);
  EXPECT_EQ(document_->UndoAvailable, 1);
  EXPECT_EQ(events_.log, (std::vector<std::string>{"new " + std::to_string(Local(symbol))}));

  ASSERT_EQ(set_->AddStampElement(0, 0, 64, picture, std::string(1100, 's'), &handle), 1);
  EXPECT_EQ(set_->Elements[1]->SubType, 3);
  EXPECT_EQ(set_->Elements[1]->StampText.size(), 1023u);
  EXPECT_EQ(set_->Elements[0]->Selected, 0) << "the new picture is the only selection";
  // A picture that cannot be made leaves no element behind.
  EXPECT_EQ(set_->AddStampElement(0, 0, 64, nullptr, "x", &handle), 0);
  EXPECT_EQ(set_->Count, 2);
  EXPECT_EQ(set_->Undo(), 1);
  EXPECT_EQ(set_->Count, 1);
  DeleteEnhMetaFile(picture);
}

TEST_F(UserSetTest, TheSelectionIsErasedFromTheCleanBackground) {
  ASSERT_NE(document_->Background, nullptr);
  SelectObject(facade_.Context.BackgroundDC, document_->Background);
  uint8_t* bits = canvas_.bits();
  const size_t size = static_cast<size_t>(canvas_.bytesPerRow()) * canvas_.height();
  for (size_t i = 0; i < size; ++i) bits[i] = static_cast<uint8_t>(i * 13);
  const std::vector<uint8_t> page(bits, bits + size);
  Rectangle(10, 10, 30, 30);
  ClickSelect(20, 20);
  // Drawing the edited pass keeps the picture beneath as the clean background.
  EXPECT_EQ(set_->Draw(dc_, 0), 1);
  HBRUSH ink = CreateSolidBrush(0x00FF00);
  const RECT feedback = {12, 12, 28, 28};
  FillRect(dc_, &feedback, ink);
  DeleteObject(ink);
  GdiFlush();
  ASSERT_NE(std::vector<uint8_t>(bits, bits + size), page);
  set_->RestoreRegion(dc_);
  GdiFlush();
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + size), page);
}

TEST_F(UserSetTest, OnlyElementsOfTheCurrentPageAndVisibleLayersArePicked) {
  struct Case {
    uint16_t version;
    const char *layout, *view, *currentLayout, *currentPage;
    int drawn;
  } cases[] = {
      {30992, "Default", "Default", "Default", "Default", 1},
      {30992, "", "Page 2", "Layout1", "Page 2", 1},      // an empty layout matches any
      {30992, "Lay", "Page 2", "Layout1", "Page 2", 1},   // the layout is a prefix
      {30992, "Other", "Page 2", "Layout1", "Page 2", 0},
      {30992, "Default", "Page 1", "Default", "Page 2", 0},
      {30992, "Page 2", "Page 2", "Default", "Page 2", 1},  // the layout names the page
      {30992, "Default", "Contents", "Default", "Default", 1},
      {30992, "Elsewhere", "3", "Default", "Page 3", 1},  // a view by number
      {30992, "Elsewhere", "3", "Default", "Page 4", 0},
      {0x5000, "Model", "Default", "Sheet", "Page 9", 1},  // older elements: model or default
      {0x5000, "Sheet", "Default", "Sheet", "Page 9", 0},
  };
  CMarkupEntity* e = Rectangle(0, 0, 10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout << "/" << c.view << " on " << c.currentLayout << "/" << c.currentPage);
    e->Version = c.version, e->Layout = c.layout, e->View = c.view;
    document_->LayoutName = c.currentLayout, document_->ViewName = c.currentPage;
    EXPECT_EQ(e->Draw(nullptr, 0), c.drawn);
  }
  document_->LayoutName = document_->ViewName = e->Layout = e->View = "Default";
  e->Version = 30992;
  e->Color = 0;  // black elements hide like any other
  facade_.Context.LayerVisible[e->Layer] = 0;
  EXPECT_EQ(e->Draw(nullptr, 0), 0);
  ClickSelect(5, 5);
  EXPECT_EQ(facade_.Context.Selecting, 0) << "a hidden layer is not picked";
  facade_.Context.LayerVisible[e->Layer] = 1;
  set_->Visible = 0;
  EXPECT_EQ(e->Draw(nullptr, 0), 0);
  set_->Visible = 1;
  e->Hidden = 1;
  EXPECT_EQ(e->Draw(nullptr, 0), 0);
  e->Hidden = 0;
  ClickSelect(5, 5);
  EXPECT_EQ(facade_.Context.Selecting, 1);
  // The right button's release ends a shown selection.
  Mouse(kMove, 5, 5, -1, 2);
  EXPECT_EQ(facade_.Context.Selecting, 0);
  EXPECT_EQ(facade_.Context.ActionCode, kActionEditEnded);
}

TEST_F(UserSetTest, HoverTestsDescribeWithoutPicking) {
  CMarkupUserSet* bob = document_->AddUser("bob");
  document_->ActiveUser = 0;
  CMarkupEntity* note = nullptr;
  ASSERT_EQ(bob->AddElementReturning(&note), 1);
  note->Type = 5, note->SubType = 2, note->Layer = 6;
  note->Corner1 = {0, 0, 0}, note->Corner2 = {30, 30, 0};
  note->Text = "check";
  CMarkupEntity* plain = nullptr;
  bob->AddElementReturning(&plain);
  plain->Type = 3, plain->Corner1 = {100, 100, 0}, plain->Corner2 = {130, 130, 0};
  plain->Hyperlink = "http://example.invalid/";
  int type = 0, layer = 0, link = 0;
  EXPECT_EQ(bob->HitTestHover(nullptr, 0, &type, &layer, MarkupPoint{10, 10, 0}, &link), 0);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(link, 0);
  EXPECT_EQ(bob->HitTestHover(nullptr, 0, &type, &layer, MarkupPoint{110, 110, 0}, &link), 1);
  EXPECT_EQ(link, 1);
  EXPECT_EQ(bob->HitTestHover(nullptr, 0, &type, &layer, MarkupPoint{500, 500, 0}, &link), -1);
  // A window that selects nothing of anna's names bob's note under the press, and nobody hears of
  // a pick.
  ClickSelect(10, 10);
  EXPECT_EQ(facade_.Context.HoverText, "bob, layer 7");
  EXPECT_EQ(facade_.Context.HoverFlag, 1);
  EXPECT_TRUE(events_.log.empty());
}

TEST_F(UserSetTest, TheSnapMarkPutsBackThePixelsItCovered) {
  uint8_t* bits = canvas_.bits();
  const size_t size = static_cast<size_t>(canvas_.bytesPerRow()) * canvas_.height();
  for (size_t i = 0; i < size; ++i) bits[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> before(bits, bits + size);
  for (int shape : {1, 2, 4, 8, 16, 256}) {
    SCOPED_TRACE(shape);
    set_->DrawSnapMark(dc_, 1, static_cast<int16_t>(shape), 0x0000FF, 30, 30);
    GdiFlush();
    EXPECT_EQ(set_->MarkShown, 1);
    EXPECT_NE(std::vector<uint8_t>(bits, bits + size), before) << "the mark is drawn";
    set_->DrawSnapMark(dc_, 0, 0, 0, 0, 0);
    GdiFlush();
    EXPECT_EQ(set_->MarkShown, 0);
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + size), before);
  }
  set_->DrawSnapMark(dc_, 1, 3, 0x0000FF, 30, 30);
  GdiFlush();
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + size), before) << "shape 3 draws nothing";
  set_->DrawSnapMark(dc_, 0, 0, 0, 0, 0);
  set_->DrawSnapMark(dc_, 0, 0, 0, 0, 0);  // hiding twice leaves the picture alone
  GdiFlush();
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + size), before);
}

TEST_F(UserSetTest, OnlyControlZUndoesByKey) {
  Rectangle(0, 0, 10, 10);
  Tool(3);
  Mouse(kPress, 100, 100);
  Mouse(kPress, 120, 120);
  ASSERT_EQ(set_->Count, 2);
  MarkupMouseResult result;
  facade_.OnMouse("/d/plan.dwg", nullptr, MarkupMouseEvent{90, 0, 0, 0, 0, 0}, &result);
  EXPECT_EQ(set_->Count, 2) << "a plain Z undoes nothing";
  EXPECT_EQ(document_->UndoAvailable, 1);
  ui::detail::UpdateKeyState(VK_CONTROL, true);
  facade_.OnMouse("/d/plan.dwg", nullptr, MarkupMouseEvent{90, 0, 0, 0, 0, 0}, &result);
  ui::detail::UpdateKeyState(VK_CONTROL, false);
  EXPECT_EQ(set_->Count, 1);
  EXPECT_EQ(document_->UndoAvailable, 0);
  EXPECT_EQ(result.Action, kActionEditEnded);
}

}  // namespace
}  // namespace lumen::control
