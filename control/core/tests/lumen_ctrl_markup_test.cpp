// The markup members of _DLumen as a host calls them: by name through the control's dispatch
// interface, with the test engine's markup component behind the facade (its log shows what the
// members asked of it) and an event sink that writes down what the host hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/content/document_file.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/core/tests/hosted_control.h"
#include "control/markup/markup_facade.h"
#include "control/testing/test_engine_client.h"
#include "kernel/system_colors.h"
#include "oleauto/event_firing.h"
#include "registry/testing/scoped_registry_root.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::ComPtr;
using lumen::Variant;
using lumen::testing::engine::Answer;
using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;

// Members called by name, with longs read straight out (-12345 for anything else).
class Automation : public hosted::Automation {
 public:
  using hosted::Automation::Automation;
  // A failed Get has already recorded a test failure and leaves an empty variant, so the caller
  // then sees -12345 as well. An unsigned result is reinterpreted as signed: 0xFFFFFFFF reads as
  // -1.
  int32_t Long(const char* name, std::vector<Variant> args = {}) {
    Variant v = Get(name, std::move(args));
    return v.vt == VT_I4 ? v.lVal : v.vt == VT_UI4 ? static_cast<int32_t>(v.ulVal) : -12345;
  }
  // Methods must answer VT_I4 here; an unsigned long is not accepted as it is in Long. An error
  // code such as E_FAIL arrives as this returned number, while the invoke itself still has to be
  // S_OK for Call.
  int32_t CallLong(const char* name, std::vector<Variant> args = {}) {
    Variant v = Call(name, std::move(args));
    return v.vt == VT_I4 ? v.lVal : -12345;
  }
};

// The control in a host window, in local mode: the test engine's markup component is attached.
class MarkupMembersTest : public hosted::HostedControlTest {
 protected:
  // Plays the host's side of the events. The handlers append to one list in the order they fire,
  // so a test can compare both which events came and their sequence.
  void SetUp() override {
    hosted::HostedControlTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this test
    // the lines below would run on a missing control.
    if (HasFatalFailure()) return;
    // The save request passes the file name and the consent by pointer: the handler may replace
    // the one and clear the other. It logs the name as it arrived, before any replacement.
    sink_->On(kEventRedlineFileSave, [this](std::string document, BSTR* name, int32_t* ok) {
      events_.push_back("RedlineFileSave " + document + " [" + lumen::Utf8FromBstr(*name) + "]");
      if (!rename_to_.empty()) {
        // The handler replaces the string the pointer refers to, so the old BSTR is freed first
        // and a newly allocated one takes its place; otherwise the old one would leak.
        SysFreeString(*name);
        *name = lumen::BstrFromUtf8(rename_to_);
      }
      // The flag is left untouched unless the test refuses, so consent is whatever the control
      // preset.
      if (refuse_save_) *ok = 0;
    });
    sink_->On(kEventRedlineFileSaved, [this](std::string name) { events_.push_back("RedlineFileSaved [" + name + "]"); });
    sink_->On(kEventPickElement, [this](int32_t handle) { events_.push_back("PickElement " + std::to_string(handle)); });
    // The expectations on component calls mean something only when the facade is attached to the
    // test engine's markup component.
    ASSERT_EQ(control_->State.Facade->Attached, 1);
    // Drops whatever was logged while the control was being created, so a test's log begins with
    // its own calls.
    engine_.script().ClearCalls();
  }

