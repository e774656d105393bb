// The markup element dialogs as a user meets them under the offscreen platform: the element-kind
// table both ways, the two properties dialogs, the edit dialog and the consolidation dialogs over a
// markup document of the real facade, their controls found by id, typed into and clicked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/core/control_state.h"
#include "control/core/markup_text_dlg.h"
#include "control/frame/layer_consolidation_dlg.h"
#include "control/frame/markup_edit_dlg.h"
#include "control/frame/markup_element_kinds.h"
#include "control/frame/markup_properties_dlg.h"
#include "control/frame/markup_text_properties_dlg.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_manager.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::testing::ItemText;
using lumen::ui::testing::WindowText;

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;
namespace kinds = markup_kinds;

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
int ComboCount(HWND dialog, int id) { return static_cast<int>(::SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0)); }
int ComboSelection(HWND dialog, int id) {
  return static_cast<int>(::SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

// --- The element-kind table ---

TEST(MarkupElementKinds, StyleIndexAndAlternativeBothWays) {
  struct Case {
    int16_t type, subtype, alternative;
    int index;              // shown for the alternative
    int chosen;             // the entry the user picks
    int16_t back;           // the alternative it stands for
  } cases[] = {
      {2, 3, 1, 0, 0, 1},  {2, 3, 2, 1, 1, 2},  {2, 3, 3, 2, 2, 3},
      {2, 3, 0, 3, 3, 4},  {2, 3, 7, 3, 3, 4},  // any other alternative shows the last entry
      {3, 0, 1, 0, 0, 1},  {3, 2, 4, 3, 3, 4},  {3, 3, 3, 2, 1, 2},
      {3, 1, 0, -1, -1, 0},                      // no entry for 0, and nothing chosen keeps it
      {3, 1, 5, -1, -1, 5},                      // beyond the list: kept, not turned into 0
      {4, 0, 2, 2, 3, 3},  {4, 2, 0, 0, 1, 1},  {4, 3, 9, -1, -1, 9},
      {2, 0, 4, 4, 2, 2},  {2, 1, 6, -1, -1, 6},
      {1, 0, 3, -1, -1, 0},                      // freehand: always 0
      {7, 0, 2, -1, -1, 2},  {5, 1, 3, -1, -1, 3},  // no style list: unchanged
  };
  for (const Case& c : cases) {
    const kinds::ElementKind kind = kinds::KindOf(c.type, c.subtype);
    EXPECT_EQ(kinds::StyleIndexOf(kind, c.alternative), c.index) << c.type << "," << c.subtype << " " << c.alternative;
    EXPECT_EQ(kinds::AlternativeOf(kind, c.chosen, c.alternative), c.back)
        << c.type << "," << c.subtype << " entry " << c.chosen;
  }
  // The text dialog's kinds: dimensions of every subtype take the list of subtypes 1 to 3.
  const kinds::ElementKind dimension = kinds::TextKindOf(4, 1);
  EXPECT_EQ(dimension.styles, (std::vector<int>{30, 31, 32, 33}));
  EXPECT_EQ(dimension.caption, 25);
  EXPECT_EQ(kinds::TextKindOf(2, 3).styles, (std::vector<int>{41, 16, 17, 18}));
}

TEST(MarkupElementKinds, TheFieldsEachKindOffers) {
  const kinds::ElementKind freehand = kinds::KindOf(1, 0), line = kinds::KindOf(2, 0), shape = kinds::KindOf(3, 1),
                           symbol = kinds::KindOf(7, 0);
  EXPECT_EQ(freehand.caption, 9);
  EXPECT_FALSE(freehand.rotation || freehand.hyperlink || freehand.hatch);
  EXPECT_TRUE(freehand.styles.empty());
  EXPECT_TRUE(line.hatch && !line.rotation && !line.hyperlink);
  EXPECT_TRUE(kinds::KindOf(2, 1).hyperlink);
  EXPECT_EQ(shape.caption, 21);
  EXPECT_TRUE(shape.hatch && shape.rotation && shape.hyperlink);
  EXPECT_FALSE(symbol.style_enabled || symbol.width_enabled);
  EXPECT_TRUE(symbol.rotation && symbol.hyperlink);
  EXPECT_EQ(kinds::KindOf(6, 0).caption, -1);
}

TEST(MarkupElementKinds, EditDialogVariants) {
  const int16_t variants[] = {0, 1, 4, 3, 6};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(kinds::EditStyleIndexOf(variants[i]), i);
    EXPECT_EQ(kinds::EditVariantOf(i, 9), variants[i]);
  }
  for (int16_t other : {2, 5, 7}) EXPECT_EQ(kinds::EditStyleIndexOf(other), -1) << other;
  EXPECT_EQ(kinds::EditVariantOf(-1, 5), 5) << "no entry chosen keeps the variant";
}

// --- The dialogs over a markup document ---

// Passes every text command on, and writes it down.
class RecordingFacade : public CMarkupFacade {
 public:
  RecordingFacade() : CMarkupFacade(nullptr, nullptr) {}
  HRESULT ExecuteCommand(std::string_view command, int32_t* result) override {
    commands.emplace_back(command);
    return CMarkupFacade::ExecuteCommand(command, result);
  }
  // A markup component may answer a display state outside 0-2.
  HRESULT GetMeasureTextDisplay(int32_t handle, int32_t* state) override {
    if (odd_display) {
      *state = 7;
      return S_OK;
    }
    return CMarkupFacade::GetMeasureTextDisplay(handle, state);
  }
  HRESULT SetMeasureTextDisplay(int32_t handle, int32_t state) override {
    displays_set.push_back(state);
    return CMarkupFacade::SetMeasureTextDisplay(handle, state);
  }
  std::vector<std::string> commands;
  bool odd_display = false;
  std::vector<int32_t> displays_set;
};

class ElementDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facade_ = new RecordingFacade;
    state_.Facade = facade_;  // the state deletes it
    ASSERT_EQ(facade_->CreateMarkupDocument("plan.dwg"), S_OK);
    document_ = facade_->Context.ActiveManager();
    state_.UserName = "Anna";
    state_.MarkupLayerCount = 4;
    for (int i = 0; i < 4; ++i) state_.LayerInfo[static_cast<size_t>(i)].Name = "L" + std::to_string(i);
    anna_ = document_->AddUser("anna");
    document_->ActiveUser = 0;
  }

  CMarkupEntity* Add(CMarkupUserSet* set, int16_t type, int16_t subtype, int16_t alternative, int16_t layer = 0) {
    CMarkupEntity* e = set->AddElement(new CMarkupEntity(set, &facade_->Context));
    e->Type = type, e->SubType = subtype, e->Alternative = alternative, e->Layer = layer;
    e->Handle = next_handle_++;
    e->Width = 3;
    return e;
  }
  CMarkupEntity* Selected(int16_t type, int16_t subtype, int16_t alternative) {
    CMarkupEntity* e = Add(anna_, type, subtype, alternative, 1);
    EXPECT_EQ(facade_->SelectElement(e->Handle), S_OK);
    return e;
  }

  TestDriver driver_;
  CControlState state_;
  RecordingFacade* facade_ = nullptr;
  CMarkupManager* document_ = nullptr;
  CMarkupUserSet* anna_ = nullptr;
  int32_t next_handle_ = 0x10000001;
};

