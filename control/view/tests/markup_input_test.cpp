// Markup in the view as a user meets it: the stored markup layer over the page, drawing, picking and
// editing elements with real Qt input, the tool commands and the element commands.
#include <string>
#include <vector>

#include "control/markup/markup_entity.h"
#include "control/markup/markup_facade.h"
#include "control/view/tests/view_fixture.h"

namespace view_test {
namespace {

using lumen::control::CMarkupEntity;
using lumen::control::CMarkupFacade;
using lumen::control::CMarkupUserSet;

// A view whose control state has a markup facade of its own, so that every document bound gets a
// markup document with the test's user.
class MarkupViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    facade_ = new CMarkupFacade(nullptr, nullptr);
    state_.Facade = facade_;  // the state deletes it
    facade_->SetUserName("tester");
  }
  // A 100 x 80 page at zoom 1 on white: its corner at (100, 60) of the 300 x 200 client.
  CDocumentFile* BindWhitePage() {
    CDocumentFile* document = Bind({});
    document->FormatSettings->BackColor = RGB(255, 255, 255);
    view_->ApplyOptions();
    view_->SetZoom(1.0);
    return document;
  }
  CMarkupUserSet* ActiveSet() { return facade_->Context.ActiveUserSet(); }
  CMarkupEntity* AddFrame(double x1, double y1, double x2, double y2, COLORREF color, double width) {
    CMarkupUserSet* set = ActiveSet();
    if (!set) return nullptr;
    CMarkupEntity* e = nullptr;
    if (!set->AddElementReturning(&e) || !e) return nullptr;
    e->Type = lumen::control::markup_type::kShape;
    e->SubType = lumen::control::markup_subtype::kRectangle;
    e->Alternative = 0;
    e->Color = color;
    e->Width = width;
    e->Corner1 = {x1, y1, 0};
    e->Corner2 = {x2, y2, 0};
    return e;
  }

  CMarkupFacade* facade_ = nullptr;
};

TEST_F(MarkupViewTest, MarkupIsDrawnOverThePage) {
  BindWhitePage();
  ASSERT_NE(ActiveSet(), nullptr);
  ASSERT_NE(AddFrame(0, 0, 100, 80, RGB(0, 0, 255), 3), nullptr);
  view_->RedrawAll();
  const COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 255);
  EXPECT_EQ(Pixel(150, 100), white);
  EXPECT_EQ(Pixel(101, 100), blue);
  EXPECT_EQ(Pixel(199, 100), blue);
  // A later paint that only copies the layer shows the same.
  view_->Invalidate();
  EXPECT_EQ(Pixel(150, 100), white);
  EXPECT_EQ(Pixel(101, 100), blue);
}

// The markup document may come after the page image was rendered (a page whose markup loads later,
// a user switched): the next paint, which renders nothing, still shows the page under the markup.
TEST_F(MarkupViewTest, AMarkupDocumentLoadedAfterThePageIsRenderedShowsThePage) {
  CDocumentFile* document = BindWhitePage();
  const COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 255);
  ASSERT_EQ(Pixel(150, 100), white);
  const int rendered = view_->RenderCount;
  ASSERT_EQ(facade_->CloseMarkupDocument(document->DocumentKey), S_OK);
  ASSERT_EQ(facade_->CreateMarkupDocument(document->DocumentKey), S_OK);
  document->LoadPageMarkups();
  view_->Invalidate();
  EXPECT_EQ(Pixel(150, 100), white);
  ASSERT_NE(AddFrame(0, 0, 100, 80, blue, 3), nullptr);
  view_->Invalidate();
  EXPECT_EQ(Pixel(150, 100), white);
  EXPECT_EQ(Pixel(101, 100), blue);
  EXPECT_EQ(view_->RenderCount, rendered) << "the page itself is not rendered again";
}

}  // namespace
}  // namespace view_test