  // Adds a slot with no file loaded into it. The tab name is what the save event and the save
  // dialog report, while the path is the key in CloseMarkupDocument and CreateMarkupDocument.
  // Returns null, with a recorded failure, when no slot was added.
  CDocumentFile* OpenDocument() {
    CDocumentFile* document = control_->State.AddDocument();
    EXPECT_NE(document, nullptr);
    if (document) {
      document->TabName = "plan.dwg";
      document->Path = "/d/plan.dwg";
    }
    return document;
  }
  // The calls that reached the markup component, without its name.
  std::vector<std::string> ComponentCalls() {
    std::vector<std::string> texts;
    for (const std::string& text : engine_.Calls()) {
      // Searching backwards from position 0 is a prefix test. The prefix has 14 characters, so
      // "KvLocalEngine.SaveMarkup()" becomes "SaveMarkup()"; calls to other engine objects, such
      // as KvEngine, are left out.
      if (text.rfind("KvLocalEngine.", 0) == 0) texts.push_back(text.substr(14));
    }
    return texts;
  }
  // Hides the base fixture's Host so that tests get the Automation with Long and CallLong. The
  // object keeps a bare dispatch pointer and must not be used after the control is closed.
  Automation Host() { return Automation(host_.Dispatch()); }

  std::vector<std::string> events_;
  // Both settings are read when the event fires, so a test can change them between calls. An empty
  // name means the proposed one is kept.
  std::string rename_to_;
  bool refuse_save_ = false;
};

// Takes the layer count through 256, 1000, 10, 20, 0 and 1. The table has 1000 records whatever
// the count is; the count only says how many are in use, and growing it resets the records that
// come into use.
TEST_F(MarkupMembersTest, MarkupLayersAreBoundedAndResetWhenTheyComeBack) {
  Automation host = Host();
  CControlState& state = control_->State;
  EXPECT_EQ(host.Long("MarkupLayers"), 256);

  // Too large a count is cut to the limit rather than refused: 1500 becomes 1000 and counts as a
  // change. Putting 1000 afterwards finds the same value and does not.
  ASSERT_EQ(host.Put("MarkupLayers", {Variant(int32_t{1500})}), S_OK);
  EXPECT_EQ(host.Long("MarkupLayers"), 1000);
  EXPECT_TRUE(control_->IsModified());
  control_->SetModifiedFlag(FALSE);
  ASSERT_EQ(host.Put("MarkupLayers", {Variant(int32_t{1000})}), S_OK);
  EXPECT_FALSE(control_->IsModified()) << "the same count again changes nothing";

  // A negative count is refused.
  ASSERT_EQ(host.Put("MarkupLayers", {Variant(int32_t{-5})}), S_OK);
  EXPECT_EQ(host.Long("MarkupLayers"), 1000);
  EXPECT_FALSE(control_->IsModified());

  ASSERT_EQ(host.Put("MarkupLayers", {Variant(int32_t{10})}), S_OK);
  ASSERT_EQ(host.Put("MarkupLayerName", {Variant(int32_t{5}), Variant("Walls")}), S_OK);
  // Plants stale values beyond the count of 10. Growing to 20 must reset records 10 to 19, so the
  // name and state of record 12 have to disappear.
  state.LayerInfo[12].Name = "left over";
  state.LayerInfo[12].State = 0;
  state.LayerInfo[15].CanToggle = 0;
  ASSERT_EQ(host.Put("MarkupLayers", {Variant(int32_t{20})}), S_OK);
  EXPECT_EQ(state.LayerInfo[5].Name, "Walls") << "records in use keep the host's names";
  for (int i = 10; i < 20; ++i) {
    // Default names count from one while indices count from zero: record 10 is "Markup Layer 11".
    EXPECT_EQ(host.Get("MarkupLayerName", {Variant(int32_t{i})}).Utf8(), "Markup Layer " + std::to_string(i + 1));
    EXPECT_EQ(host.Long("MarkupLayerState", {Variant(int32_t{i})}), 1) << i;
    EXPECT_EQ(state.LayerInfo[i].Color, CControlState::LayerTableColor(i)) << i;
  }
  EXPECT_EQ(state.LayerInfo[15].CanToggle, 0) << "the toggle right is not reset";

  // A record that comes back into use takes the table's colour: record 0 becomes black.
  ASSERT_EQ(host.Put("MarkupLayers", {Variant(int32_t{0})}), S_OK);
  ASSERT_EQ(host.Put("MarkupLayers", {Variant(int32_t{1})}), S_OK);
  EXPECT_EQ(state.LayerInfo[0].Color, 0u);

  struct Define {
    int layer;
    int result;
  } defines[] = {{999, 1}, {1000, 0}, {-1, 0}, {0, 1}};
  // Covers both ends of the table: 999 is the last record and 1000 the first one past it. The
  // member answers 1 for a record written and 0 for an index refused.
  for (const Define& d : defines) {
    control_->SetModifiedFlag(FALSE);
    EXPECT_EQ(host.CallLong("MarkupDefineLayer", {Variant(int32_t{d.layer}), Variant("Doors"), Variant(int32_t{0})}),
              d.result)
        << d.layer;
    // Unlike the property puts, defining a layer never marks the control modified here, not even
    // when it succeeds.
    EXPECT_FALSE(control_->IsModified()) << d.layer;
  }
  EXPECT_EQ(state.LayerInfo[999].Name, "Doors");
  EXPECT_EQ(state.LayerInfo[999].CanToggle, 0);
  EXPECT_EQ(host.Long("MarkupLayers"), 1) << "defining a layer does not change the count";

  // Layers outside 0 to 999 are refused and do not mark the control modified.
  control_->SetModifiedFlag(FALSE);
  // The refusal is silent: the put still returns S_OK, so a host can't tell from the result that
  // nothing was written. Reading such a layer gives an empty name.
  ASSERT_EQ(host.Put("MarkupLayerState", {Variant(int32_t{1000}), Variant(int32_t{0})}), S_OK);
  ASSERT_EQ(host.Put("MarkupLayerName", {Variant(int32_t{-1}), Variant("x")}), S_OK);
  EXPECT_FALSE(control_->IsModified());
  EXPECT_EQ(host.Get("MarkupLayerName", {Variant(int32_t{1000})}).Utf8(), "");
}