TEST_F(ElementDialogTest, PropertiesOfAFreehandStroke) {
  CMarkupEntity* stroke = Selected(1, 0, 3);
  stroke->Hyperlink = "kept.pdf";
  state_.Translation.LoadText("78-8 \"Edit\"\n78-9 \"Freehand\"\n78-19 \"Properties\"\n78-3 \"Ebene:\"\n");
  CMarkupPropertiesDlg dialog(&state_);
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    EXPECT_EQ(WindowText(r.window), "Edit Freehand Properties");
    EXPECT_EQ(ItemText(r.window, CMarkupPropertiesDlg::IDC_LAYER_LABEL), "Ebene:");
    EXPECT_EQ(ItemText(r.window, CMarkupPropertiesDlg::IDC_STYLE_LABEL), "&Style:");
    EXPECT_EQ(ComboCount(r.window, CMarkupPropertiesDlg::IDC_STYLE), 0);
    EXPECT_EQ(ComboCount(r.window, CMarkupPropertiesDlg::IDC_LAYER), 4);
    EXPECT_EQ(ComboSelection(r.window, CMarkupPropertiesDlg::IDC_LAYER), 1);
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_ROTATION));
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_HYPERLINK));
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_BROWSE));
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_HATCH));
    EXPECT_EQ(ItemText(r.window, CMarkupPropertiesDlg::IDC_WIDTH), "3");
    driver_.TypeText(r.window, CMarkupPropertiesDlg::IDC_WIDTH, "7");
    driver_.SelectComboItem(r.window, CMarkupPropertiesDlg::IDC_LAYER, 2);
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(stroke->Alternative, 0);
  EXPECT_EQ(stroke->Layer, 2);
  EXPECT_EQ(stroke->Width, 7.0);
  EXPECT_EQ(stroke->Hyperlink, "kept.pdf");
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST_F(ElementDialogTest, AHatchedStyleEnablesTheHatchListAtOnce) {
  CMarkupEntity* box = Selected(3, 0, 1);
  box->HatchStyle = 2;
  CMarkupPropertiesDlg dialog(&state_);
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    const HWND d = r.window;
    EXPECT_EQ(ComboCount(d, CMarkupPropertiesDlg::IDC_STYLE), 4);
    EXPECT_EQ(ComboSelection(d, CMarkupPropertiesDlg::IDC_STYLE), 0);
    EXPECT_EQ(ComboCount(d, CMarkupPropertiesDlg::IDC_HATCH), 6);
    EXPECT_EQ(ComboSelection(d, CMarkupPropertiesDlg::IDC_HATCH), 2) << "read with text command 21";
    EXPECT_FALSE(Enabled(d, CMarkupPropertiesDlg::IDC_HATCH));
    EXPECT_TRUE(Enabled(d, CMarkupPropertiesDlg::IDC_ROTATION));
    driver_.SelectComboItem(d, CMarkupPropertiesDlg::IDC_STYLE, 3);
    EXPECT_TRUE(Enabled(d, CMarkupPropertiesDlg::IDC_HATCH));
    EXPECT_TRUE(Enabled(d, CMarkupPropertiesDlg::IDC_HATCH_LABEL));
    driver_.SelectComboItem(d, CMarkupPropertiesDlg::IDC_STYLE, 1);
    EXPECT_FALSE(Enabled(d, CMarkupPropertiesDlg::IDC_HATCH));
    driver_.SelectComboItem(d, CMarkupPropertiesDlg::IDC_STYLE, 3);
    driver_.SelectComboItem(d, CMarkupPropertiesDlg::IDC_HATCH, 4);
    driver_.TypeText(d, CMarkupPropertiesDlg::IDC_ROTATION, "90");
    driver_.TypeText(d, CMarkupPropertiesDlg::IDC_NAME, "Door");
    driver_.ClickButton(d, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(box->Alternative, 4);
  EXPECT_EQ(box->HatchStyle, 4);
  EXPECT_EQ(box->EntityName, "Door");
  const std::string set_hatch = "20;" + std::to_string(box->Handle) + ";4";
  EXPECT_EQ(facade_->commands.back(), set_hatch);
}

TEST_F(ElementDialogTest, AnAreaWithoutAFillStyleBecomesHatched) {
  CMarkupEntity* area = Selected(2, 3, 0);
  area->HatchStyle = 5;
  CMarkupPropertiesDlg dialog(&state_);
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    EXPECT_EQ(ComboSelection(r.window, CMarkupPropertiesDlg::IDC_STYLE), 3);
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(area->Alternative, 4);
  EXPECT_EQ(facade_->commands.back(), "20;" + std::to_string(area->Handle) + ";5");
}

TEST_F(ElementDialogTest, SymbolsKeepStyleAndWidthAndBadNumbersKeepTheDialogOpen) {
  CMarkupEntity* symbol = Selected(7, 0, 2);
  CMarkupPropertiesDlg dialog(&state_);
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_STYLE));
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_WIDTH));
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_WIDTH_LABEL));
    // The field takes digits only; emptied, it is no number and the dialog asks for one.
    driver_.TypeText(r.window, CMarkupPropertiesDlg::IDC_ROTATION, "ninety");
    EXPECT_EQ(ItemText(r.window, CMarkupPropertiesDlg::IDC_ROTATION), "0");
    driver_.TypeText(r.window, CMarkupPropertiesDlg::IDC_ROTATION, "");
    driver_.ClickButton(r.window, IDOK);
    EXPECT_TRUE(::IsWindowVisible(r.window)) << "an integer is asked for";
    driver_.TypeText(r.window, CMarkupPropertiesDlg::IDC_ROTATION, "45");
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  driver_.AnswerMessageBox(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(symbol->Alternative, 2);
  EXPECT_EQ(symbol->Width, 3.0);
  EXPECT_EQ(symbol->Rotation, 45);
}

