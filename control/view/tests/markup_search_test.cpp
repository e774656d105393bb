// The markup search of the view as a user meets it: Find through the frame's find dialog (installed
// here as the frame installs it), Next Element over every user's elements, the zoom the markup list
// asks for, and consolidation picks with the mouse.
#include <string>
#include <vector>

#include "control/markup/markup_entity.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_manager.h"
#include "control/view/tests/view_fixture.h"

namespace view_test {
namespace {

using lumen::control::CMarkupEntity;
using lumen::control::CMarkupFacade;
using lumen::control::CMarkupUserSet;
using lumen::control::MarkupFindSettings;
using lumen::control::ViewServices;
namespace type = lumen::control::markup_type;
namespace subtype = lumen::control::markup_subtype;

struct ElementSpec {
  int16_t type = type::kShape, subtype = subtype::kRectangle;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string text{}, name{}, creator = "someone";
  int16_t layer = 0;
};

class MarkupSearchTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    facade_ = new CMarkupFacade(nullptr, nullptr);
    state_.Facade = facade_;  // the state deletes it
    facade_->SetUserName("tester");
    ViewServices services;
    services.find_markup_dialog = [this](lumen::control::CControlState*, CPanorelView*, MarkupFindSettings* s) {
      shown_.push_back(*s);
      if (!answer_) return false;
      *s = *answer_;
      return true;
    };
    services.set_status_pane = [this](lumen::control::CControlState*, int pane, const std::string& text) {
      if (pane == 0) status_ = text;
    };
    services.set_status_message = [this](lumen::control::CControlState*, int number) { message_ = number; };
    services.fill_markup_list = [this](lumen::control::CControlState*, CPanorelView*, CDocumentFile*) { ++fills_; };
    lumen::control::SetViewServices(std::move(services));
  }
  // A 250 x 150 page at zoom 1, centred in the window, with the test's user and two more.
  void BindPlan() {
    DocumentSpec spec;
    spec.pages = {SizedPage(250, 150, "plan")};
    spec.key = folder_ / "plan.kvc";
    Bind(spec);
    view_->SetZoom(1.0);
    Paint();  // the drawing transform that clicks are converted through
    for (const char* name : {"bob", "carol"}) ASSERT_NE(Manager()->AddUser(name), nullptr);
    Manager()->ActiveUser = 0;  // the tester's own markup, as after loading the others' files
  }
  lumen::control::CMarkupManager* Manager() { return facade_->Context.ActiveManager(); }
  CMarkupEntity* Add(int user, const ElementSpec& s) {
    CMarkupUserSet* set = Manager()->GetUser(user);
    CMarkupEntity* e = nullptr;
    if (!set || !set->AddElementReturning(&e) || !e) return nullptr;
    e->Type = s.type;
    e->SubType = s.subtype;
    e->Corner1 = {s.x1, s.y1, 0};
    e->Corner2 = {s.x2, s.y2, 0};
    e->Text = s.text;
    e->EntityName = s.name;
    e->CreatedBy = s.creator;
    e->Layer = s.layer;
    e->View = "plan";
    return e;
  }
  // The zoom and position that show the box (x1, y1)-(x2, y2) widened by `margin` of its size in
  // the window as it is now (scroll bars take their part of it).
  struct Shown {
    double zoom, left, top;
  };
  Shown Expected(double x1, double y1, double x2, double y2, double margin) {
    CRect client;
    view_->GetClientRect(&client);
    const double kClientWidth = client.Width(), kClientHeight = client.Height();
    const double w = x2 - x1, h = y2 - y1;
    const int l = static_cast<int>(x1 - margin * w), r = static_cast<int>(x2 + margin * w);
    const int t = static_cast<int>(y1 - margin * h), b = static_cast<int>(y2 + margin * h);
    const double zoom = std::min(kClientWidth / double(r - l), kClientHeight / double(b - t));
    return {zoom, l - (kClientWidth / zoom - (r - l)) / 2, t - (kClientHeight / zoom - (b - t)) / 2};
  }
  void ExpectShown(const Shown& s) {
    EXPECT_DOUBLE_EQ(view_->ZoomFactor, s.zoom);
    EXPECT_NEAR(view_->Left, s.left, 1e-9);
    EXPECT_NEAR(view_->Top, s.top, 1e-9);
  }
  void Find(const std::string& text, int scope, bool match_case = false) {
    answer_ = MarkupFindSettings{text, match_case, false, scope};
    Command(CPanorelView::kCmdFindMarkup);
  }

