// The markup facade on its own markup documents (settings of new elements against the selected
// element, users, text commands, element callbacks) and its forwarding to the markup component of
// the test engine, whose log shows what arrived there.
#include "control/markup/markup_facade.h"

#include <gtest/gtest.h>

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
    Add(anna_, 101);
    Add(anna_, 102);
    Add(bob_, 201);
  }
  CMarkupEntity* Add(CMarkupUserSet* set, int32_t handle) {
    return set->AddElement(new CMarkupEntity(&facade_.Context, handle));
  }

  RecordingEvents events_;
  CMarkupFacade facade_{nullptr, nullptr};
  CMarkupManager* document_ = nullptr;
  CMarkupUserSet* anna_ = nullptr;
  CMarkupUserSet* bob_ = nullptr;
};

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
  EXPECT_EQ(anna_->Elements[1]->Color, 0x0000FFu);
  EXPECT_EQ(anna_->Elements[1]->Width, 5.0);
  EXPECT_EQ(anna_->Elements[1]->Layer, static_cast<int16_t>(70000));
  EXPECT_EQ(facade_.Context.CurColor, 0x00FF00u) << "new elements keep their colour";
  EXPECT_EQ(facade_.Context.CurWidth, 1);
  int32_t layer = 0;
  facade_.GetLayer(&layer);
  EXPECT_EQ(layer, static_cast<int16_t>(70000));

  // Only elements of the active user can be selected.
  EXPECT_EQ(facade_.SelectElement(201), E_FAIL);
}

TEST_F(OwnDocumentsTest, ElementPropertiesAndFontsByHandle) {
  MarkupElementProperties p{2, 3, 1, 0, 0x123456, 4, 2.75, 90};
  EXPECT_EQ(facade_.SetElementProperties(101, p), S_OK);
  EXPECT_EQ(document_->Changed, 1);
  MarkupElementProperties read;
  ASSERT_EQ(facade_.GetElementProperties(101, &read), S_OK);
  EXPECT_EQ(read.SubType, 3);
  EXPECT_EQ(read.Color, 0x123456u);
  EXPECT_EQ(read.Width, 2.75);
  EXPECT_EQ(read.Rotation, 90);
  // Another user's element can be read but only the active user's changed; an unknown handle is
  // reported without touching the output.
  EXPECT_EQ(facade_.GetElementProperties(201, &read), S_OK);
  EXPECT_EQ(facade_.SetElementProperties(201, p), S_FALSE);
  read.Type = 9;
  EXPECT_EQ(facade_.GetElementProperties(999, &read), S_FALSE);
  EXPECT_EQ(read.Type, 9);

  MarkupElementFont font;
  ASSERT_EQ(facade_.GetElementFont(101, &font), S_OK);
  EXPECT_EQ(font.Face, "Arial");
  EXPECT_EQ(font.Height, -16);
  font.Face = std::string(40, 'F');
  font.Italic = 1;
  ASSERT_EQ(facade_.SetElementFont(101, font), S_OK);
  ASSERT_EQ(facade_.GetElementFont(101, &font), S_OK);
  EXPECT_EQ(font.Face, std::string(31, 'F')) << "a face name holds 31 bytes";
  EXPECT_EQ(font.Italic, 1);
  EXPECT_EQ(facade_.GetElementFont(201, &font), S_FALSE) << "fonts of the active user's elements only";

  int32_t handle = 0;
  ASSERT_EQ(facade_.GetElementByIndex(1, 0, &handle, &read), S_OK);
  EXPECT_EQ(handle, 201);
  EXPECT_EQ(facade_.GetElementByIndex(1, 1, &handle, &read), E_FAIL);
  EXPECT_EQ(facade_.GetElementByIndex(2, 0, &handle, &read), E_FAIL);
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

  // Purging "anna" leaves "bob" as the only, and so the active, user.
  document_->ActiveUser = 0;
  facade_.SetUserDeleted(0, 1);
  ASSERT_EQ(facade_.PurgeDeletedUsers(), S_OK);
  facade_.GetUserCount(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(document_->Users[0], bob_);
  EXPECT_EQ(document_->Users[1], nullptr);
  EXPECT_EQ(facade_.Context.ActiveUserSet(), bob_);
  int32_t elements = 0;
  facade_.GetElementCount(0, &elements);
  EXPECT_EQ(elements, 1);
}

TEST_F(OwnDocumentsTest, TextCommandsAndFilesWithoutTheEngine) {
  struct Case {
    const char* command;
    HRESULT answer;
    int32_t result;
  } cases[] = {
      {"3;0;0;", S_OK, 1},  // the active user's index
      {"27", S_OK, 0},
      {":;", E_OUTOFMEMORY, -1},
      {"", E_OUTOFMEMORY, -1},
      {"6;101", E_FAIL, 0},  // element flags come with the engine's elements
  };
  document_->ActiveUser = 1;
  for (const Case& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(facade_.ExecuteCommand(c.command, &result), c.answer) << c.command;
    EXPECT_EQ(result, c.result) << c.command;
  }
  // Markup files are written by the engine's transport: a save never counts as done here.
  EXPECT_LT(facade_.SaveMarkup(), 0);
  EXPECT_LT(facade_.SaveMarkupAs("/d/other.xcm"), 0);
  EXPECT_LT(facade_.SaveMarkupToUrl("http://srv/m", 1), 0);
  facade_.CloseMarkupDocument("/d/plan.dwg");
  EXPECT_EQ(facade_.SaveMarkup(), E_FAIL);
}

TEST(MarkupFacade, TheFiftyFirstDocumentIsRefused) {
  CMarkupFacade facade(nullptr, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(facade.CreateMarkupDocument("doc" + std::to_string(i)), S_OK);
  EXPECT_EQ(facade.CreateMarkupDocument("doc50"), E_FAIL);
  EXPECT_EQ(facade.GetLastError(), kMarkupTooManyDocuments);
  EXPECT_EQ(facade.Context.DocumentCount, 50);
  EXPECT_EQ(facade.Context.Documents[49]->Key, "doc49");
}

class AttachedFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lumen::CreateInstance(CLSID_KvLocalEngine, CLSCTX_INPROC_SERVER, &component_), S_OK);
    facade_.AttachComponent(component_.get());
    engine_.script().ClearCalls();
  }
  lumen::testing::TestEngine engine_;
  lumen::ComPtr<IKvLocalEngine> component_;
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
  EXPECT_EQ(facade_.SetRevcloudStyle(1), E_FAIL) << "the component has no such setting";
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

  std::vector<std::string> calls;
  for (const std::string& call : engine_.Calls()) {
    if (call.rfind("KvLocalEngine.", 0) == 0) calls.push_back(call.substr(14));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "IsChanged(out)",
                       "SetEditClipOff(1)",
                       "GetUserInfo(0, out, out, out)",
                       "GetElementText(5, out)",
                       "GetElementFont(5, out, out, out, out, out, out, out)",
                       "SaveMarkupAs(\"/d/a.xcm\")",
                       "SaveMarkupToUrl(\"http://srv/post\")",
                       "SetElementProperties(9, 2, 1, 0, 1, 255, 3, 1.5, 45)",
                   }));
}

}  // namespace
}  // namespace lumen::control