TEST_F(ElementDialogTest, EmptiedFieldsClearAndUntouchedOnesKeep) {
  struct Case {
    const char* link_typed;  // null: left alone
    const char* name_typed;
    const char* link_after;
    const char* name_after;
  } cases[] = {
      {nullptr, nullptr, "a.pdf", "Door"},
      {"", "", "", ""},
      {"b.pdf", nullptr, "b.pdf", "Door"},
  };
  for (const Case& c : cases) {
    CMarkupEntity* shape = Selected(3, 1, 1);
    shape->Hyperlink = "a.pdf", shape->EntityName = "Door";
    facade_->Context.LinkText = "a.pdf";
    CMarkupPropertiesDlg dialog(&state_);
    driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      EXPECT_EQ(ItemText(r.window, CMarkupPropertiesDlg::IDC_NAME), "Door");
      if (c.link_typed) driver_.TypeText(r.window, CMarkupPropertiesDlg::IDC_HYPERLINK, c.link_typed);
      if (c.name_typed) driver_.TypeText(r.window, CMarkupPropertiesDlg::IDC_NAME, c.name_typed);
      driver_.ClickButton(r.window, IDOK);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shape->Hyperlink, c.link_after);
    EXPECT_EQ(shape->EntityName, c.name_after);
  }
}