  CMarkupFacade* facade_ = nullptr;
  std::optional<MarkupFindSettings> answer_;
  std::vector<MarkupFindSettings> shown_;
  std::string status_;
  int message_ = 0, fills_ = 0;
};

TEST_F(MarkupSearchTest, FindLooksOnlyWhereTheScopeSaysAndZoomsWithMargins) {
  BindPlan();
  Add(0, {type::kText, subtype::kNote, 10, 10, 60, 30, "check the pump"});
  Add(0, {type::kArrow, subtype::kHorizontal, 100, 40, 220, 40, "120 mm"});
  Add(1, {type::kText, subtype::kPlainText, 200, 200, 260, 220, "Valve A"});
  Add(2, {type::kShape, subtype::kRectangle, 20, 10, 40, 20, "", "PUMP-7"});
  // The rectangle's box, which the zoom is worked out from.
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t handle = 0;
  lumen::control::MarkupElementProperties properties;
  ASSERT_EQ(facade_->GetElementByIndex(2, 0, &handle, &properties), S_OK);
  ASSERT_EQ(facade_->GetElementBoundsInt(handle, &x1, &y1, &x2, &y2), S_OK);
  ASSERT_EQ(std::vector<int32_t>({x1, y1, x2, y2}), std::vector<int32_t>({20, 10, 40, 20}));

  EXPECT_EQ(Update(CPanorelView::kCmdFindMarkup).enabled, 1);
  // Entity names only: the note's text "pump" is passed over, the rectangle's name is found. Its box
  // 20 x 10 widened by 6 and 3 on each side is 32 x 16: zoom min(300 / 32, 200 / 16) = 9.375, left 14,
  // top 7 - (200 / 9.375 - 16) / 2.
  const Shown expected = Expected(20, 10, 40, 20, 0.3);
  Find("pump", 4);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].Scope, 7);  // the control state's bits as constructed
  EXPECT_EQ(view_->FindUser, 2);
  EXPECT_EQ(view_->FindElement, 1);
  EXPECT_TRUE(view_->FindNextEnabled);
  EXPECT_EQ(state_.MarkupFindScope, 4);
  ExpectShown({9.375, 14, 7 - (200 / 9.375 - 16) / 2});
  ExpectShown(expected);

  struct Case {
    std::string text;
    int scope;
    int user, element;  // where the next search starts, (-1, -1): nothing found
  };
  const Case cases[] = {
      {"pump", 2, 0, 1},      // the note's contents
      {"120", 2, 0, 2},       // a horizontal dimension's text counts as note contents too
      {"120", 1, -1, -1},     // and not as a markup text
      {"valve", 1, 1, 1},     // a plain text
      {"valve", 6, -1, -1},   // notes and names only
      {"Pump", 7, 0, 1},      // the first match of all in user order
  };
  for (const Case& c : cases) {
    view_->FindUser = view_->FindElement = -1;
    view_->SetZoom(1.0);
    Find(c.text, c.scope);
    SCOPED_TRACE(c.text + " in scope " + std::to_string(c.scope));
    if (c.user < 0) {
      // Nothing found: the position the dialog reset stays and the screen does not change.
      EXPECT_EQ(view_->FindUser, 0);
      EXPECT_EQ(view_->FindElement, 0);
      EXPECT_EQ(view_->ZoomFactor, 1.0);
    } else {
      EXPECT_EQ(view_->FindUser, c.user);
      EXPECT_EQ(view_->FindElement, c.element);
    }
  }
  // Match Case keeps "Pump" from the lower-case note and the upper-case name.
  view_->SetZoom(1.0);
  Find("Pump", 7, true);
  EXPECT_EQ(view_->FindElement, 0);
  EXPECT_TRUE(shown_.back().MatchCase == false);
  // The dialog opens with the last search's settings; Cancel changes nothing.
  answer_.reset();
  view_->FindUser = 2;
  Command(CPanorelView::kCmdFindMarkup);
  EXPECT_EQ(shown_.back().Text, "Pump");
  EXPECT_TRUE(shown_.back().MatchCase);
  EXPECT_EQ(view_->FindUser, 2);
}

