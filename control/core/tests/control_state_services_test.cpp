// The services of the control state: line directions, decimal texts, the markup settings handed to the
// markup facade (checked in the log of the test engine's markup component), the switch of the markup
// user, text commands, the engine's formats, element type texts, the clipboard and the Open File
// dialog.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "com/activation.h"
#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/testing/test_engine_client.h"
#include "gdi/clipboard.h"
#include "interfaces/engine.h"
#include "interfaces/local_engine.h"
#include "kernel/global_memory.h"
#include "registry/profile.h"
#include "testing/test_support.h"
#include "ui/test_driver.h"
#include "ui/wnd.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

TEST(ControlStateServices, LineAngleTable) {
  struct Case {
    int x1, y1, x2, y2;
    int angle;
  } cases[] = {
      {10, 10, 5, 10, 0},      // straight to the left
      {10, 10, 10, 15, 90},    // below (larger y)
      {10, 10, 15, 10, 180},   // right
      {10, 10, 10, 5, 270},    // above
      {0, 0, 1, -1, 225},      // one right, one up
      {4, 4, 4, 4, 270},       // the same point
      {0, 0, 3, 1, 158},       // by hand: 90 + 1 * 90 / 4 = 112; 360 - 112 = 248; 248 - 90
      {0, 0, -1, 3, 68},       // by hand: 180 + 1 * 90 / 4 = 202; 360 - 202 = 158; 158 - 90
      {INT_MIN, INT_MAX, INT_MAX, INT_MIN, 225},  // differences beyond 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CControlState::GetLineAngle(c.x1, c.y1, c.x2, c.y2), c.angle)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(ControlStateServices, FormatNumberTable) {
  CControlState state;
  struct Case {
    char separator;
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {'.', 3.0, 8, "3.00000000"},
      {'.', 0.00123, 5, "0.00123"},
      {'.', 0.4, 0, "0"},
      {'.', -0.001, 2, "-0.00"},  // rounds to zero and keeps its sign
      {'.', 1234.5678, 2, "1234.57"},
      {',', 1234.5678, 2, "1234,57"},
      {',', 7.0, 0, "7"},
  };
  for (const Case& c : cases) {
    state.DecimalSeparator = c.separator;
    EXPECT_EQ(state.FormatNumber(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  }
}

TEST(ControlStateServices, ParseNumberTable) {
  CControlState state;
  state.DecimalSeparator = '.';
  struct Case {
    const char* text;
    int result;
    double value;
  } cases[] = {
      {"2,5", 1, 2.5},       {"3.25", 1, 3.25},     {"-0", 1, -0.0001}, {"0", 1, 0.0001},
      {"", 1, 0.0001},       {"-", 1, -0.0001},     {" 7", 1, 7.0},     {"-12.5", 1, -12.5},
      {"1e3", 1, 1000.0},    {"1.5x", 0, 1.0},      {"7 ", 0, 1.0},     {"abc", 0, 1.0},
      {"inf", 0, 1.0},       {"1e999", 0, 1.0},     {"0x10", 0, 1.0},   {"--5", 1, 5.0},
  };
  TestDriver driver;
  for (const Case& c : cases) {
    double value = -99.0;
    EXPECT_EQ(state.ParseNumber(c.text, &value, 0), c.result) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
  }
  EXPECT_TRUE(driver.Requests().empty()) << "no message unless asked for";
}

TEST(ControlStateServices, ParseNumberTellsTheUserOnlyWhenAsked) {
  CControlState state;
  TestDriver driver;
  ModalRequest shown;
  driver.Expect(ModalKind::kMessageBox, [&](const ModalRequest& r) {
    shown = r;
    return ModalAnswer{true, IDOK};
  });
  double value = 0;
  EXPECT_EQ(state.ParseNumber("1.5x", &value, 1), 0);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(shown.text, "Please enter a decimal number.");
  EXPECT_EQ(shown.window, nullptr);
  EXPECT_EQ(shown.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(shown.type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_EQ(state.ParseNumber("2,5", &value, 1), 1);
  EXPECT_TRUE(driver.Unexpected().empty());
  EXPECT_EQ(driver.Requests().size(), 1u);
}

TEST(ControlStateServices, AStoredZeroMarginComesBackAsZero) {
  {
    CControlState state;
    state.PrMargL = 0.0;
    state.PrMargT = 12.5;
  }  // saved when the state goes
  lumen::AppProfile profile("ZurerU");
  profile.SetRegistryKey("Kelvanto");
  EXPECT_EQ(profile.GetProfileString("Print", "PrMargL", ""), "0.00000000");
  CControlState next;
  EXPECT_EQ(next.PrMargL, 0.0);
  EXPECT_EQ(next.PrMargT, 12.5);

  double value = 5.0;
  EXPECT_FALSE(next.ParseStoredNumber("twelve", &value));
  EXPECT_FALSE(next.ParseStoredNumber("", &value));
  EXPECT_EQ(value, 5.0) << "a text that is no number leaves the value";
  EXPECT_TRUE(next.ParseStoredNumber("-0", &value));
  EXPECT_EQ(value, 0.0);
}

// The state's facade forwards to the markup component of the test engine, whose log shows what the
// facade was handed, in order.
class ControlStateFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lumen::CreateInstance(CLSID_KvLocalEngine, CLSCTX_INPROC_SERVER, &component_), S_OK);
    auto* facade = new CMarkupFacade(nullptr, nullptr);
    facade->AttachComponent(component_.get());
    state_.Facade = facade;  // the state deletes it
    engine_.script().ClearCalls();
  }
  void TearDown() override {
    delete state_.Facade;
    state_.Facade = nullptr;
  }
  std::vector<std::string> ComponentCalls() {
    std::vector<std::string> texts;
    for (const std::string& text : engine_.Calls()) {
      if (text.rfind("KvLocalEngine.", 0) == 0) texts.push_back(text.substr(std::strlen("KvLocalEngine.")));
    }
    return texts;
  }

  lumen::testing::TestEngine engine_;
  lumen::ComPtr<IKvLocalEngine> component_;
  CControlState state_;
};

void SetFace(LOGFONT* font, const char* face) {
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  std::strcpy(font->lfFaceName, face);
}

TEST_F(ControlStateFacadeTest, MarkupPreferencesArriveInOrderWithTheFontOfTheTool) {
  state_.UserName = "anna";
  state_.MarkupColor = 0x00FF00;
  state_.MarkupLayer = 3;
  state_.MarkupUnitDisplay = 0;
  state_.MarkupWidth = 2;
  state_.MarkupDrawParam = 4;
  state_.MarkupTextWidth = 9;
  state_.FileExt = "rdl";
  state_.FileType = 1;
  state_.FolderType = 2;
  state_.Folder = "/srv/markups";
  SetFace(&state_.TextFont, "Times New Roman");
  state_.TextFont.lfHeight = -20;
  state_.TextFont.lfItalic = 1;
  SetFace(&state_.MeasureFont, "Courier New");
  state_.MeasureFont.lfHeight = -12;
  state_.MeasureFont.lfWeight = 700;
  state_.MarkupOptionB = 0;
  state_.RevCloudStyle = 1;
  state_.HideMeasureText = 1;

  const std::vector<std::string> head = {
      "SetEditClipOff(1)",  "SetUserName(\"anna\")",  "SetColor(65280)",
      "SetLayer(3)",        "SetRotation(0)",         "SetPixelUnits(0)",
      "SetWidth(2)",        "SetLineStyle(4)",        "SetFreehandWidth(9)",
      "SetMarkupFileExtension(\"rdl\")", "SetFileType(1)", "SetFolderType(2)",
      "SetMarkupFolder(\"/srv/markups\")"};
  // The component has no revision-cloud setting: the facade keeps that one from it.
  const std::vector<std::string> tail = {"SetClaimOwnSet(0)", "SetHideMeasureText(1)"};
  auto expected = [&](std::vector<std::string> font) {
    std::vector<std::string> all = head;
    all.insert(all.end(), font.begin(), font.end());
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };

  state_.ApplyMarkupPreferences(0);
  EXPECT_EQ(ComponentCalls(), expected({"SetFontName(\"Courier New\")", "SetFontHeight(-12)", "SetFontWeight(700)",
                                        "SetFontItalic(0)", "SetFontUnderline(0)", "SetFontCharset(1)"}));
  const std::vector<std::string> text_font = {"SetFontName(\"Times New Roman\")", "SetFontHeight(-20)",
                                              "SetFontWeight(400)", "SetFontItalic(1)", "SetFontUnderline(0)",
                                              "SetFontCharset(1)"};
  // The text tool (5) writes in the text font; only the low 16 bits of the kind count.
  for (int kind : {5, 0x10005}) {
    engine_.script().ClearCalls();
    state_.ApplyMarkupPreferences(kind);
    EXPECT_EQ(ComponentCalls(), expected(text_font)) << kind;
  }
}

TEST_F(ControlStateFacadeTest, MarkupFontAndTextCommandsReachTheComponent) {
  LOGFONT font = state_.TextFont;
  SetFace(&font, "Arial Narrow");
  font.lfHeight = -9;
  font.lfPitchAndFamily = 0x31;
  state_.SetMarkupFont(font);
  EXPECT_EQ(ComponentCalls(),
            (std::vector<std::string>{"SetFontName(\"Arial Narrow\")", "SetFontHeight(-9)", "SetFontWeight(400)",
                                      "SetFontItalic(0)", "SetFontUnderline(0)", "SetFontCharset(1)",
                                      "SetFontPitch(49)"}));
  EXPECT_STREQ(state_.TextFont.lfFaceName, "Arial") << "the state's own fonts stay";

  engine_.script().ClearCalls();
  // The command's result value comes back even when the command itself fails.
  lumen::testing::engine::Answer failed{42};
  failed.hr = E_FAIL;
  engine_.script().Queue("KvLocalEngine.ExecuteCommand", failed);
  EXPECT_EQ(state_.SendMarkupCommand(7, -1, 1), 42);
  EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"ExecuteCommand(\"7;-1;1;\", out)"}));
}