TEST_F(ElementDialogTest, WithoutTheChangeLayerRightTheLayerStays) {
  state_.MarkupLayerChange = 0;
  CMarkupEntity* line = Selected(2, 1, 0);
  CMarkupPropertiesDlg dialog(&state_);
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    EXPECT_FALSE(Enabled(r.window, CMarkupPropertiesDlg::IDC_LAYER));
    EXPECT_FALSE(driver_.SelectComboItem(r.window, CMarkupPropertiesDlg::IDC_LAYER, 3));
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(line->Layer, 1);
}

TEST_F(ElementDialogTest, TextPropertiesOfAnAreaMeasure) {
  CMarkupEntity* area = Selected(2, 3, 2);
  area->Flags |= 0x400;  // measurement text always on
  std::strcpy(area->Font.lfFaceName, "Arial");
  state_.Translation.LoadText("78-8 \"Edit\"\n78-13 \"Area\"\n78-19 \"Properties\"\n78-47 \"Immer an\"\n");
  CMarkupTextPropertiesDlg dialog(&state_);
  LOGFONTA chosen{};
  std::strcpy(chosen.lfFaceName, "DejaVu Serif");
  chosen.lfHeight = -20;
  chosen.lfWeight = 700;
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    const HWND d = r.window;
    EXPECT_EQ(WindowText(d), "Edit Area Properties");
    EXPECT_EQ(ItemText(d, CMarkupTextPropertiesDlg::IDC_MEASURE_ON), "Immer an");
    EXPECT_EQ(::IsDlgButtonChecked(d, CMarkupTextPropertiesDlg::IDC_MEASURE_ON), 1u);
    EXPECT_EQ(ItemText(d, CMarkupTextPropertiesDlg::IDC_FONT_NAME), "Arial");
    EXPECT_EQ(ComboSelection(d, CMarkupTextPropertiesDlg::IDC_STYLE), 1);
    driver_.ClickButton(d, CMarkupTextPropertiesDlg::IDC_FONT);
    EXPECT_EQ(ItemText(d, CMarkupTextPropertiesDlg::IDC_FONT_NAME), "DejaVu Serif");
    driver_.SelectComboItem(d, CMarkupTextPropertiesDlg::IDC_STYLE, 3);
    driver_.SelectComboItem(d, CMarkupTextPropertiesDlg::IDC_HATCH, 1);
    driver_.ClickButton(d, CMarkupTextPropertiesDlg::IDC_MEASURE_OFF);
    driver_.ClickButton(d, IDOK);
    return ModalAnswer{};
  });
  driver_.Expect(ModalKind::kFont, [&](const ModalRequest& r) {
    EXPECT_STREQ(r.font.lfFaceName, "Arial");
    EXPECT_EQ(r.color, state_.MarkupColor);
    ModalAnswer answer{true, 1};
    answer.font = chosen;
    return answer;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(area->Alternative, 4);
  EXPECT_EQ(area->HatchStyle, 1);
  int32_t display = -1;
  facade_->GetMeasureTextDisplay(area->Handle, &display);
  EXPECT_EQ(display, 0);
  EXPECT_STREQ(area->Font.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(area->Font.lfWeight, 700);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST_F(ElementDialogTest, AnUnknownMeasureTextStateIsLeftAsItIs) {
  Selected(4, 1, 0);
  facade_->odd_display = true;
  CMarkupTextPropertiesDlg dialog(&state_);
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    for (int id : {CMarkupTextPropertiesDlg::IDC_MEASURE_DEFAULT, CMarkupTextPropertiesDlg::IDC_MEASURE_ON,
                   CMarkupTextPropertiesDlg::IDC_MEASURE_OFF})
      EXPECT_EQ(::IsDlgButtonChecked(r.window, id), 0u) << id;
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(facade_->displays_set.empty()) << "nothing chosen sets nothing";
}

TEST_F(ElementDialogTest, TextPropertiesWithoutAFontChoiceLeaveTheFont) {
  CMarkupEntity* dimension = Selected(4, 2, 1);
  std::strcpy(dimension->Font.lfFaceName, "Liberation Sans");
  dimension->Font.lfHeight = -12;
  std::strcpy(state_.MeasureFont.lfFaceName, "Something Else");
  CMarkupTextPropertiesDlg dialog(&state_);
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    EXPECT_EQ(ComboCount(r.window, CMarkupTextPropertiesDlg::IDC_STYLE), 4);
    EXPECT_EQ(ComboSelection(r.window, CMarkupTextPropertiesDlg::IDC_STYLE), 1);
    EXPECT_FALSE(Enabled(r.window, CMarkupTextPropertiesDlg::IDC_HATCH));
    driver_.SelectComboItem(r.window, CMarkupTextPropertiesDlg::IDC_STYLE, 2);
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dimension->Alternative, 2);
  EXPECT_STREQ(dimension->Font.lfFaceName, "Liberation Sans");
  EXPECT_EQ(dimension->Font.lfHeight, -12);
}

TEST_F(ElementDialogTest, EditATextMarkup) {
  CMarkupEntity* text = Selected(5, 0, 4);
  text->Text = "Draft";
  text->Color = RGB(255, 0, 0);
  text->Hyperlink = "keep.pdf";
  std::strcpy(text->Font.lfFaceName, "Arial");
  state_.Translation.LoadText(
      "78-8 \"Edit\"\n78-34 \"Text\"\n78-19 \"Properties\"\n78-37 \"Filled\"\n78-39 \"Framed\"\n");
  CMarkupEditDlg dialog;
  dialog.State = &state_;
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    const HWND d = r.window;
    EXPECT_EQ(WindowText(d), "Edit Text Properties");
    EXPECT_EQ(ItemText(d, CMarkupEditDlg::IDC_TEXT), "Draft");
    EXPECT_EQ(ItemText(d, CMarkupEditDlg::IDC_FONT_NAME), "Arial");
    EXPECT_EQ(ComboCount(d, CMarkupEditDlg::IDC_STYLE), 5);
    EXPECT_EQ(ComboSelection(d, CMarkupEditDlg::IDC_STYLE), 2) << "variant 4 is the third entry";
    driver_.TypeText(d, CMarkupEditDlg::IDC_TEXT, "Approved");
    driver_.SelectComboItem(d, CMarkupEditDlg::IDC_STYLE, 4);
    driver_.ClickButton(d, CMarkupEditDlg::IDC_COLOUR);
    driver_.ClickButton(d, CMarkupEditDlg::IDC_FONT);
    EXPECT_EQ(ItemText(d, CMarkupEditDlg::IDC_FONT_NAME), "Arial") << "a cancelled font dialog keeps the font";
    driver_.ClickButton(d, IDOK);
    return ModalAnswer{};
  });
  driver_.Expect(ModalKind::kColor, [&](const ModalRequest& r) {
    EXPECT_EQ(r.color, RGB(255, 0, 0));
    ModalAnswer answer{true, 1};
    answer.color = RGB(0, 128, 0);
    return answer;
  });
  driver_.Expect(ModalKind::kFont, [](const ModalRequest&) { return ModalAnswer{true, 0}; });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(text->Text, "Approved");
  EXPECT_EQ(text->Alternative, 6);
  EXPECT_EQ(text->Color, RGB(0, 128, 0));
  EXPECT_EQ(text->Hyperlink, "keep.pdf");
  EXPECT_STREQ(text->Font.lfFaceName, "Arial");
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST_F(ElementDialogTest, EditAVariantTheListLacksAndCancel) {
  CMarkupEntity* text = Selected(5, 1, 5);
  text->Text = "Note";
  for (int button : {IDCANCEL, IDOK}) {
    CMarkupEditDlg dialog;
    dialog.State = &state_;
    driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      EXPECT_EQ(ComboSelection(r.window, CMarkupEditDlg::IDC_STYLE), -1);
      driver_.TypeText(r.window, CMarkupEditDlg::IDC_TEXT, "Changed");
      driver_.ClickButton(r.window, button);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), button);
    EXPECT_EQ(text->Alternative, 5);
    EXPECT_EQ(text->Text, button == IDOK ? "Changed" : "Note");
  }
}