// Without XML configuration the host is asked first and may rename or refuse. With it, the markup
// goes to an address and the host is not asked. In both routes the saved event follows only a
// successful save.
TEST_F(MarkupMembersTest, MarkupSaveAsksTheHostAndReportsOnlyWhatWasSaved) {
  // One row holds the situation, the component's answer in save, and then what must follow: the
  // member's result, the events heard and the component calls made.
  struct Case {
    const char* what;
    bool document;
    int xml;
    const char* post_url;
    bool refuse;
    const char* rename;
    HRESULT save;
    int32_t result;
    std::vector<std::string> events;
    std::vector<std::string> calls;
  } cases[] = {
      {"no document", false, 0, "", false, "", S_OK, 0, {}, {}},
      {"own file", true, 0, "", false, "", S_OK, 0,
       {"RedlineFileSave plan.dwg []", "RedlineFileSaved []"}, {"SaveMarkup()"}},
      {"renamed", true, 0, "", false, "/m/plan-anna.xcm", S_OK, 0,
       {"RedlineFileSave plan.dwg []", "RedlineFileSaved [/m/plan-anna.xcm]"}, {"SaveMarkupAs(\"/m/plan-anna.xcm\")"}},
      {"refused", true, 0, "", true, "", S_OK, 0, {"RedlineFileSave plan.dwg []"}, {}},
      {"failed", true, 0, "", false, "", E_FAIL, E_FAIL, {"RedlineFileSave plan.dwg []"}, {"SaveMarkup()"}},
      {"posted", true, 1, "http://srv/post.asp", false, "", S_OK, 0, {"RedlineFileSaved [http://srv/m.xml]"},
       {"SaveMarkupToUrl(\"http://srv/post.asp\")"}},
      {"written to the file address", true, 1, "", false, "", S_OK, 0, {"RedlineFileSaved [http://srv/m.xml]"},
       {"SaveMarkupToUrl(\"http://srv/m.xml\")"}},
      {"post failed", true, 1, "http://srv/post.asp", false, "", E_FAIL, E_FAIL, {},
       {"SaveMarkupToUrl(\"http://srv/post.asp\")"}},
  };
  CControlState& state = control_->State;
  // Set for all rows, but used only when xml is 1. It is then the name reported as saved, even if
  // the data went to the post address, and it is the target itself when the post address is empty.
  state.MarkupFileUrl = "http://srv/m.xml";
  for (const Case& c : cases) {
    while (state.DocumentCount > 0) state.RemoveDocument(0);
    if (c.document) OpenDocument();
    state.XmlConfigActive = c.xml;
    state.MarkupPostUrl = c.post_url;
    refuse_save_ = c.refuse;
    rename_to_ = c.rename;
    // The three ways of saving get the same answer, so the calls column alone shows which one was
    // taken.
    for (const char* call : {"KvLocalEngine.SaveMarkup", "KvLocalEngine.SaveMarkupAs", "KvLocalEngine.SaveMarkupToUrl"})
      engine_.script().Set(call, Answer::Result(c.save));
    // Cleared after the document is in place, so the row compares only what MarkupSave itself
    // causes.
    engine_.script().ClearCalls();
    events_.clear();

    EXPECT_EQ(Host().CallLong("MarkupSave"), c.result) << c.what;
    EXPECT_EQ(events_, c.events) << c.what;
    EXPECT_EQ(ComponentCalls(), c.calls) << c.what;
  }
}