TEST_F(MarkupSearchTest, NextElementVisitsEveryUserInTurnPassesOverEmptyBoxesAndWraps) {
  BindPlan();
  Add(0, {type::kShape, subtype::kRectangle, 20, 10, 40, 20, "", "", "anna", 2});
  Add(0, {type::kShape, subtype::kRectangle, 100, 100, 200, 150, "", "", "anna", 3});
  // User 1 has nothing; user 2 a box and an element of no size.
  Add(2, {type::kShape, subtype::kRectangle, 0, 0, 300, 200, "", "", "carol", 1});
  Add(2, {type::kShape, subtype::kRectangle, 50, 50, 50, 50, "", "", "carol", 4});
  const struct {
    double x1, y1, x2, y2;
    std::string status;
  } steps[] = {{20, 10, 40, 20, "anna, Layer : 2"}, {100, 100, 200, 150, "anna, Layer : 3"},
               {0, 0, 300, 200, "carol, Layer : 1"}, {20, 10, 40, 20, "anna, Layer : 2"}};
  for (const auto& step : steps) {
    const Shown shown = Expected(step.x1, step.y1, step.x2, step.y2, 0.3);
    Command(CPanorelView::kCmdNextElement);
    SCOPED_TRACE(step.status);
    ExpectShown(shown);
    EXPECT_EQ(status_, step.status);
  }
  // The markup list's double click on a note shows three times its size around it.
  CMarkupEntity* note = Add(1, {type::kText, subtype::kNote, 100, 100, 110, 104, "n", "", "bob", 5});
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(facade_->GetElementBoundsInt(note->Handle, &x1, &y1, &x2, &y2), S_OK);
  const Shown shown = Expected(x1, y1, x2, y2, 3.0);
  view_->ZoomToMarkupElement(note->Handle);
  ExpectShown(shown);
  EXPECT_EQ(status_, "bob, Layer : 5");
  // A handle no element has changes nothing.
  const double zoom = view_->ZoomFactor;
  view_->ZoomToMarkupElement(0x7FFFFFFF);
  EXPECT_EQ(view_->ZoomFactor, zoom);
}