TEST_F(ElementDialogTest, TheTextDialogKeepsTheFontConfirmed) {
  std::strcpy(state_.TextFont.lfFaceName, "Arial");
  LOGFONTA chosen = state_.TextFont;
  std::strcpy(chosen.lfFaceName, "DejaVu Sans Mono");
  struct Round {
    bool confirm;
    const char* shown_first;
    const char* kept;
  } rounds[] = {{true, "Arial", "DejaVu Sans Mono"}, {false, "DejaVu Sans Mono", "DejaVu Sans Mono"}};
  for (const Round& round : rounds) {
    CMarkupTextDlg dialog;
    dialog.m_pState = &state_;
    driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      EXPECT_EQ(ItemText(r.window, CMarkupTextDlg::IDC_FONT_NAME), round.shown_first);
      driver_.ClickButton(r.window, CMarkupTextDlg::IDC_FONT);
      EXPECT_EQ(ItemText(r.window, CMarkupTextDlg::IDC_FONT_NAME), round.kept);
      driver_.TypeText(r.window, CMarkupTextDlg::IDC_TEXT, "Hello");
      driver_.ClickButton(r.window, IDOK);
      return ModalAnswer{};
    });
    driver_.Expect(ModalKind::kFont, [&](const ModalRequest& r) {
      EXPECT_EQ(r.color, state_.MarkupColor);
      ModalAnswer answer{true, round.confirm ? 1 : 0};
      answer.font = chosen;
      return answer;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(state_.TextFont.lfFaceName, round.kept);
  }
}

