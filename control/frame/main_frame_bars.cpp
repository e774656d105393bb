// The frame's bars in the user's language (pane titles, tool-window captions, the menu bar and the
// tooltips from the translation table), and the two combo boxes of the Measure Tools bar.
#include <set>
#include <utility>

#include "control/core/control_state.h"
#include "control/frame/tool_windows.h"
#include "control/frame/main_frame.h"
#include "control/view/measure_units.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"

namespace lumen::control {

namespace {

constexpr int kMenuSection = 39;
constexpr int kTooltipSection = 53;
// The status-bar prompts of the commands, by command id.
constexpr int kPromptSection = 52;
// The nested popups of the menu bar's popups are numbered from here, in menu order.
constexpr int kFirstNestedPopup = 20;
constexpr int kMarkupBar = 2;
constexpr int kMeasureToolsBar = 7;
constexpr UINT ID_UNIT_COMBO = 33335;
constexpr UINT ID_SCALE_COMBO = 33338;

// Replaces the text of a menu entry with text 39-N when the table has a text that is not empty.
void RelabelEntry(const CControlState& state, HMENU menu, int position, int number) {
  std::string text;
  if (state.GetTranslatedString(kMenuSection, number, &text) && !text.empty()) SetMenuEntryText(menu, position, text);
}

// The entries with a command id of a menu, by their ids; popups and separators are left alone.
void RelabelCommands(const CControlState& state, HMENU menu) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id != static_cast<UINT>(-1)) RelabelEntry(state, menu, i, static_cast<int>(id));
  }
}

// Top-level entries by their position; inside them, commands by id and nested popups by a counter
// that runs over the whole menu bar. Entries deeper down keep their texts.
void RelabelMenuBar(const CControlState& state, HMENU bar) {
  int nested = kFirstNestedPopup;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    RelabelEntry(state, bar, i, i);
    HMENU popup = GetSubMenu(bar, i);
    if (!popup) continue;
    for (int j = 0; j < GetMenuItemCount(popup); ++j) {
      const UINT id = GetMenuItemID(popup, j);
      if (id == 0) continue;  // a separator
      if (HMENU inner = GetSubMenu(popup, j)) {
        RelabelEntry(state, popup, j, nested++);
        RelabelCommands(state, inner);
      } else {
        RelabelEntry(state, popup, j, static_cast<int>(id));
      }
    }
  }
}

// The commands of a menu and of the popups inside it.
void AddMenuCommands(HMENU menu, std::set<UINT>* commands) {
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    if (HMENU inner = GetSubMenu(menu, i)) {
      AddMenuCommands(inner, commands);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id != static_cast<UINT>(-1)) commands->insert(id);
  }
}

}  // namespace

void CMainFrame::TranslateUI() {
  if (!State || !m_hWnd || State->Translation.SectionCount() == 0) return;
  const std::pair<UINT, int> titles[] = {{ID_PANE_PAGE_LIST, 70},   {ID_PANE_BLOCK_LIST, 71},
                                         {ID_PANE_LAYER_LIST, 72},  {ID_PANE_LAYOUT_LIST, 73},
                                         {ID_PANE_COLLABORATION, 74}, {ID_PANE_MARKUP_LIST, 75}};
  for (const auto& [id, number] : titles) {
    std::string title;
    CDockingPane* pane = PaneManager.FindPane(id);
    if (pane && State->GetTranslatedString(0, number, &title)) pane->SetTitle(title);
  }
  TranslateToolWindows(State);
  if (!CommandBars) return;
  if (CCommandBar* menu = CommandBars->GetMenuBar()) {
    RelabelMenuBar(*State, menu->GetMenu());
    menu->ReloadMenuCaptions();
  }
  // The prompts first: the bars show them with the new tooltips.
  TranslatePrompts();
  for (int i = 0; i < CommandBars->GetCount(); ++i) TranslateToolbarTips(CommandBars->GetAt(i));
  for (int i = 0; i < CommandBars->GetPopupCount(); ++i) TranslateToolbarTips(CommandBars->GetPopupAt(i));
}

void CMainFrame::TranslatePrompts() {
  std::set<UINT> commands;
  auto add_bar = [&commands](CCommandBar* bar) {
    for (const CommandBarControl& control : bar->Controls) {
      if (control.Id != 0) commands.insert(control.Id);
    }
  };
  for (int i = 0; i < CommandBars->GetCount(); ++i) add_bar(CommandBars->GetAt(i));
  for (int i = 0; i < CommandBars->GetPopupCount(); ++i) add_bar(CommandBars->GetPopupAt(i));
  if (CCommandBar* menu = CommandBars->GetMenuBar()) AddMenuCommands(menu->GetMenu(), &commands);
  for (UINT id : commands) {
    std::string prompt;
    if (State->GetTranslatedString(kPromptSection, static_cast<int>(id), &prompt)) CommandBars->SetPrompt(id, prompt);
  }
}

