// The markup facade: the defaults of a fresh facade, the operation table, the 50-document limit, the
// two measures and element lengths and areas, its own markup documents (settings against the
// selected element, users, text commands, elements from XML, element callbacks) and its forwarding
// to the markup component of the test engine, whose log shows what arrived there.
#include "control/markup/markup_facade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "com/activation.h"
#include "control/core/control_events.h"
#include "control/testing/test_engine_client.h"
#include "interfaces/local_engine.h"

namespace lumen::control {
namespace {

using lumen::testing::engine::Answer;

// Writes down the element notifications the facade passes on, answering picks with 7.
class RecordingEvents : public ControlEvents {
 public:
  int32_t NotifyPickElement(int32_t handle) override {
    log.push_back("pick " + std::to_string(handle));
    return 7;
  }
  int32_t NotifyChangeElement(int32_t handle) override {
    log.push_back("change " + std::to_string(handle));
    return 0;
  }
  void NotifyDeleteElement(int32_t handle) override { log.push_back("delete " + std::to_string(handle)); }
  void NotifyNewElement(int32_t handle) override { log.push_back("new " + std::to_string(handle)); }
  std::vector<std::string> log;
};

TEST(MarkupFacade, AFreshFacadeAnswersTheDefaults) {
  CMarkupFacade facade(nullptr, nullptr);
  int32_t outline = 0, as_text = 0, hide = -1, layer = 0, width = 0, freehand = 0, height = 0, weight = 0;
  COLORREF color = 0;
  std::string face;
  EXPECT_EQ(facade.GetTextOutlineMode(&outline), S_OK);
  facade.GetExportTextAsText(&as_text);
  facade.GetHideMeasureText(&hide);
  facade.GetColor(&color);
  facade.GetLayer(&layer);
  facade.GetWidth(&width);
  facade.GetFreehandWidth(&freehand);
  facade.GetFontHeight(&height);
  facade.GetFontWeight(&weight);
  facade.GetFontName(&face);
  EXPECT_EQ(std::vector<int32_t>({outline, as_text, hide, layer, width, freehand, height, weight}),
            std::vector<int32_t>({1, 1, 0, 1, 1, 8, 16, 400}));
  EXPECT_EQ(color, 255u);
  EXPECT_EQ(face, "Arial");
  const CMarkupContext& c = facade.Context;
  EXPECT_EQ(c.Facade, &facade);
  EXPECT_EQ(c.UserName, "Unknown");
  EXPECT_EQ(c.FileExtension, "XCM");
  EXPECT_EQ(c.LengthUnitName, "Inch");
  EXPECT_EQ(c.MeasurePrecision, 2);
  EXPECT_EQ(c.MeasureScale, 1.0);
  EXPECT_EQ(c.PixelUnits, 1);
  EXPECT_EQ(c.ExportHatch, 1);
  EXPECT_EQ(c.AreaUnitName, "");
  EXPECT_EQ(c.LastError, 0);
  EXPECT_EQ(facade.Attached, 0);
  EXPECT_EQ(c.CurFont.lfCharSet, 1);
  EXPECT_EQ(c.CurFont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(c.LayerVisible[0] + c.LayerVisible[999], 2);
  // The canvas and the background DC are made at the screen's size.
  ASSERT_GT(c.ScreenWidth, 0);
  ASSERT_NE(c.Canvas, nullptr);
  EXPECT_EQ(c.Canvas->width(), c.ScreenWidth);
  EXPECT_EQ(c.Canvas->height(), c.ScreenHeight);
  HDC background = nullptr;
  EXPECT_EQ(facade.GetBackgroundDC(&background), S_OK);
  EXPECT_NE(background, nullptr);
  EXPECT_EQ(background, c.BackgroundDC);
}

TEST(MarkupFacade, TheOperationTableHoldsEveryOperationInItsPlace) {
  int forwarded = 0;
  for (size_t i = 0; i < kMarkupOperations.size(); ++i) {
    EXPECT_EQ(kMarkupOperations[i].Place, static_cast<int16_t>(i + 1));
    if (GoesToComponent(static_cast<MarkupOperation>(i + 1))) ++forwarded;
  }
  EXPECT_EQ(kMarkupOperations.size(), 159u);
  EXPECT_EQ(forwarded, 147);
  // Places that other parts of the control know by number.
  EXPECT_EQ(kMarkupOperations[kOpAddConsolidationElement - 1].Name, "AddConsolidationElement");
  EXPECT_EQ(kOpAddConsolidationElement, 39);
  EXPECT_EQ(kOpSetZoomLimits, 49);
  EXPECT_EQ(kOpDrawAttached, 111);
  EXPECT_EQ(kOpSetAreaUnitName, 159);
  for (MarkupOperation local : {kOpReservedA, kOpOnElementPicked, kOpPolygonArea, kOpAddConsolidationElement,
                                kOpReservedB, kOpGetTextStamp, kOpSetTextStamp, kOpSetRevcloudStyle})
    EXPECT_FALSE(GoesToComponent(local)) << kMarkupOperations[local - 1].Name;
}

TEST(MarkupFacade, TheFiftyFirstDocumentIsRefused) {
  CMarkupFacade facade(nullptr, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(facade.CreateMarkupDocument("doc" + std::to_string(i)), S_OK);
  EXPECT_EQ(facade.CreateMarkupDocumentFile("doc50", "doc50.xcm"), E_FAIL);
  int32_t code = 0;
  EXPECT_EQ(facade.GetLastError(&code), S_OK);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(facade.Context.DocumentCount, 50);
  EXPECT_EQ(facade.Context.ActiveDocument, 49);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(facade.Context.Documents[i]->Key, "doc" + std::to_string(i));
  // Closing one makes room again; a document behind the active one leaves it active.
  facade.SelectMarkupDocumentByName("doc4");
  facade.CloseMarkupDocument("doc2");
  EXPECT_EQ(facade.Context.ActiveDocument, 3);
  EXPECT_EQ(facade.Context.Documents[3]->Key, "doc4");
  facade.CloseMarkupDocument("doc30");
  EXPECT_EQ(facade.Context.Documents[facade.Context.ActiveDocument]->Key, "doc4");
  EXPECT_EQ(facade.CreateMarkupDocument("doc50"), S_OK);
  EXPECT_EQ(facade.SelectMarkupDocumentByName("nowhere"), E_FAIL);
  facade.GetLastError(&code);
  EXPECT_EQ(code, 3);
}

TEST(MarkupFacade, PolylineLengthAndPolygonArea) {
  CMarkupFacade facade(nullptr, nullptr);
  const MarkupPoint line[] = {{0, 0, 9}, {3, 4, -9}};
  EXPECT_EQ(facade.PolylineLength(2, line, 0), 5.0) << "z does not count";
  EXPECT_EQ(facade.PolylineLength(2, line, 1), 10.0);
  EXPECT_EQ(facade.PolylineLength(1, line, 1), 0.0);
  EXPECT_EQ(facade.PolylineLength(-3, line, 1), 0.0);
  // The exact area, in either winding: the unit square 1, a right triangle of legs 4 and 3 six.
  const MarkupPoint square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const MarkupPoint triangle[] = {{0, 0, 0}, {0, 3, 0}, {4, 0, 0}};
  EXPECT_EQ(facade.PolygonArea(4, square), 1.0);
  EXPECT_EQ(facade.PolygonArea(3, triangle), 6.0);
  EXPECT_EQ(facade.PolygonArea(2, square), 0.0);
  EXPECT_EQ(facade.PolygonArea(4, nullptr), 0.0);
}

// A facade with one markup document holding two users, "anna" (active) with elements 101 and 102
// and "bob" with element 201.
class OwnDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facade_.Notifications = &events_;
    ASSERT_EQ(facade_.CreateMarkupDocument("/d/plan.dwg"), S_OK);
    document_ = facade_.Context.ActiveManager();
    anna_ = document_->AddUser("anna");
    bob_ = document_->AddUser("bob");
    document_->ActiveUser = 0;
    Add(anna_, 101);
    Add(anna_, 102);
    Add(bob_, 201);
  }
  CMarkupEntity* Add(CMarkupUserSet* set, int32_t handle) {
    CMarkupEntity* element = set->AddElement(new CMarkupEntity(set, &facade_.Context));
    element->Handle = handle;
    return element;
  }

  RecordingEvents events_;
  CMarkupFacade facade_{nullptr, nullptr};
  CMarkupManager* document_ = nullptr;
  CMarkupUserSet* anna_ = nullptr;
  CMarkupUserSet* bob_ = nullptr;
};

TEST_F(OwnDocumentsTest, ElementLengthsAndAreasByKind) {
  struct Case {
    const char* what;
    int16_t type, subtype, alternative;
    MarkupPoint corner1, corner2;
    std::vector<MarkupPoint> points;
    double length, area;
  } cases[] = {
      {"rectangle", 3, 0, 0, {0, 0, 0}, {4, 3, 0}, {}, 14.0, 12.0},
      {"arrow line", 4, 0, 0, {0, 0, 0}, {3, 4, 0}, {}, 5.0, 0.0},
      {"closed square polyline", 2, 1, 1, {}, {}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4.0, 1.0},
      {"open square polyline", 2, 1, 0, {}, {}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 3.0, 1.0},
      {"area measure", 2, 3, 0, {}, {}, {{0, 0}, {0, 3}, {4, 0}}, 12.0, 6.0},
      {"freehand", 1, 0, 0, {}, {}, {{0, 0}, {3, 4}, {3, 10}}, 11.0, 0.0},
      // a = 2, b = 1: area 2 pi, length 2 pi sqrt(5/2)
      {"ellipse", 3, 2, 0, {1, 1, 0}, {5, 3, 0}, {}, 6.283185307179586 * std::sqrt(2.5), 2 * 3.141592653589793},
      {"text", 5, 0, 0, {0, 0, 0}, {4, 3, 0}, {}, 0.0, 0.0},
  };
  CMarkupEntity* element = anna_->Elements[0];
  for (const Case& c : cases) {
    element->Type = c.type, element->SubType = c.subtype, element->Alternative = c.alternative;
    element->Corner1 = c.corner1, element->Corner2 = c.corner2;
    element->Points = c.points;
    double length = -1, area = -1;
    EXPECT_EQ(facade_.GetElementLengthArea(101, &length, &area), S_OK) << c.what;
    EXPECT_DOUBLE_EQ(length, c.length) << c.what;
    EXPECT_DOUBLE_EQ(area, c.area) << c.what;
  }
  int32_t length = -1, area = -1;
  EXPECT_EQ(facade_.GetElementLengthAreaInt(101, &length, &area), S_OK);
  EXPECT_EQ(length + area, 0);
  // Only the active user's elements are measured.
  double other_length = -1, other_area = -1;
  EXPECT_EQ(facade_.GetElementLengthArea(201, &other_length, &other_area), S_OK);
  EXPECT_EQ(other_length + other_area, 0.0);
}

TEST_F(OwnDocumentsTest, SettersChangeTheSelectedElementElseTheNextOnes) {
  ASSERT_EQ(facade_.SetColor(0x00FF00), S_OK);
  ASSERT_EQ(facade_.SetFontHeight(12), S_OK);
  COLORREF color = 0;
  facade_.GetColor(&color);
  EXPECT_EQ(color, 0x00FF00u);
  EXPECT_EQ(facade_.Context.CurFont.lfHeight, -12) << "a character height is kept negative";

  // Selecting element 102 tells the control, which answers for the engine.
  ASSERT_EQ(facade_.SelectElement(102), S_OK);
  EXPECT_EQ(events_.log, std::vector<std::string>{"pick 102"});
  int32_t selected = 0;
  facade_.GetSelectedHandle(&selected);
  EXPECT_EQ(selected, 102);
  facade_.SetColor(0x0000FF);
  facade_.SetWidth(5);
  facade_.SetLayer(70000);  // kept as the element's 16-bit layer
  facade_.SetLineStyle(2);
  facade_.SetFontItalic(1);
  EXPECT_EQ(anna_->Elements[1]->Color, 0x0000FFu);
  EXPECT_EQ(anna_->Elements[1]->Width, 5.0);
  EXPECT_EQ(anna_->Elements[1]->Layer, static_cast<int16_t>(70000));
  EXPECT_EQ(anna_->Elements[1]->LineStyle, 2);
  EXPECT_EQ(anna_->Elements[1]->Font.lfItalic, 1);
  EXPECT_EQ(facade_.Context.CurColor, 0x00FF00u) << "new elements keep their colour";
  EXPECT_EQ(facade_.Context.CurWidth, 1);
  EXPECT_EQ(facade_.Context.CurFont.lfItalic, 0);
  EXPECT_EQ(facade_.Context.CurLineStyle, 2) << "the line style goes to new elements too";
  anna_->Elements[1]->Width = 2.75;
  int32_t width = 0;
  facade_.GetWidth(&width);
  EXPECT_EQ(width, 2);

  // Only elements of the active user can be selected.
  EXPECT_EQ(facade_.SelectElement(201), E_FAIL);
}

TEST_F(OwnDocumentsTest, TextsGoOnlyToSelectedElementsThatHaveOne) {
  ASSERT_EQ(facade_.SelectElement(101), S_OK);
  EXPECT_EQ(facade_.SetText("abc"), S_OK);
  EXPECT_EQ(anna_->Elements[0]->Text, "") << "an element without a text gets none";
  anna_->Elements[0]->Text = "x";
  facade_.SetText("abc");
  EXPECT_EQ(anna_->Elements[0]->Text, "abc");
  facade_.SetText("");
  EXPECT_EQ(anna_->Elements[0]->Text, "");
  // The hyperlink read back is the selected element's; with nothing selected it is empty.
  facade_.SetHyperlink("http://srv/a");
  EXPECT_EQ(document_->Changed, 1);
  std::string link;
  facade_.GetHyperlink(&link);
  EXPECT_EQ(link, "http://srv/a");
  facade_.Context.Selecting = 0;
  facade_.SetHyperlink("http://srv/b");
  facade_.GetHyperlink(&link);
  EXPECT_EQ(link, "");
  // A text longer than its field is cut to it.
  facade_.SetUserName(std::string(150, 'u'));
  EXPECT_EQ(facade_.Context.UserName.size(), 99u);
}

TEST_F(OwnDocumentsTest, UsersAreCountedShownAndPurged) {
  int16_t count = 0;
  facade_.GetUserCount(&count);
  EXPECT_EQ(count, 2);
  MarkupUserInfo info{"kept", "kept", "kept"};
  EXPECT_EQ(facade_.GetUserInfo(2, &info), S_OK);
  EXPECT_EQ(info.Name, "kept") << "an index past the users leaves the texts";
  facade_.GetUserInfo(1, &info);
  EXPECT_EQ(info.Name, "bob");

  facade_.SetUserVisible(1, 0);
  facade_.SetUserVisible(5, 0);
  int32_t visible = 1;
  facade_.GetUserVisible(1, &visible);
  EXPECT_EQ(visible, 0);
  facade_.GetUserVisible(-1, &visible);
  EXPECT_EQ(visible, 0);

  // Purging the active "anna" (never saved) leaves "bob", and the signed-in user gets a new set.
  document_->ActiveUser = 0;
  facade_.SetUserDeleted(0, 1);
  ASSERT_EQ(facade_.PurgeDeletedUsers(), S_OK);
  facade_.GetUserCount(&count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(document_->Users[0], bob_);
  ASSERT_NE(facade_.Context.ActiveUserSet(), nullptr);
  EXPECT_EQ(facade_.Context.ActiveUserSet(), document_->Users[1]);
  EXPECT_EQ(facade_.Context.ActiveUserSet()->Name, facade_.Context.UserName);
  EXPECT_EQ(facade_.Context.ActiveUserSet()->Count, 0);
}

// The measurement-text, hatch and hole commands on an area measure of 10 x 10 (worked out by hand:
// 100 less a 2 x 2 hole is 96, its perimeter 40).
TEST_F(OwnDocumentsTest, TextCommandsSetMeasurementFlagsHatchesAndHoles) {
  CMarkupEntity* area = anna_->Elements[1];
  area->Type = 2, area->SubType = 3;
  area->Points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const std::string h = std::to_string(area->Handle);
  struct Case {
    std::string command;
    HRESULT answer;
    int32_t result;
  } cases[] = {
      {"6;" + h, S_OK, 0},
      {"7;" + h + ";1", S_OK, 0},
      {"6;" + h, S_OK, 1},
      {"7;-1;1", S_OK, 0},  // the default of new elements
      {"9;" + h + ";1", S_OK, 0},
      {"8;" + h, S_OK, 1},
      {"11;" + h + ";1", S_OK, 0},
      {"10;" + h, S_OK, 1},
      {"13;" + h + ";2", S_OK, 0},
      {"12;" + h, S_OK, 2},
      {"13;" + h + ";1", S_OK, 0},
      {"12;" + h, S_OK, 1},
      {"20;" + h + ";5", S_OK, 0},
      {"21;" + h, S_OK, 5},
      {"20;-1;5", E_FAIL, 0},
      {"22;" + h + ";4;2;2;4;2;4;4;2;4", S_OK, 0},
      {"22;" + h + ";4;2;2;4;2;4", E_FAIL, 0},  // a coordinate missing: nothing changes
      {"23;" + h, S_OK, 1},
      {"14;" + h, S_OK, 0},
      {"6;999", E_FAIL, 0},
      {"7;999;1", E_FAIL, 0},
      {"24;" + h + ";5", E_INVALIDARG, 0},  // no such hole
  };
  for (const Case& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(facade_.ExecuteCommand(c.command, &result), c.answer) << c.command;
    EXPECT_EQ(result, c.result) << c.command;
  }
  EXPECT_EQ(facade_.Context.PerimeterDefault, 1);
  EXPECT_EQ(area->Text, "96.00 Inch\xC2\xB2\n40.00 Inch") << "the hole left out, the perimeter after it";
  int32_t result = -1;
  EXPECT_EQ(facade_.ExecuteCommand("15;" + h + ";1;about 96", &result), S_OK);
  EXPECT_EQ(area->Text, "about 96");
  EXPECT_EQ(facade_.ExecuteCommand("14;" + h, &result), S_OK);
  EXPECT_EQ(result, 1) << "the text is fixed";
  EXPECT_EQ(facade_.ExecuteCommand("15;" + h + ";0", &result), S_OK);
  EXPECT_EQ(area->Text, "96.00 Inch\xC2\xB2\n40.00 Inch") << "measured again";
  EXPECT_EQ(facade_.ExecuteCommand("24;" + h + ";0", &result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(area->HoleCount(), 0);
}

TEST_F(OwnDocumentsTest, TextCommandsAndFilesWithoutTheEngine) {
  anna_->Elements[1]->Layer = 6;
  anna_->Elements[1]->Text = "note";
  struct Case {
    const char* command;
    HRESULT answer;
    int32_t result;
  } cases[] = {
      {"3;0;0;", S_OK, 1},  // the active user's index
      {"4:0;102", S_OK, 6},
      {"4;1;102", E_FAIL, 0},  // not in that user's set
      {"27", S_OK, 0},
      {":;", E_OUTOFMEMORY, -1},
      {"", E_OUTOFMEMORY, -1},
      {"99;101", E_FAIL, 0},
  };
  document_->ActiveUser = 1;
  for (const Case& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(facade_.ExecuteCommand(c.command, &result), c.answer) << c.command;
    EXPECT_EQ(result, c.result) << c.command;
  }
  std::string text;
  EXPECT_EQ(facade_.ExecuteStringCommand("14;102", &text), S_OK);
  EXPECT_EQ(text, "note");
  EXPECT_EQ(facade_.ExecuteStringCommand("14;999", &text), E_FAIL);
  EXPECT_EQ(text, "");
  // The document's folder does not exist; a name from a script must stay among the markup places.
  EXPECT_EQ(facade_.SaveMarkup(), E_FAIL);
  EXPECT_EQ(facade_.Context.LastError, kMarkupCreateFailed);
  EXPECT_EQ(facade_.SaveMarkupAs("/d/other.xcm"), E_FAIL);
  EXPECT_EQ(facade_.SaveMarkupToUrl("", 1), E_FAIL);
  facade_.CloseMarkupDocument("/d/plan.dwg");
  EXPECT_EQ(facade_.SaveMarkup(), E_FAIL);
}

TEST_F(OwnDocumentsTest, TextCommandsCopyAnElementToAnotherUserAndFindTheElementUnderAPoint) {
  // anna 101: a 10 x 10 rectangle at (0, 0); anna 102: an arrow line from (20, 0) to (40, 0), width 1;
  // bob 201: a triangle polyline whose extent covers (25, 8) but whose polygon does not.
  CMarkupEntity* box = anna_->Elements[0];
  box->Type = markup_type::kShape, box->Corner1 = {0, 0, 0}, box->Corner2 = {10, 10, 0};
  CMarkupEntity* arrow = anna_->Elements[1];
  arrow->Type = markup_type::kArrow, arrow->Width = 1, arrow->Corner1 = {20, 0, 0}, arrow->Corner2 = {40, 0, 0};
  CMarkupEntity* triangle = bob_->Elements[0];
  triangle->Type = markup_type::kPolyline, triangle->SubType = markup_subtype::kPolyline;
  triangle->Points = {{20, -10, 0}, {40, -10, 0}, {20, 10, 0}};
  for (CMarkupEntity* e : {box, arrow, triangle}) e->Draw(nullptr, 0);
  struct Hit {
    const char* point;
    HRESULT answer;
    int32_t handle;
    const char* text;
  } hits[] = {
      {"2;5;5", S_OK, 101, "101;0"},
      {"2;30;1.5", S_OK, 102, "102;0"},   // within twice the width of the line
      {"2;30;-5", S_OK, 201, "201;1"},    // under the line's extent, too far from it: bob's triangle
      {"2;38;8", E_FAIL, 0, ""},          // in the triangle's extent, outside its polygon
      {"2;5", E_FAIL, 0, ""},             // y missing
  };
  for (const Hit& h : hits) {
    int32_t result = -1;
    EXPECT_EQ(facade_.ExecuteCommand(h.point, &result), h.answer) << h.point;
    EXPECT_EQ(result, h.handle) << h.point;
    std::string text = "x";
    EXPECT_EQ(facade_.ExecuteStringCommand(h.point, &text), h.answer) << h.point;
    EXPECT_EQ(text, h.text) << h.point;
  }
  box->IsDeleted = 1;
  int32_t result = -1;
  EXPECT_EQ(facade_.ExecuteCommand("2;5;5", &result), E_FAIL) << "a deleted element is never hit";
  box->IsDeleted = 0;

  // The y axis counted downwards: the point is turned over the document's height first.
  document_->DirectionY = -1, document_->SizeY = 100;
  EXPECT_EQ(facade_.ExecuteCommand("2;5;95", &result), S_OK);
  EXPECT_EQ(result, 101);
  document_->DirectionY = 1;

  struct Copy {
    const char* command;
    HRESULT answer;
  } copies[] = {
      {"1;0;101;1;7;1", S_OK},    // anna's rectangle to bob on layer 7, the source hidden
      {"1;0;102;-1;-1", S_OK},    // to the active user (anna), same layer
      {"1;0;201;1;0", E_FAIL},    // 201 is bob's, not anna's
      {"1;2;101;0;0", E_INVALIDARG},
      {"1;0;101;5;0", E_INVALIDARG},
      {"1;0;101", E_FAIL},
  };
  document_->Changed = 0;
  for (const Copy& c : copies) EXPECT_EQ(facade_.ExecuteCommand(c.command, &result), c.answer) << c.command;
  ASSERT_EQ(bob_->Count, 2);
  EXPECT_EQ(bob_->Elements[1]->Type, markup_type::kShape);
  EXPECT_EQ(bob_->Elements[1]->Layer, 7);
  EXPECT_EQ(bob_->Elements[1]->Corner2.x, 10.0);
  EXPECT_EQ(box->Hidden, 1);
  ASSERT_EQ(anna_->Count, 3);
  EXPECT_EQ(anna_->Elements[2]->Type, markup_type::kArrow);
  EXPECT_EQ(arrow->Hidden, 0);
  EXPECT_EQ(document_->Changed, 1);
}

TEST_F(OwnDocumentsTest, SymbolsAndStampsArePlacedInTheActiveUserSet) {
  HDC recorder = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  ::Rectangle(recorder, 0, 0, 100, 100);
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  ASSERT_NE(picture, nullptr);
  int32_t handle = 0;
  EXPECT_EQ(facade_.AddSymbolElement(0, 0, 200, nullptr, "a", "b", "c", &handle), E_INVALIDARG);
  EXPECT_EQ(facade_.AddSymbolElementEx(0, 0, 200, picture, "a", "b", "c", "d", "e", nullptr), E_INVALIDARG);
  document_->HasElements = 0;
  ASSERT_EQ(facade_.AddSymbolElementEx(10, 10, 200, picture, "valve", "pipes", "V-1", "a valve", "http://v", &handle),
            S_OK);
  ASSERT_EQ(anna_->Count, 3);
  EXPECT_EQ(anna_->Elements[2]->Handle, handle);
  EXPECT_EQ(anna_->Elements[2]->SymbolDescription, "a valve");
  EXPECT_EQ(anna_->Elements[2]->Corner2.x, 210.0);
  EXPECT_EQ(document_->HasElements, 1);
  ASSERT_EQ(facade_.AddStampElement(0, 0, 64, picture, "APPROVED", &handle), S_OK);
  EXPECT_EQ(anna_->Elements[3]->StampText, "APPROVED");

  facade_.CloseMarkupDocument("/d/plan.dwg");
  EXPECT_EQ(facade_.AddSymbolElement(0, 0, 200, picture, "a", "b", "c", &handle), E_FAIL) << "no user set";
  EXPECT_EQ(facade_.AddStampElement(0, 0, 64, picture, "x", &handle), S_OK) << "nothing added, no failure";
  DeleteEnhMetaFile(picture);
}

TEST_F(OwnDocumentsTest, ElementsFromXmlTakeTheirValuesAndAFreshHandleWhenTheirsIsTaken) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KelvantoMarkup>\r\n<Entity>\r\n<TYPE>3</TYPE>\r\n"
      "<subtype>0</subtype>\r\n<Width>2.5000</Width>\r\n<Color>#FF0000</Color>\r\n<Handle>102</Handle>\r\n"
      "<Text>a+b%26c</Text>\r\n<Rect x1='0' y1='0' x2='4' y2='3'/>\r\n</Entity>\r\n</KelvantoMarkup>\r\n";
  int32_t handle = 0;
  ASSERT_EQ(facade_.CreateElementFromXml(-1, xml, &handle), S_OK);
  ASSERT_EQ(anna_->Count, 3);
  const CMarkupEntity* made = anna_->Elements[2];
  EXPECT_NE(handle, 102) << "102 is taken";
  EXPECT_EQ(made->Handle, handle);
  EXPECT_EQ(events_.log, std::vector<std::string>{"new " + std::to_string(handle)});
  EXPECT_EQ(made->Type, 3);
  EXPECT_EQ(made->Width, 2.5);
  EXPECT_EQ(made->Color, 0x0000FFu);
  EXPECT_EQ(made->Text, "a b&c");
  double length = 0, area = 0;
  facade_.GetElementLengthArea(handle, &length, &area);
  EXPECT_EQ(length, 14.0);
  EXPECT_EQ(area, 12.0);

  // A handle above every one in use is kept, and later handles come after it.
  ASSERT_EQ(facade_.CreateElementFromXml(1, "<Entity><Handle>400000000</Handle></Entity>", &handle), S_OK);
  EXPECT_EQ(handle, 400000000);
  ASSERT_EQ(facade_.CreateElementFromXml(1, "<Entity><Type>4</Type></Entity>", &handle), S_OK);
  EXPECT_EQ(handle, 400000001);

  // Text that is not XML makes nothing; XML without an element leaves no empty element behind.
  EXPECT_EQ(facade_.CreateElementFromXml(-1, "not < xml", &handle), S_OK);
  EXPECT_EQ(facade_.CreateElementFromXml(-1, "<KelvantoMarkup><Other/></KelvantoMarkup>", &handle), E_FAIL);
  EXPECT_EQ(facade_.CreateElementFromXml(7, "<Entity/>", &handle), E_FAIL);
  EXPECT_EQ(anna_->Count, 3);
  EXPECT_EQ(bob_->Count, 3);
}

// An element the host adds from XML while the user has one selected leaves the selection alone: the
// setters and the frame go on acting on the selected element.
TEST_F(OwnDocumentsTest, AnElementFromXmlLeavesTheSelectionAsItWas) {
  anna_->Elements[0]->Rotation = 0;
  ASSERT_EQ(facade_.SelectElement(101), S_OK);
  int32_t handle = 0;
  ASSERT_EQ(facade_.CreateElementFromXml(-1, "<Entity><Type>3</Type><Rotation>30</Rotation></Entity>", &handle), S_OK);
  ASSERT_EQ(anna_->Count, 3);
  int32_t selected = 0, degrees = -1;
  facade_.GetSelectedHandle(&selected);
  EXPECT_EQ(selected, 101);
  facade_.GetRotation(&degrees);
  EXPECT_EQ(degrees, 0) << "the frame turns with the selected element, not the new one";
  ASSERT_EQ(facade_.SetColor(0x00FF00), S_OK);
  EXPECT_EQ(anna_->Elements[0]->Color, 0x00FF00u);
  EXPECT_NE(anna_->Elements[2]->Color, 0x00FF00u);

  // Without a selection the new element is the last added, as one drawn by mouse is.
  facade_.Context.Selecting = 0;
  ASSERT_EQ(facade_.CreateElementFromXml(-1, "<Entity><Type>3</Type></Entity>", &handle), S_OK);
  EXPECT_EQ(anna_->Current, 3);
}

// A text or callout from XML without a font draws in the default markup font of the preferences.
TEST_F(OwnDocumentsTest, ATextFromXmlWithoutAFontTakesTheDefaultMarkupFont) {
  facade_.Context.CurFont.lfHeight = -14;
  std::strcpy(facade_.Context.CurFont.lfFaceName, "DejaVu Sans");
  int32_t handle = 0;
  for (const char* subtype : {"0", "1"}) {
    const std::string xml = std::string("<Entity><Type>5</Type><SubType>") + subtype +
                            "</SubType><Text>Door</Text><Rect x1='0' y1='0' x2='40' y2='20'/></Entity>";
    ASSERT_EQ(facade_.CreateElementFromXml(-1, xml, &handle), S_OK);
    const CMarkupEntity* made = anna_->Elements[anna_->Count - 1];
    EXPECT_EQ(made->Font.lfHeight, -14) << subtype;
    EXPECT_STREQ(made->Font.lfFaceName, "DejaVu Sans") << subtype;
  }
  // A font of its own stays.
  ASSERT_EQ(facade_.CreateElementFromXml(-1,
                                         "<Entity><Type>5</Type><Text>Door</Text><Font height='-30' "
                                         "facename='Liberation Serif'/></Entity>",
                                         &handle),
            S_OK);
  EXPECT_EQ(anna_->Elements[anna_->Count - 1]->Font.lfHeight, -30);
  EXPECT_STREQ(anna_->Elements[anna_->Count - 1]->Font.lfFaceName, "Liberation Serif");
}

TEST_F(OwnDocumentsTest, AHoverTestPicksNothing) {
  {
    ScopedHoverTest hover(&facade_.Context);
    EXPECT_EQ(facade_.OnElementPicked(201), 0);
    facade_.OnElementChanged(201);
  }
  EXPECT_TRUE(events_.log.empty()) << "another user's element under the pointer is not picked";
  EXPECT_EQ(facade_.OnElementPicked(201), 7);
  EXPECT_EQ(events_.log, std::vector<std::string>{"pick 201"});
}

TEST_F(OwnDocumentsTest, MouseInputIsIgnoredWhileMarkupIsOff) {
  facade_.Context.RedrawFlag = facade_.Context.ActionCode = 1;
  facade_.SetMarkupEnabled(0);
  MarkupMouseResult result{5, 5, 5};
  EXPECT_EQ(facade_.OnMouse("/d/plan.dwg", nullptr, {-1, 1, 0, 3, 4, 0}, &result), S_OK);
  EXPECT_EQ(result.Redraw, 0);
  EXPECT_EQ(result.Action, 0);
  EXPECT_EQ(result.Hover, 5) << "hover is not reported";
  facade_.SetMarkupEnabled(1);
  EXPECT_EQ(facade_.OnMouse("/d/plan.dwg", nullptr, {-1, 1, 0, 3, 4, 0}, &result), S_OK);
  EXPECT_EQ(result.Hover, 0);
}

TEST(MarkupFacade, ScratchBuffersGrowToTheLongestOutline) {
  MarkupScratchBuffers buffers;
  MarkupPoint* points = buffers.Points(12000);
  ASSERT_NE(points, nullptr);
  points[11999] = {1, 2, 3};
  EXPECT_GE(buffers.PointCapacity(), 12000u);
  EXPECT_EQ(buffers.Points(10), points) << "a shorter outline reuses the buffer";
  EXPECT_NE(buffers.DevicePoints(6000), nullptr);
  EXPECT_EQ(buffers.Points(SIZE_MAX / 2), nullptr) << "an outline no memory holds is refused";
}

TEST(MarkupFacade, UnattachedTheComponentOnlyOperationsDoNothing) {
  CMarkupFacade facade(nullptr, nullptr);
  EXPECT_EQ(facade.SetZoomLimits(400, 10), S_OK);
  EXPECT_EQ(facade.DrawAttached("k", nullptr, nullptr, 0, 1, 0, 0, 300), S_OK);
  EXPECT_EQ(facade.PassTextToComponent("x"), S_OK);
  EXPECT_EQ(facade.SetRevcloudStyle(1), S_OK);
  EXPECT_EQ(facade.Context.RevcloudStyle, 1);
}

class AttachedFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lumen::CreateInstance(CLSID_KvLocalEngine, CLSCTX_INPROC_SERVER, &component_), S_OK);
    facade_.Notifications = &events_;
    facade_.AttachComponent(component_.get());
    engine_.script().ClearCalls();
  }
  // The calls that reached the component.
  std::vector<std::string> ComponentCalls() {
    std::vector<std::string> calls;
    for (const std::string& call : engine_.Calls())
      if (call.rfind("KvLocalEngine.", 0) == 0) calls.push_back(call.substr(14));
    return calls;
  }
  lumen::testing::TestEngine engine_;
  lumen::ComPtr<IKvLocalEngine> component_;
  RecordingEvents events_;
  CMarkupFacade facade_{nullptr, nullptr};
};

TEST_F(AttachedFacadeTest, OperationsReachTheComponentWithItsOwnAnswers) {
  auto& script = engine_.script();
  script.Set("KvLocalEngine.IsChanged", {5});
  script.Set("KvLocalEngine.SetEditClipOff", Answer::Result(E_FAIL));
  script.Set("KvLocalEngine.GetUserInfo", Answer::Result(E_UNEXPECTED));
  script.Set("KvLocalEngine.GetElementText", Answer::Result(E_FAIL));
  script.Set("KvLocalEngine.GetElementFont", {std::string(40, 'G'), -11, 700, 0, 0, 1, 34});
  script.Set("KvLocalEngine.SaveMarkupAs", Answer::Result(E_ACCESSDENIED));

  int32_t changed = 0;
  EXPECT_EQ(facade_.IsChanged(&changed), S_OK);
  EXPECT_EQ(changed, 1) << "reduced to 0 or 1";
  EXPECT_EQ(facade_.SetEditClipOff(1), S_OK) << "answered by the facade whatever the component says";
  MarkupUserInfo info;
  EXPECT_EQ(facade_.GetUserInfo(0, &info), E_FAIL);
  std::string text = "stale";
  EXPECT_EQ(facade_.GetElementText(5, &text), S_OK);
  EXPECT_EQ(text, "");
  MarkupElementFont font;
  ASSERT_EQ(facade_.GetElementFont(5, &font), S_OK);
  EXPECT_EQ(font.Face, std::string(31, 'G'));
  EXPECT_EQ(font.PitchAndFamily, 34);
  EXPECT_EQ(facade_.SaveMarkupAs("/d/a.xcm"), E_ACCESSDENIED);
  EXPECT_EQ(facade_.SaveMarkupToUrl("http://srv/post", 1), S_OK);
  EXPECT_EQ(facade_.SetElementProperties(9, {2, 1, 0, 1, 0xFF, 3, 1.5, 45}), S_OK);
  EXPECT_EQ(facade_.SetZoomLimits(400, 10), S_OK);

  EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{
                                  "IsChanged(out)",
                                  "SetEditClipOff(1)",
                                  "GetUserInfo(0, out, out, out)",
                                  "GetElementText(5, out)",
                                  "GetElementFont(5, out, out, out, out, out, out, out)",
                                  "SaveMarkupAs(\"/d/a.xcm\")",
                                  "SaveMarkupToUrl(\"http://srv/post\")",
                                  "SetElementProperties(9, 2, 1, 0, 1, 255, 3, 1.5, 45)",
                                  "SetZoomLimits(400, 10)",
                              }));
}