// --- Consolidation ---

class ConsolidationTest : public ElementDialogTest {
 protected:
  void SetUp() override {
    ElementDialogTest::SetUp();
    Add(anna_, 2, 0, 0, 2);  // the current user's own elements are never listed
    bert_ = document_->AddUser("bert");
    carl_ = document_->AddUser("carl");
    for (int16_t layer : {3, 1, 3}) bert_elements_.push_back(Add(bert_, 3, 0, 1, layer));
    Add(carl_, 2, 0, 0, 0);
    Add(carl_, 2, 0, 0, 600);  // a layer that is not in use adds no row
    document_->ActiveUser = 0;
  }
  // Runs the dialog with the rows selected, the keep-layer box as given and the layer chosen.
  std::vector<std::string> Consolidate(std::vector<int> rows, bool keep, int layer, bool hide) {
    facade_->commands.clear();
    // A drop-down list cannot lose its choice: no layer is chosen when the current one is none.
    state_.MarkupLayer = layer;
    CConsolidateLayersDlg dialog;
    dialog.State = &state_;
    driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      const HWND d = r.window;
      if (keep) driver_.ClickButton(d, CConsolidateLayersDlg::IDC_KEEP_LAYER);
      EXPECT_EQ(Enabled(d, CConsolidateLayersDlg::IDC_LAYER), !keep);
      EXPECT_EQ(Enabled(d, CConsolidateLayersDlg::IDC_LAYER_LABEL), !keep);
      if (hide) driver_.ClickButton(d, CConsolidateLayersDlg::IDC_HIDE);
      listed_ = dialog.m_lcRows.GetItemCount();
      for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(driver_.ClickListViewItem(d, CConsolidateLayersDlg::IDC_ROWS, rows[i], false, i ? MK_CONTROL : 0));
      driver_.ClickButton(d, IDOK);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return facade_->commands;
  }
  std::string Copy(int user, const CMarkupEntity* e, int layer, int hide) {
    return "1;" + std::to_string(user) + ";" + std::to_string(e->Handle) + ";-1;" + std::to_string(layer) + ";" +
           std::to_string(hide);
  }