// A put on one element property reads the element's whole set of eight values, replaces one and
// writes all eight back. A value lost on the way would therefore change the element in an
// unrelated respect.
TEST_F(MarkupMembersTest, ElementPropertyPutsChangeOneValueOfTheElement) {
  Automation host = Host();
  OpenDocument();
  // The values stand in the order of the component's out parameters. The first is the type, the
  // second the style, the fifth the colour (0x00FF00, logged as 65280), the seventh the width and
  // the eighth the rotation.
  engine_.script().Set("KvLocalEngine.GetElementProperties", {2, 1, 3, 5, 0x00FF00, 4, 2.5, 10});
  for (int i = 0; i < 2; ++i)
    engine_.script().Queue("KvLocalEngine.GetElementProperties", Answer::Result(S_FALSE).When("77"));

  // The fallback differs by member: a missing element has type -1 but layer 0. Since 0 is also a
  // valid layer, only the type tells that the handle is unknown.
  EXPECT_EQ(host.Long("MarkupElementType", {Variant(int32_t{77})}), -1) << "no element has that handle";
  EXPECT_EQ(host.Long("MarkupElementLayer", {Variant(int32_t{77})}), 0);
  EXPECT_EQ(host.Long("MarkupElementStyle", {Variant(int32_t{9})}), 1);
  // Style and subtype both read the second scripted value, 1.
  EXPECT_EQ(host.Long("MarkupElementSubType", {Variant(int32_t{9})}), 1);
  EXPECT_EQ(host.Get("MarkupElementWidth", {Variant(int32_t{9})}).dblVal, 2.5);

  engine_.script().ClearCalls();
  // Each put starts from a new read, and the script keeps answering the original values. That is
  // why the rotation 45 written here is 10 again in the writes after it.
  ASSERT_EQ(host.Put("MarkupElementRotation", {Variant(int32_t{9}), Variant(int32_t{45})}), S_OK);
  ASSERT_EQ(host.Put("MarkupElementStyle", {Variant(int32_t{9}), Variant(int32_t{7})}), S_OK);
  // A system colour index becomes the colour it names.
  ASSERT_EQ(host.Put("MarkupElementColor", {Variant(int32_t{9}), Variant(static_cast<int32_t>(0x80000005))}), S_OK);
  // Looked up at run time because the window colour depends on the desktop's settings. In
  // 0x80000005 the high bit marks a system colour and the low byte, 5, is COLOR_WINDOW.
  const std::string window = std::to_string(GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{
                                  "GetElementProperties(9, out, out, out, out, out, out, out, out)",
                                  "SetElementProperties(9, 2, 1, 3, 5, 65280, 4, 2.5, 45)",
                                  "GetElementProperties(9, out, out, out, out, out, out, out, out)",
                                  "SetElementProperties(9, 2, 7, 3, 5, 65280, 4, 2.5, 10)",
                                  "GetElementProperties(9, out, out, out, out, out, out, out, out)",
                                  "SetElementProperties(9, 2, 1, 3, 5, " + window + ", 4, 2.5, 10)",
                              }));
  // Neither a plain RGB value nor a system colour index, so the put raises an exception instead of
  // passing the number on.
  EXPECT_EQ(host.Put("MarkupElementColor", {Variant(int32_t{9}), Variant(static_cast<int32_t>(0x7F000000))}),
            DISP_E_EXCEPTION)
      << "no colour at all";

  // Without a document nothing is asked, but the puts still count as changes.
  control_->State.RemoveDocument(0);
  engine_.script().ClearCalls();
  control_->SetModifiedFlag(FALSE);
  EXPECT_EQ(host.Long("MarkupElementType", {Variant(int32_t{9})}), -1);
  ASSERT_EQ(host.Put("MarkupElementLayer", {Variant(int32_t{9}), Variant(int32_t{3})}), S_OK);
  EXPECT_TRUE(control_->IsModified());
  EXPECT_TRUE(ComponentCalls().empty());
}