TEST_F(AttachedFacadeTest, TheOperationsKeptFromTheComponentAnswerThemselves) {
  SYSTEMTIME stamp{};
  stamp.wYear = 2020;
  EXPECT_EQ(facade_.SetTextStamp(stamp), S_OK);
  SYSTEMTIME read{};
  read.wYear = 1999;
  EXPECT_EQ(facade_.GetTextStamp(&read), S_OK);
  EXPECT_EQ(read.wYear, 1999) << "nothing is read";
  EXPECT_EQ(facade_.Context.TextStamp.wYear, 0) << "nothing is changed";
  EXPECT_EQ(facade_.SetRevcloudStyle(1), E_FAIL);
  EXPECT_EQ(facade_.Context.RevcloudStyle, 0);
  EXPECT_EQ(facade_.AddConsolidationElement(0, 0, 10, 10), S_OK);
  EXPECT_EQ(facade_.ReservedB(0), S_OK);
  // The facade keeps no markup documents of its own, so no element callback comes through it.
  EXPECT_EQ(facade_.CreateMarkupDocument("/d/a.dwg"), S_OK);
  EXPECT_EQ(facade_.Context.DocumentCount, 0);
  facade_.SelectElement(5);
  facade_.DeleteElement(5);
  int32_t handle = 0;
  facade_.CreateElementFromXml(-1, "<Entity><Handle>5</Handle></Entity>", &handle);
  EXPECT_TRUE(events_.log.empty());
  EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{
                                  "CreateMarkupDocument(\"/d/a.dwg\")",
                                  "SelectElement(5)",
                                  "DeleteElement(5)",
                                  "CreateElementFromXml(-1, \"<Entity><Handle>5</Handle></Entity>\", out)",
                              }));
}