  CMarkupUserSet* bert_ = nullptr;
  CMarkupUserSet* carl_ = nullptr;
  std::vector<CMarkupEntity*> bert_elements_;
  int listed_ = -1;
};

TEST_F(ConsolidationTest, RowsGoUserByUserInTheOrderLayersFirstOccur) {
  state_.MarkupLayer = 2;
  state_.Translation.LoadText("106-0 \"Zusammenfassen\"\n106-10 \"Benutzer\"\n106-6 \"Los\"\n");
  CConsolidateLayersDlg dialog;
  dialog.State = &state_;
  std::vector<std::string> rows;
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    const HWND d = r.window;
    EXPECT_EQ(WindowText(d), "Zusammenfassen");
    EXPECT_EQ(ItemText(d, IDOK), "Los");
    EXPECT_EQ(ItemText(d, IDCANCEL), "Cancel");
    EXPECT_EQ(ComboSelection(d, CConsolidateLayersDlg::IDC_LAYER), 2) << "the layer for new elements";
    CListCtrl* list = &dialog.m_lcRows;
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i, 0) + "/" + list->GetItemText(i, 1));
    driver_.ClickButton(d, IDCANCEL);
    return ModalAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(rows, (std::vector<std::string>{"bert/L3", "bert/L1", "carl/L0"}));
  EXPECT_TRUE(facade_->commands.empty());
}