void CMainFrame::TranslateToolbarTips(CCommandBar* bar) {
  if (!bar || !State) return;
  for (CommandBarControl& control : bar->Controls) {
    std::string tip;
    if (control.Id == 0 || !State->GetTranslatedString(kTooltipSection, static_cast<int>(control.Id), &tip)) continue;
    control.Tooltip = tip;
  }
  // The prompts may have changed too.
  bar->RefreshTexts();
}

void CMainFrame::FillScaleList() {
  CCommandBar* bar = CommandBars ? CommandBars->GetAt(kMeasureToolsBar) : nullptr;
  if (!bar || !State) return;
  std::vector<std::string> names;
  for (int i = 0; i < State->GetScaleCount(); ++i) {
    std::string name;
    State->GetScaleName(i, &name);
    names.push_back(std::move(name));
  }
  // The box shows the first scale until the view names its own.
  bar->SetComboItems(ID_SCALE_COMBO, std::move(names), 0);
}

void CMainFrame::ShowScaleText(const std::string& text) {
  CCommandBar* bar = CommandBars ? CommandBars->GetAt(kMeasureToolsBar) : nullptr;
  const CommandBarControl* combo = bar ? bar->FindControl(ID_SCALE_COMBO) : nullptr;
  if (!combo || !IsStatusBarVisible()) return;
  std::vector<std::string> items = combo->Items;
  int selected = 0;
  while (selected < static_cast<int>(items.size()) && items[static_cast<size_t>(selected)] != text) ++selected;
  if (selected == static_cast<int>(items.size())) items.push_back(text);
  bar->SetComboItems(ID_SCALE_COMBO, std::move(items), selected);
}

void CMainFrame::FillUnitList(int system, int index, const std::string& name) {
  CCommandBar* bar = CommandBars ? CommandBars->GetAt(kMeasureToolsBar) : nullptr;
  if (!bar) return;
  std::vector<std::string> names;
  if (system == kMeasureSystemMetric) {
    for (int i = 0; i < GetMetricUnitCount(); ++i) names.emplace_back(GetMetricUnitAbbrev(i));
  } else if (system == kMeasureSystemImperial) {
    for (int i = 0; i < GetImperialUnitCount(); ++i) names.emplace_back(GetImperialUnitAbbrev(i));
  } else if (system == kMeasureSystemUnits || system == kMeasureSystemCustom) {
    names.push_back(name);
  }
  bar->SetComboItems(ID_UNIT_COMBO, std::move(names), index);
}

bool CMainFrame::HandOverBarChoice(UINT id, UINT code) {
  const bool colour = id == CPanorelView::kCmdMarkupColor;
  const bool markup_combo = id == CPanorelView::kCmdWidthCombo || id == CPanorelView::kCmdLineStyleCombo;
  const bool measure_combo = id == ID_UNIT_COMBO || id == ID_SCALE_COMBO;
  if (!colour && !((markup_combo || measure_combo) && code == CBN_SELCHANGE)) return false;
  CCommandBar* bar = CommandBars ? CommandBars->GetAt(measure_combo ? kMeasureToolsBar : kMarkupBar) : nullptr;
  const CommandBarControl* control = bar ? bar->FindControl(id) : nullptr;
  CPanorelView* view = GetActiveDocView();
  if (!control || !view) return false;
  const int selected = control->Selected;
  if (colour) view->OnMarkupColorChosen(control->Colour);
  if (id == CPanorelView::kCmdWidthCombo) view->OnWidthSelected(selected);
  if (id == CPanorelView::kCmdLineStyleCombo) view->OnLineStyleSelected(selected);
  if (id == ID_UNIT_COMBO) view->OnUnitSelected(selected);
  if (id == ID_SCALE_COMBO && selected >= 0 && selected < static_cast<int>(control->Items.size())) {
    view->OnScaleSelected(control->Items[static_cast<size_t>(selected)]);
  }
  return true;
}

void CMainFrame::OnUpdateMeasureCombo(CCmdUI* cmd) {
  if (cmd) cmd->Enable(GetActiveDocView() != nullptr);
}

void CMainFrame::InstallCommandBarServices(ViewServices* services) {
  services->fill_unit_list = [](CControlState* state, int system, const std::string& name, int index) {
    if (state && state->Frame) state->Frame->FillUnitList(system, index, name);
  };
}

}  // namespace lumen::control