TEST_F(AttachedFacadeTest, DrawingPrintingAndMouseInputGoToTheComponent) {
  engine_.script().Set("KvLocalEngine.DrawMarkup", Answer::Result(E_FAIL));
  engine_.script().Set("KvLocalEngine.OnMouse", Answer::Result(E_ABORT));
  // Drawing answers S_OK whatever the component says; printing hands over the printer's value.
  EXPECT_EQ(facade_.DrawMarkup("/d/a.dwg", nullptr, nullptr, 0xFFFFFF, 1, 7, 8), S_OK);
  EXPECT_EQ(facade_.DrawAttached("/d/a.dwg", nullptr, nullptr, 0xFFFFFF, 1, 7, 8, 300), E_FAIL);
  EXPECT_EQ(facade_.LoadMarkup("/d/a.dwg", "Model", nullptr, 2), S_OK);
  MarkupMouseResult result{9, 9, 9};
  EXPECT_EQ(facade_.OnMouse("/d/a.dwg", nullptr, {-1, 1, 2, 30, 40, 0}, &result), E_ABORT);
  EXPECT_EQ(result.Redraw + result.Hover + result.Action, 0) << "zeroed before the call";
  const std::vector<std::string> calls = ComponentCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].substr(0, 22), "DrawMarkup(\"/d/a.dwg\",");
  EXPECT_NE(calls[0].find("16777215, 1, 7, 8, 0)"), std::string::npos) << calls[0];
  EXPECT_NE(calls[1].find("16777215, 1, 7, 8, 300)"), std::string::npos) << calls[1];
  EXPECT_EQ(calls[2], "LoadMarkup(\"/d/a.dwg\", \"Model\", 0)");
  EXPECT_NE(calls[3].find("-1, 1, 2, 30, 40, 0, out, out, out)"), std::string::npos) << calls[3];
}

}  // namespace
}  // namespace lumen::control