// The member reports 0 for success and never the new handle. A zero handle and a failing component
// call both become E_FAIL, so the component's own error code does not reach the host.
TEST_F(MarkupMembersTest, CreatingAnElementFromXmlTellsSuccessFromRefusal) {
  Automation host = Host();
  EXPECT_EQ(host.CallLong("MarkupCreateElementFromXML", {Variant("<Entity/>")}), 0) << "no document: nothing to do";
  OpenDocument();
  Answer made{77};
  // The answers are used up in this order by the three calls below: a handle, no handle, an error.
  engine_.script().Queue("KvLocalEngine.CreateElementFromXml", made);
  engine_.script().Queue("KvLocalEngine.CreateElementFromXml", Answer{0});  // refused: no handle
  engine_.script().Queue("KvLocalEngine.CreateElementFromXml", Answer::Result(E_INVALIDARG));
  EXPECT_EQ(host.CallLong("MarkupCreateElementFromXML", {Variant("<Entity Type='3'/>")}), 0);
  EXPECT_EQ(host.CallLong("MarkupCreateElementFromXML", {Variant("not xml")}), E_FAIL);
  EXPECT_EQ(host.CallLong("MarkupCreateElementFromXML", {Variant("<x/>")}), E_FAIL);
  // The log was last cleared in SetUp, so this being the first entry also shows that the call
  // without a document asked the component for nothing.
  EXPECT_EQ(ComponentCalls().front(), "CreateElementFromXml(-1, \"<Entity Type='3'/>\", out)");
}

TEST_F(MarkupMembersTest, UsersAreFoundByTheirExactName) {
  Automation host = Host();
  engine_.script().Set("KvLocalEngine.GetUserCount", {2});
  engine_.script().Set("KvLocalEngine.GetUserInfo", {"Anna", "01.02.2024 - 10:00", "/m/plan-anna.xcm"});
  // Makes user 1 Bob; the standing answer above would otherwise name Anna at both indices.
  for (int i = 0; i < 2; ++i) engine_.script().Queue("KvLocalEngine.GetUserInfo", Answer{"Bob"}.When("1"));

  EXPECT_EQ(host.Long("MarkupUsers"), 2);
  EXPECT_EQ(host.Get("MarkupUserFile", {Variant(int32_t{0})}).Utf8(), "/m/plan-anna.xcm");
  // The script would answer Anna for index 2 too, so the empty text shows that the index is
  // checked against the count of 2.
  EXPECT_EQ(host.Get("MarkupUserName", {Variant(int32_t{2})}).Utf8(), "") << "an index past the users";
  EXPECT_EQ(host.Get("MarkupUserName", {Variant(int32_t{-1})}).Utf8(), "");
  EXPECT_EQ(host.Long("MarkupUserState", {Variant(int32_t{5})}), 0);

  engine_.script().ClearCalls();
  EXPECT_EQ(host.CallLong("MarkupDeleteUser", {Variant("anna")}), 0) << "names differ in case";
  for (const std::string& call : ComponentCalls()) EXPECT_EQ(call.find("SetUserDeleted"), std::string::npos) << call;
  engine_.script().ClearCalls();
  EXPECT_EQ(host.CallLong("MarkupDeleteUser", {Variant("Anna")}), 1);
  // Deleting takes two steps in a fixed order: the user is marked by index, then marked users are
  // purged. The reads made while searching are filtered out, so their number may change without
  // breaking the test.
  std::vector<std::string> deleting;
  for (const std::string& call : ComponentCalls()) {
    if (call.rfind("SetUserDeleted", 0) == 0 || call.rfind("Purge", 0) == 0) deleting.push_back(call);
  }
  EXPECT_EQ(deleting, (std::vector<std::string>{"SetUserDeleted(0, 1)", "PurgeDeletedUsers()"}));
}