TEST_F(ConsolidationTest, CopiesFollowTheKeepLayerRules) {
  const CMarkupEntity* b3a = bert_elements_[0];
  const CMarkupEntity* b1 = bert_elements_[1];
  const CMarkupEntity* b3b = bert_elements_[2];
  // The chosen layer, unless keep-layer is set or no layer is chosen.
  EXPECT_EQ(Consolidate({0}, false, 2, true), (std::vector<std::string>{Copy(1, b3a, 2, 1), Copy(1, b3b, 2, 1)}));
  EXPECT_EQ(Consolidate({0, 1}, true, 2, false),
            (std::vector<std::string>{Copy(1, b3a, 3, 0), Copy(1, b3b, 3, 0), Copy(1, b1, 1, 0)}));
  EXPECT_EQ(Consolidate({1}, false, -1, false), (std::vector<std::string>{Copy(1, b1, 1, 0)}));
  EXPECT_TRUE(Consolidate({}, false, 2, false).empty()) << "no row chosen copies nothing";
  // The copies are the current user's: the first run hid bert's layer-3 elements.
  EXPECT_EQ(anna_->Count, 1 + 2 + 3 + 1);
  EXPECT_EQ(anna_->Elements[1]->Layer, 2);
  EXPECT_EQ(b3a->Hidden, 1);
  EXPECT_EQ(b1->Hidden, 0);
}

TEST_F(ConsolidationTest, OnlyTheCurrentUserGivesAnEmptyList) {
  document_->RemoveUser(2);
  document_->RemoveUser(1);
  ASSERT_EQ(document_->UserCount, 1);
  EXPECT_TRUE(Consolidate({}, false, 1, false).empty());
  EXPECT_EQ(listed_, 0);
}

TEST_F(ConsolidationTest, PickOptionsShowTheStoredPreferencesAndCancelStoresNothing) {
  state_.ConsolidateLayer = 3, state_.ConsolidateKeepLayer = 0, state_.ConsolidateHide = 1;
  for (int button : {IDCANCEL, IDOK}) {
    CConsolidationOptionsDlg dialog;
    dialog.State = &state_;
    driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      const HWND d = r.window;
      EXPECT_EQ(ComboSelection(d, CConsolidationOptionsDlg::IDC_LAYER), 3);
      EXPECT_EQ(::IsDlgButtonChecked(d, CConsolidationOptionsDlg::IDC_HIDE), 1u);
      EXPECT_TRUE(Enabled(d, CConsolidationOptionsDlg::IDC_LAYER));
      driver_.SelectComboItem(d, CConsolidationOptionsDlg::IDC_LAYER, 1);
      driver_.ClickButton(d, CConsolidationOptionsDlg::IDC_HIDE);
      driver_.ClickButton(d, CConsolidationOptionsDlg::IDC_KEEP_LAYER);
      EXPECT_FALSE(Enabled(d, CConsolidationOptionsDlg::IDC_LAYER));
      EXPECT_FALSE(Enabled(d, CConsolidationOptionsDlg::IDC_LAYER_LABEL));
      driver_.ClickButton(d, button);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), button);
    if (button == IDCANCEL) {
      EXPECT_EQ(state_.ConsolidateLayer, 3);
      EXPECT_EQ(state_.ConsolidateKeepLayer, 0);
      EXPECT_EQ(state_.ConsolidateHide, 1);
    }
  }
  EXPECT_EQ(state_.ConsolidateLayer, 1);
  EXPECT_EQ(state_.ConsolidateKeepLayer, 1);
  EXPECT_EQ(state_.ConsolidateHide, 0);
}

}  // namespace
}  // namespace lumen::control