TEST(ControlStateServices, WithoutAFacadeTheMarkupServicesDoNothing) {
  CControlState state;
  state.ApplyMarkupPreferences(0);
  state.SetMarkupFont(state.TextFont);
  EXPECT_EQ(state.SendMarkupCommand(3, 0, 0), 0);
  const std::string before = state.UserName;
  EXPECT_EQ(state.SetSignature("someone else"), CControlState::SignatureResult::kUnchanged);
  EXPECT_EQ(state.UserName, before) << "not stored while there is no facade";
}

// A facade that writes down the calls the user switch makes and answers as told.
class RecordingFacade : public CMarkupFacade {
 public:
  RecordingFacade() : CMarkupFacade(nullptr, nullptr) {}
  HRESULT IsChanged(int32_t* changed) override {
    *changed = changed_;
    return S_OK;
  }
  HRESULT SaveMarkup() override { return Log("SaveMarkup"); }
  HRESULT SaveMarkupToUrl(std::string_view target, int32_t use_post) override {
    return Log("SaveMarkupToUrl " + std::string(target) + " " + std::to_string(use_post));
  }
  HRESULT CloseMarkupDocument(std::string_view key) override {
    calls.push_back("Close " + std::string(key));
    return S_OK;
  }
  HRESULT CreateMarkupDocument(std::string_view key) override {
    calls.push_back("Create " + std::string(key));
    return S_OK;
  }
  HRESULT SetUserName(std::string_view name) override {
    calls.push_back("SetUserName " + std::string(name));
    return S_OK;
  }