TEST_F(MarkupMembersTest, DefaultFontsRightsAndUnits) {
  Automation host = Host();
  CControlState& state = control_->State;
  EXPECT_EQ(host.Long("MarkupFontHeight", {Variant(int32_t{AllFonts})}), 0) << "AllFonts reads nothing";
  // Writing with AllFonts sets the text and the measure font together, although reading with it
  // gives 0 because there is no single value to return.
  ASSERT_EQ(host.Put("MarkupFontHeight", {Variant(int32_t{AllFonts}), Variant(int32_t{-22})}), S_OK);
  EXPECT_EQ(state.TextFont.lfHeight, -22);
  EXPECT_EQ(state.MeasureFont.lfHeight, -22);
  ASSERT_EQ(host.Put("MarkupFontItalic", {Variant(int32_t{MeasureFont}), Variant(int32_t{0x101})}), S_OK);
  EXPECT_EQ(state.MeasureFont.lfItalic, 1) << "the low byte";
  EXPECT_EQ(state.TextFont.lfItalic, 0);
  // A face name in LOGFONT has room for 32 characters including the terminator, so 40 characters
  // are cut to 31 rather than refused.
  ASSERT_EQ(host.Put("MarkupFontName", {Variant(int32_t{TextFont}), Variant(std::string(40, 'N'))}), S_OK);
  EXPECT_EQ(host.Get("MarkupFontName", {Variant(int32_t{TextFont})}).Utf8(), std::string(31, 'N'));
  control_->SetModifiedFlag(FALSE);
  ASSERT_EQ(host.Put("MarkupFontWeight", {Variant(int32_t{7}), Variant(int32_t{700})}), S_OK);
  EXPECT_TRUE(control_->IsModified()) << "an unknown font type writes nothing but counts";
  EXPECT_EQ(state.TextFont.lfWeight, 400);

  // The rights are stored as 0 or 1: any other value written, such as 5, reads back as 1.
  for (const char* right : {"AdministratorMode", "MarkupLayerChange", "MarkupColorChange", "MarkupUserDelete"}) {
    ASSERT_EQ(host.Put(right, {Variant(int32_t{5})}), S_OK);
    EXPECT_EQ(host.Long(right), 1) << right;
    ASSERT_EQ(host.Put(right, {Variant(int32_t{0})}), S_OK);
    EXPECT_EQ(host.Long(right), 0) << right;
  }

  // An unknown unit leaves the unit but is still handed to the facade.
  engine_.script().ClearCalls();
  control_->SetModifiedFlag(FALSE);
  ASSERT_EQ(host.Put("MarkupUnit", {Variant(int32_t{DocUnits})}), S_OK);
  ASSERT_EQ(host.Put("MarkupUnit", {Variant(int32_t{5})}), S_OK);
  // The second put, 5, names no unit, so DocUnits stays. The facade is still called with the unit
  // in force, hence the same SetPixelUnits(0) twice.
  EXPECT_EQ(host.Long("MarkupUnit"), DocUnits);
  EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"SetPixelUnits(0)", "SetPixelUnits(0)"}));
  EXPECT_TRUE(control_->IsModified());

  // Folders and extensions the markup engine cannot hold are refused whole.
  EXPECT_EQ(host.Put("MarkupFolderPath", {Variant(std::string(300, 'f'))}), DISP_E_EXCEPTION);
  // Too long a folder raises an exception and is not cut short as a font name is, since a
  // shortened path would name a different folder.
  EXPECT_NE(state.Folder, std::string(300, 'f'));
  engine_.script().ClearCalls();
  ASSERT_EQ(host.Put("MarkupFolderPath", {Variant("/srv/markups")}), S_OK);
  const std::vector<std::string> calls = ComponentCalls();
  // Searches the list because the folder is only one of the preferences handed over; its place
  // among them is not fixed here.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetMarkupFolder(\"/srv/markups\")"), calls.end())
      << "the preferences were handed over again";
}