TEST_F(MarkupSearchTest, APickCopiesAnotherUsersElementOntoTheChosenLayer) {
  BindPlan();
  state_.AdministratorMode = 1;
  state_.LayerInfo.resize(8);
  state_.LayerInfo[3].Name = "Checked";
  state_.LayerInfo[6].Name = "Bob's";
  // Bob's box from (40, 50) to (120, 100) around the page's middle line, which a page counted
  // upwards keeps in place; the page lies centred at zoom 1, from (25, 25) of the window.
  CMarkupEntity* source = Add(1, {type::kShape, subtype::kRectangle, 40, 50, 120, 100, "", "", "bob", 6});
  CMarkupEntity* second = Add(1, {type::kShape, subtype::kRectangle, 140, 50, 180, 100, "", "", "bob", 6});
  Add(0, {type::kShape, subtype::kRectangle, 200, 50, 240, 100, "", "", "tester", 0});
  ASSERT_NE(source, nullptr);
  // Drawn once, the elements know the extents a pick tests.
  view_->RedrawAll();
  Paint();
  EXPECT_EQ(Update(CPanorelView::kCmdPickEntities).enabled, 1);
  Command(CPanorelView::kCmdPickEntities);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModePickEntities);
  EXPECT_EQ(Update(CPanorelView::kCmdPickEntities).checked, 1);

  CMarkupUserSet* own = Manager()->GetUser(0);
  const int before = own->Count;
  // Keep the layer off: the copy goes to layer 3, the picked element is hidden.
  state_.ConsolidateKeepLayer = 0;
  state_.ConsolidateLayer = 3;
  state_.ConsolidateHide = 1;
  driver_.Click(view_->m_hWnd, 105, 100);
  ASSERT_EQ(own->Count, before + 1);
  EXPECT_EQ(own->GetElement(own->Count - 1)->Layer, 3);
  EXPECT_EQ(own->GetElement(own->Count - 1)->Corner2.x, 120);
  EXPECT_TRUE(source->Hidden);
  EXPECT_EQ(status_, "Entity from user \"bob\" on layer \"Bob's\" has been consolidated");
  EXPECT_EQ(fills_, 1);
  // Keep the layer on and no hiding: the copy of Bob's second box keeps layer 6.
  state_.ConsolidateKeepLayer = 1;
  state_.ConsolidateHide = 0;
  driver_.Click(view_->m_hWnd, 185, 100);
  ASSERT_EQ(own->Count, before + 2);
  EXPECT_EQ(own->GetElement(own->Count - 1)->Layer, 6);
  EXPECT_FALSE(second->Hidden);
  // The first copy now lies over Bob's first box and is the user's own.
  state_.Translation.LoadText("74-74 \"That element is your own.\"\n");
  driver_.Click(view_->m_hWnd, 105, 100);
  EXPECT_EQ(status_, "That element is your own.");
  // One's own element only gives the translated text; nothing there gives message 159.
  status_.clear();
  driver_.Click(view_->m_hWnd, 245, 100);
  EXPECT_EQ(own->Count, before + 2);
  EXPECT_EQ(status_, "That element is your own.");
  driver_.Click(view_->m_hWnd, 35, 35);
  EXPECT_EQ(message_, 159);
  EXPECT_EQ(own->Count, before + 2);
  // The mode stays until the command is chosen again.
  Command(CPanorelView::kCmdPickEntities);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);
}

TEST_F(MarkupSearchTest, ConsolidationNeedsAdministratorModeAndAnotherUser) {
  DocumentSpec spec;
  spec.key = folder_ / "plan.kvc";
  Bind(spec);
  const UINT commands[] = {CPanorelView::kCmdConsolidateLayers, CPanorelView::kCmdConsolidateOptions,
                           CPanorelView::kCmdPickEntities};
  // One user: only the options; administrator mode off: nothing.
  state_.AdministratorMode = 1;
  EXPECT_EQ(Update(commands[0]).enabled, 0);
  EXPECT_EQ(Update(commands[1]).enabled, 1);
  EXPECT_EQ(Update(commands[2]).enabled, 0);
  Manager()->AddUser("bob");
  for (UINT id : commands) EXPECT_EQ(Update(id).enabled, 1) << id;
  state_.AdministratorMode = 0;
  for (UINT id : commands) EXPECT_EQ(Update(id).enabled, 0) << id;
  // Without elements, or while a single block is shown, there is nothing to find.
  EXPECT_EQ(Update(CPanorelView::kCmdFindMarkup).enabled, 0);
  Add(1, {type::kShape, subtype::kRectangle, 1, 1, 5, 5});
  EXPECT_EQ(Update(CPanorelView::kCmdNextElement).enabled, 1);
  view_->BlockDisplay = true;
  EXPECT_EQ(Update(CPanorelView::kCmdNextElement).enabled, 0);
}

}  // namespace
}  // namespace view_test