  int32_t changed_ = 0;
  HRESULT save_result_ = S_OK;
  std::vector<std::string> calls;

 private:
  HRESULT Log(std::string call) {
    calls.push_back(std::move(call));
    return save_result_;
  }
};

char g_document;

TEST(ControlStateServices, SignatureSwitchTable) {
  using R = CControlState::SignatureResult;
  struct Case {
    const char* what;
    bool document;
    int changed;
    bool answer_yes;
    HRESULT save;
    int xml;                // XmlConfigActive
    const char* post_url;
    R result;
    std::vector<std::string> calls;
    bool asked;
  } cases[] = {
      {"no document", false, 1, true, S_OK, 0, "", R::kSwitched, {"SetUserName bob"}, false},
      {"nothing changed", true, 0, true, S_OK, 0, "", R::kSwitched,
       {"Close /d/plan.dwg", "SetUserName bob", "Create /d/plan.dwg", "load"}, false},
      {"saved first", true, 1, true, S_OK, 0, "", R::kSwitched,
       {"SaveMarkup", "Close /d/plan.dwg", "SetUserName bob", "Create /d/plan.dwg", "load"}, true},
      {"posted first", true, 1, true, S_OK, 1, "http://srv/post", R::kSwitched,
       {"SaveMarkupToUrl http://srv/post 1", "Close /d/plan.dwg", "SetUserName bob", "Create /d/plan.dwg", "load"},
       true},
      {"written to the file address", true, 1, true, S_OK, 1, "", R::kSwitched,
       {"SaveMarkupToUrl http://srv/m.xml 0", "Close /d/plan.dwg", "SetUserName bob", "Create /d/plan.dwg", "load"},
       true},
      // The markups that were not saved stay with the user who made them.
      {"declined", true, 1, false, S_OK, 0, "", R::kKeptUnsaved, {}, true},
      {"save failed", true, 1, true, E_FAIL, 0, "", R::kSaveFailed, {"SaveMarkup"}, true},
  };
  for (const Case& c : cases) {
    SetDocumentFactory({[](CControlState*) { return reinterpret_cast<CDocumentFile*>(&g_document); },
                        [](CDocumentFile*) {}});
    CControlState state;
    state.UserName = "anna";
    auto* facade = new RecordingFacade;
    facade->changed_ = c.changed;
    facade->save_result_ = c.save;
    state.Facade = facade;
    if (c.document) {
      ASSERT_NE(state.AddDocument(), nullptr);
    }
    state.XmlConfigActive = c.xml;
    state.MarkupPostUrl = c.post_url;
    state.MarkupFileUrl = "http://srv/m.xml";
    std::string asked_for;
    state.Services.ask_save_markups = [&](CControlState* s, const std::string& name) {
      EXPECT_EQ(s, &state);
      asked_for = name;
      return c.answer_yes;
    };
    state.Services.document_name = [](CDocumentFile*) { return std::string("plan.dwg"); };
    state.Services.document_path = [](CDocumentFile*) { return std::string("/d/plan.dwg"); };
    state.Services.load_page_markups = [&](CDocumentFile* d) {
      EXPECT_EQ(d, reinterpret_cast<CDocumentFile*>(&g_document));
      facade->calls.push_back("load");
    };

    EXPECT_EQ(state.SetSignature("bob"), c.result) << c.what;
    EXPECT_EQ(facade->calls, c.calls) << c.what;
    EXPECT_EQ(asked_for, c.asked ? "plan.dwg" : "") << c.what;
    EXPECT_EQ(state.UserName, c.result == R::kSwitched ? "bob" : "anna") << c.what;

    // The current name again: nothing is asked or called.
    facade->calls.clear();
    asked_for.clear();
    EXPECT_EQ(state.SetSignature(state.UserName), R::kUnchanged) << c.what;
    EXPECT_TRUE(facade->calls.empty()) << c.what;
    EXPECT_TRUE(asked_for.empty()) << c.what;
    SetDocumentFactory({});
  }
}

