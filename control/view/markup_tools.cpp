// The markup tool commands of the command bars: each chooses what the next press creates (a tool
// type, subtype and variant), and choosing the active tool again ends it; the current colour,
// width, line style and marker; "No Markups" and "Push".
#include <array>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "ui/common_dialogs.h"

namespace lumen::control {

namespace {

// One member of a tool family: its command, the element type, subtype and variant, and the family's
// place among the remembered variants.
struct FamilyTool {
  UINT id;
  int16_t type, subtype, variant;
  int family;
};

// Families 2/1, 2/2, 2/3 (polylines, curves, area measures), 3/0 to 3/3 (rectangles, rounded ones,
// ellipses, clouds), 4/0 and 4/1 (arrows, distance dimensions).
constexpr FamilyTool kFamilyTools[] = {
    {32801, 2, 1, 0, 0}, {32870, 2, 1, 1, 0}, {32868, 2, 1, 2, 0}, {32869, 2, 1, 3, 0}, {32871, 2, 1, 4, 0},
    {32802, 2, 2, 0, 1}, {32875, 2, 2, 1, 1}, {32874, 2, 2, 2, 1}, {32876, 2, 2, 3, 1}, {32877, 2, 2, 4, 1},
    {32883, 2, 3, 1, 2}, {32885, 2, 3, 2, 2}, {32884, 2, 3, 3, 2}, {32809, 2, 3, 4, 2},
    {32853, 3, 0, 0, 3}, {32803, 3, 0, 2, 3}, {32854, 3, 0, 3, 3}, {32855, 3, 0, 4, 3},
    {32856, 3, 1, 0, 4}, {32804, 3, 1, 2, 4}, {32857, 3, 1, 3, 4}, {32858, 3, 1, 4, 4},
    {32859, 3, 2, 0, 5}, {32805, 3, 2, 2, 5}, {32860, 3, 2, 3, 5}, {32861, 3, 2, 4, 5},
    {32863, 3, 3, 0, 6}, {32806, 3, 3, 2, 6}, {32864, 3, 3, 3, 6}, {32865, 3, 3, 4, 6},
    {32807, 4, 0, 0, 7}, {32879, 4, 0, 1, 7}, {32880, 4, 0, 2, 7}, {32881, 4, 0, 3, 7},
    {32808, 4, 1, 0, 8}, {32886, 4, 1, 1, 8}, {32887, 4, 1, 2, 8}, {32888, 4, 1, 3, 8},
};

// The families whose new elements carry measure texts.
bool HasMeasureSettings(int family) { return family == 2 || family == 7 || family == 8; }

// The point-mark tools and the shape each draws.
struct PointMarkTool {
  UINT id;
  int16_t variant;
};
constexpr PointMarkTool kPointMarkTools[] = {{33315, 0}, {33316, 1}, {33318, 2}, {33317, 3}};

// The popup buttons of the markup bar, whose bars the frame opens.
constexpr UINT kPopupButtons[] = {32872, 32851, 32882};


const FamilyTool* FindFamilyTool(UINT id) {
  for (const FamilyTool& tool : kFamilyTools)
    if (tool.id == id) return &tool;
  return nullptr;
}

const PointMarkTool* FindPointMarkTool(UINT id) {
  for (const PointMarkTool& tool : kPointMarkTools)
    if (tool.id == id) return &tool;
  return nullptr;
}

// The remembered subtype's place for tool types 2, 3 and 4.
int SubtypeSlot(int type) { return type - 2; }

}  // namespace

bool CPanorelView::IsMarkupToolCommand(UINT id) {
  static constexpr UINT kOthers[] = {kCmdSelectionTool, kCmdFreehandTool, kCmdSketchTool,   kCmdTextTool,
                                     kCmdNoteTool,      kCmdMarkupColor,  kCmdColorSelector, kCmdMoreColors,
                                     kCmdWidthCombo,    kCmdLineStyleCombo, kCmdMarkerSwitch, kCmdNoMarkups,
                                     kCmdPush};
  if (FindFamilyTool(id) || FindPointMarkTool(id)) return true;
  for (UINT c : kOthers)
    if (c == id) return true;
  for (UINT c : kPopupButtons)
    if (c == id) return true;
  return false;
}

bool CPanorelView::ChosenToolIs(UINT id) const {
  const int tool = State->MarkupTool;
  if (const FamilyTool* f = FindFamilyTool(id)) {
    return tool == f->type && State->MarkupToolSubtypes[SubtypeSlot(f->type)] == f->subtype &&
           State->MarkupToolVariants[f->family] == f->variant;
  }
  if (const PointMarkTool* p = FindPointMarkTool(id)) {
    int16_t variant = -1;
    if (State->Facade) State->Facade->GetAlternative(&variant);
    return tool == markup_type::kPointMark && variant == p->variant;
  }
  switch (id) {
    case kCmdSelectionTool: return tool == markup_type::kSelectionFrame;
    case kCmdFreehandTool: return tool == markup_type::kFreehand;
    case kCmdSketchTool: return tool == markup_type::kPolyline && State->MarkupToolSubtypes[0] == 0;
    case kCmdTextTool: return tool == markup_type::kText && !NoteTool;
    case kCmdNoteTool: return tool == markup_type::kText && NoteTool;
    default: return false;
  }
}

void CPanorelView::SelectMarkupTool(int type, int subtype, int variant) {
  const FamilyTool* member = nullptr;
  for (const FamilyTool& tool : kFamilyTools)
    if (tool.type == type && tool.subtype == subtype) member = &tool;
  if (!member || !State) return;
  State->MarkupTool = type;
  State->MarkupToolSubtypes[SubtypeSlot(type)] = subtype;
  State->MarkupToolVariants[member->family] = variant;
  if (State->Facade) {
    State->Facade->SetType(static_cast<int16_t>(type));
    State->Facade->SetSubType(static_cast<int16_t>(subtype));
    State->Facade->SetAlternative(static_cast<int16_t>(variant));
  }
  MarkupCursor = LoadCursor(nullptr, IDC_CROSS);
  if (HasMeasureSettings(member->family)) ApplyMeasureSettings();
}

void CPanorelView::ChooseTool(UINT id) {
  const bool active = ChosenToolIs(id);
  ResetMouseMode();
  if (active) return;
  if (const FamilyTool* f = FindFamilyTool(id)) {
    SelectMarkupTool(f->type, f->subtype, f->variant);
    return;
  }
  CMarkupFacade* facade = State->Facade;
  auto set_type = [&](int type) {
    State->MarkupTool = type;
    if (facade) facade->SetType(static_cast<int16_t>(type));
  };
  if (const PointMarkTool* p = FindPointMarkTool(id)) {
    set_type(markup_type::kPointMark);
    if (facade) facade->SetAlternative(p->variant);
    PickCounter = 0;
    return;
  }
  switch (id) {
    case kCmdSelectionTool:
      set_type(markup_type::kSelectionFrame);
      MouseMode = kModeMarkupCommand;
      break;
    case kCmdFreehandTool: set_type(markup_type::kFreehand); break;
    case kCmdSketchTool:
      set_type(markup_type::kPolyline);
      if (facade) {
        facade->SetSubType(0);
        facade->SetAlternative(0);
      }
      State->MarkupToolSubtypes[0] = 0;
      break;
    case kCmdTextTool:
    case kCmdNoteTool:
      set_type(markup_type::kText);
      NoteTool = id == kCmdNoteTool;
      MarkupCursor = NoteTool ? ViewCursor(kCursorNote) : LoadCursor(nullptr, IDC_IBEAM);
      break;
    default: break;
  }
}

bool CPanorelView::OnMarkupToolCommand(UINT id) {
  if (!State) return true;
  if (FindFamilyTool(id) || FindPointMarkTool(id) || id == kCmdSelectionTool || id == kCmdFreehandTool ||
      id == kCmdSketchTool || id == kCmdTextTool || id == kCmdNoteTool) {
    ChooseTool(id);
    return true;
  }
  CMarkupFacade* facade = State->Facade;
  const bool selected = State->MarkupOneSelected || State->MarkupManySelected;
  switch (id) {
    case kCmdMarkupColor:
      if (facade) facade->SetColor(State->MarkupColor);
      if (selected) Invalidate(TRUE);
      break;
    case kCmdMoreColors: {
      CColorDialog dialog(State->MarkupColor, CC_FULLOPEN | CC_RGBINIT, this);
      if (dialog.DoModal() == IDOK) OnMarkupColorChosen(dialog.GetColor());
      break;
    }
    case kCmdMarkerSwitch:
      if (IsMarkupMode() && facade) {
        int32_t marker = 0;
        facade->GetMarker(&marker);
        facade->SetMarker(marker ? 0 : 1);
        if (selected) Invalidate(TRUE);
      }
      break;
    case kCmdNoMarkups:
      EndMarkupTool();
      MarkupDisplay = !MarkupDisplay;
      RedrawAll();
      break;
    default: break;  // Push and the popup buttons: nothing in the view
  }
  return true;
}

void CPanorelView::OnMarkupColorChosen(COLORREF color) {
  if (!State) return;
  State->MarkupColor = color;
  OnMarkupToolCommand(kCmdMarkupColor);
}

void CPanorelView::OnWidthSelected(int index) {
  if (!State || index < 0) return;
  State->MarkupWidth = index + 1;
  if (State->Facade) State->Facade->SetWidth(State->MarkupWidth);
  if (State->MarkupOneSelected) Invalidate(TRUE);
}

void CPanorelView::OnLineStyleSelected(int index) {
  if (!State || index < 0) return;
  State->MarkupDrawParam = index;
  if (State->Facade) State->Facade->SetLineStyle(index);
  if (State->MarkupOneSelected) Invalidate(TRUE);
}

bool CPanorelView::OnMarkupToolUpdate(UINT id, CCmdUI* cmd) {
  if (!State) return true;
  switch (id) {
    case kCmdMarkupColor:
    case kCmdColorSelector:
    case kCmdMoreColors:
    case kCmdWidthCombo:
    case kCmdLineStyleCombo:
    case kCmdPush: cmd->Enable(TRUE); return true;
    case kCmdMarkerSwitch: {
      int32_t marker = 0;
      if (State->Facade) State->Facade->GetMarker(&marker);
      cmd->SetCheck(marker ? 1 : 0);
      cmd->Enable(TRUE);
      return true;
    }
    case kCmdNoMarkups:
      if (State->MarkupEnable) {
        cmd->SetCheck(MarkupDisplay ? 0 : 1);
        cmd->Enable(TRUE);
      } else {
        cmd->SetCheck(1);
        cmd->Enable(FALSE);
      }
      return true;
    default: break;
  }
  for (UINT c : kPopupButtons) {
    if (c != id) continue;
    cmd->Enable(TRUE);
    return true;
  }
  const bool active = IsMarkupMode();
  if (active || FindPointMarkTool(id)) cmd->SetCheck(ChosenToolIs(id) ? 1 : 0);
  cmd->Enable(active ? TRUE : FALSE);
  return true;
}

}  // namespace lumen::control