// Markup files are found and replaced by their extension: the extension of a drawing would make
// every save write markup over it. With the filters the build registers, such an extension is
// refused by the property and replaced by the default when a profile holds it.
TEST_F(MarkupMembersTest, AnExtensionThatAFormatFilterOpensIsNeverTheMarkupExtension) {
  // Must be in place before the first put and last to the end, because both the property and the
  // reload of the preferences are judged by the filters registered under it.
  lumen::testing::ScopedRegistryRoot shipped(lumen::testing::ScopedRegistryRoot::kWithBuildMachineHives);
  Automation host = Host();
  CControlState& state = control_->State;
  // The comparison ignores case, so "VSD" is refused like "vsd". After each refusal the extension
  // in force stays as it was.
  for (const char* extension : {"vsd", "VSD", "stl", "ps"}) {
    EXPECT_EQ(host.Put("MarkupFileExtension", {Variant(extension)}), DISP_E_EXCEPTION) << extension;
    EXPECT_EQ(state.FileExt, "xcm") << extension;
  }
  ASSERT_EQ(host.Put("MarkupFileExtension", {Variant("rdl")}), S_OK);
  EXPECT_EQ(host.Get("MarkupFileExtension").Utf8(), "rdl");

  // Writing the field directly goes around the property's check and gets "vsd" into the profile.
  // The field is then set to "rdl", so the final "xcm" can only come from loading: the stored
  // "vsd" was rejected and replaced by the default.
  state.FileExt = "vsd";
  state.SerializePreferences(true);
  state.FileExt = "rdl";
  state.SerializePreferences(false);
  EXPECT_EQ(state.FileExt, "xcm");
}

TEST_F(MarkupMembersTest, TheSignatureKeepsUnsavedMarkupsWithTheirUser) {
  Automation host = Host();
  control_->State.UserName = "anna";
  OpenDocument();
  // A standing answer: the markups count as unsaved for all three puts, so each one brings up the
  // dialog.
  engine_.script().Set("KvLocalEngine.IsChanged", {1});

  // The user declines to save: the user stays, the markup document stays open.
  driver_.Expect(ModalKind::kDialog, [](const ModalRequest&) { return ModalAnswer{true, IDCANCEL}; });
  // Declining is no error for the host: the put returns S_OK although the user did not change.
  // Only reading the property back shows it, whereas the failed save below raises an exception.
  ASSERT_EQ(host.Put("Signature", {Variant("bob")}), S_OK);
  EXPECT_EQ(host.Get("Signature").Utf8(), "anna");

  // The save fails: the host hears of it and the user stays.
  engine_.script().Set("KvLocalEngine.SaveMarkup", Answer::Result(E_FAIL));
  driver_.Expect(ModalKind::kDialog, [](const ModalRequest&) { return ModalAnswer{true, IDOK}; });
  EXPECT_EQ(host.Put("Signature", {Variant("bob")}), DISP_E_EXCEPTION);
  EXPECT_EQ(host.Get("Signature").Utf8(), "anna");

  // Saved: the markup document is opened again under the new user.
  engine_.script().Set("KvLocalEngine.SaveMarkup", Answer{});
  std::string shown;
  // The dialog's text has to be read inside the handler, while its window still exists. It must
  // name the document by its tab name.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    char text[64] = {};
    ::GetDlgItemTextA(r.window, 201, text, sizeof(text));
    shown = text;
    return ModalAnswer{true, IDOK};
  });
  engine_.script().ClearCalls();
  ASSERT_EQ(host.Put("Signature", {Variant("bob")}), S_OK);
  EXPECT_EQ(host.Get("Signature").Utf8(), "bob");
  EXPECT_EQ(shown, "plan.dwg");
  // The order matters: the markups are saved and closed while anna is still the user, and the name
  // changes before the document is created again. Changing it earlier would put her markups under
  // bob.
  EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"IsChanged(out)", "SaveMarkup()",
                                                        "CloseMarkupDocument(\"/d/plan.dwg\")",
                                                        "SetUserName(\"bob\")",
                                                        "CreateMarkupDocument(\"/d/plan.dwg\")",
                                                        // the page's markup, by the document's own key
                                                        "LoadMarkup(\"\", \"\", 0)"}));
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// A picked element is passed on to the host. An added one must not be reported as picked: 42
// leaves no entry in the list.
TEST_F(MarkupMembersTest, TheFacadesElementCallbacksBecomeEvents) {
  EXPECT_EQ(control_->State.Facade->OnElementPicked(41), 0);
  control_->State.Facade->OnElementAdded(42);
  EXPECT_EQ(events_, std::vector<std::string>{"PickElement 41"});
  EXPECT_EQ(control_->State.VersionText, "1.0.0.0") << "the version block of the Lumen module";
}