TEST(ControlStateServices, ASignatureIsCutToTheUserNameField) {
  CControlState state;
  auto* facade = new RecordingFacade;
  state.Facade = facade;
  const std::string long_name(150, 'z');
  EXPECT_EQ(state.SetSignature(long_name), CControlState::SignatureResult::kSwitched);
  EXPECT_EQ(state.UserName, std::string(99, 'z'));
  // The same long name again is the current name.
  EXPECT_EQ(state.SetSignature(long_name), CControlState::SignatureResult::kUnchanged);
}

TEST(ControlStateServices, MarkupTypeTextsTable) {
  CControlState state;
  state.Translation.LoadText(
      "74-0 \"Markup\"\n74-40 \"Freehand\"\n74-41 \"Polyline\"\n74-44 \"Text\"\n74-45 \"Note\"\n"
      "74-52 \"Area\"\n74-72 \"Stamp\"\n74-80 \"Vertical\"\n");
  struct Case {
    unsigned type, subtype;
    int image;  // -1: left as it was
    const char* text;
  } cases[] = {
      {1, 99, 2, "Freehand"}, {2, 1, 2, "Polyline"}, {2, 3, 9, "Area"},   {4, 3, 10, "Vertical"},
      {5, 2, 6, "Note"},      {5, 7, 5, "Text"},     {7, 3, 18, "Stamp"}, {8, 0, -1, "Markup"},
      {2, 4, -1, "Markup"},   {7, 9, -1, "Markup"},
  };
  for (const Case& c : cases) {
    int image = -1;
    std::string text = "before";
    state.GetMarkupTypeText(c.type, c.subtype, &image, &text);
    EXPECT_EQ(image, c.image) << c.type << "/" << c.subtype;
    EXPECT_EQ(text, c.text) << c.type << "/" << c.subtype;
  }
}

TEST(ControlStateServices, ExportFormatsAreReadOnceAndBounded) {
  lumen::testing::TestEngine engine;
  CControlState state;
  ASSERT_EQ(lumen::CreateInstanceByProgID("KvDocCom.KvEngine", CLSCTX_INPROC_SERVER, &state.Engine), S_OK);
  using lumen::testing::engine::Answer;
  engine.script().Set("KvEngine.GetSaveFormatCount", {2});
  engine.script().Queue("KvEngine.GetSaveFormat", {"PNG", "", "Portable Network Graphics", ".png", "", 7, 1, 0});
  engine.script().Queue("KvEngine.GetSaveFormat", Answer::Result(E_FAIL));
  engine.script().Set("KvEngine.GetExportFormatCount", {100});
  engine.script().Set("KvEngine.GetExportFormat", {"DXF", "", "AutoCAD DXF", "dxf", "", 1});

  state.LoadExportFormats();
  ASSERT_EQ(state.FormatCount, 50);
  ASSERT_EQ(state.Formats.size(), 50u);
  const CExportFormat& png = state.Formats[0];
  EXPECT_EQ(png.Name, "Portable Network Graphics - Raster");
  EXPECT_EQ(png.Identifier, "PNG");
  EXPECT_EQ(png.Extension, "png");
  EXPECT_EQ(png.Kind, 2);
  EXPECT_EQ(png.Value, 7);
  EXPECT_EQ(png.FlagA, 1);
  EXPECT_EQ(png.FlagB, 0);
  const CExportFormat& dxf = state.Formats[1];
  EXPECT_EQ(dxf.Name, "AutoCAD DXF");
  EXPECT_EQ(dxf.Extension, "dxf");
  EXPECT_EQ(dxf.Kind, 1);
  EXPECT_EQ(dxf.FlagA, 1);
  EXPECT_EQ(dxf.Value, 0);

  const size_t asked = engine.Calls().size();
  state.LoadExportFormats();
  EXPECT_EQ(engine.Calls().size(), asked) << "the engine is asked once per control";

  engine.script().ClearCalls();
  state.ShowFilterSettingsDialog(reinterpret_cast<HWND>(intptr_t{12}), nullptr, 200, 210);
  state.ShowFilterSettingsDialog(nullptr, "DWG", 1, 2);
  EXPECT_EQ(engine.Calls(),
            (std::vector<std::string>{"KvEngine.ShowFilterSetup(12, 200, 210, \"Lumen Filter\", null)",
                                      "KvEngine.ShowFilterSetup(0, 1, 2, \"Lumen Filter\", \"DWG\")"}));
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<not open>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (auto* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TEST(ControlStateServices, ClipboardTakesTheTextUnlessAnotherWindowHoldsIt) {
  TestDriver driver;
  CControlState state;
  state.CopyTextToClipboard("Length: 12.50 mm");
  EXPECT_EQ(ClipboardText(), "Length: 12.50 mm");

  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
  ASSERT_TRUE(OpenClipboard(other.m_hWnd));
  state.CopyTextToClipboard("Area: 3 m2");
  CloseClipboard();
  EXPECT_EQ(ClipboardText(), "Length: 12.50 mm") << "the clipboard was not ours to change";
  other.DestroyWindow();
}

TEST(ControlStateServices, BrowseForFileShowsTheOpenDialogAndKeepsThePathOnCancel) {
  TestDriver driver;
  lumen::testing::TempDir dir;
  const std::string chosen = dir / "stamp.emf";
  lumen::testing::WriteText(chosen, "x");
  CControlState state;
  state.Translation.LoadText("74-2 \"Choose a File\"\n");

  ModalRequest shown;
  driver.Expect(ModalKind::kFileOpen, [&](const ModalRequest& r) {
    shown = r;
    ModalAnswer answer{true, 1};
    answer.files = {chosen};
    return answer;
  });
  std::string path = "/old/logo.bmp";
  EXPECT_EQ(state.BrowseForFile(&path), 1);
  EXPECT_EQ(path, chosen);
  EXPECT_EQ(shown.caption, "Choose a File");
  EXPECT_EQ(shown.fileName, "/old/logo.bmp");
  EXPECT_TRUE(shown.filters.empty());
  EXPECT_EQ(shown.type, 0x281804u);

  driver.Expect(ModalKind::kFileOpen, [](const ModalRequest&) { return ModalAnswer{true, 0}; });
  EXPECT_EQ(state.BrowseForFile(&path), 0);
  EXPECT_EQ(path, chosen);
  EXPECT_TRUE(driver.Unexpected().empty());
}

}  // namespace
}  // namespace lumen::control