// Uses no fixture, because hosting the control in a window is what creates the facade. Reads then
// give 0 or empty text, and undo, delete and save report 0 as having nothing to do.
TEST(MarkupMembersWithoutWindow, AnswerEmptyValuesBeforeTheFacadeExists) {
  ComPtr<CLumenCtrl> control = lumen::MakeComObject<CLumenCtrl>();
  ASSERT_EQ(control->State.Facade, nullptr);
  // Keeps a bare pointer, so the control's own reference above must outlive it.
  Automation host(static_cast<IDispatch*>(control.get()));
  EXPECT_EQ(host.Long("MarkupLayer"), 0);
  EXPECT_EQ(host.Long("MarkupWidth"), 0);
  EXPECT_EQ(host.Long("MarkupUsers"), 0);
  EXPECT_EQ(host.Long("MarkupElements", {Variant(int32_t{0})}), 0);
  EXPECT_EQ(host.Long("MarkupUserState", {Variant(int32_t{0})}), 0);
  EXPECT_EQ(host.Get("MarkupUserName", {Variant(int32_t{0})}).Utf8(), "");
  EXPECT_EQ(host.Long("MarkupCanUndo"), 0);
  EXPECT_EQ(host.Long("MarkupChanged"), 0);
  EXPECT_EQ(host.CallLong("MarkupUndo"), 0);
  EXPECT_EQ(host.CallLong("MarkupDeleteUser", {Variant("anna")}), 0);
  EXPECT_EQ(host.CallLong("MarkupSave"), 0);
  // Selecting is the exception among these methods: it reports failure, because the element asked
  // for can't be selected.
  EXPECT_EQ(host.CallLong("MarkupSelectElement", {Variant(int32_t{1})}), E_FAIL);
  // Puts keep what belongs to the state, for the facade to receive later.
  ASSERT_EQ(host.Put("MarkupLayer", {Variant(int32_t{6})}), S_OK);
  ASSERT_EQ(host.Put("MarkupColor", {Variant(int32_t{0x00FF00})}), S_OK);
  ASSERT_EQ(host.Put("MarkupUnit", {Variant(int32_t{DocUnits})}), S_OK);
  // The values land in the control's state without a facade. DocUnits is kept as display value 0,
  // the same number that SetPixelUnits receives when a facade is attached.
  EXPECT_EQ(control->State.MarkupLayer, 6);
  EXPECT_EQ(host.Long("MarkupColor"), 0x00FF00);
  EXPECT_EQ(control->State.MarkupUnitDisplay, 0);
}

}  // namespace
}  // namespace lumen::control
