// The frame's window: its creation (status bar, menu bar and toolbars, docking panes), the pane
// windows made when their panes are first shown, the layout around the file tabs view, the two
// looks, and the commands the frame answers itself.
#include <algorithm>
#include <utility>

#include "control/core/control_state.h"
#include "control/frame/command_pictures.h"
#include "control/frame/frame_resources.h"
#include "control/frame/interface_wait.h"
#include "control/frame/kv_bar.h"
#include "control/frame/recent_file_list.h"
#include "control/frame/main_frame.h"
#include "control/frame/tabbed_view.h"
#include "control/view/panorel_view.h"
#include "ui/app.h"

namespace lumen::control {

namespace {

// The frame's command bars in the order of their positions.
const CMainFrame::BarSpec kFrameBars[] = {
    {"Menu Bar", IDR_MAIN_MENU, kBarTop, true},
    {"Standard", IDR_TOOLBAR_STANDARD, kBarTop, true},
    {"Markup", IDR_TOOLBAR_MARKUP, kBarTop, true},
    {"Drawing Entities", IDR_TOOLBAR_DRAWING, kBarTop, false},
    {"Rectangular Entities", IDR_TOOLBAR_RECTANGULAR, kBarTop, false},
    {"Measure Entities", IDR_TOOLBAR_MEASURE_ENTITIES, kBarTop, false},
    {"3D Tools", IDR_TOOLBAR_3D, kBarTop, false},
    {"Measure Tools", IDR_TOOLBAR_MEASURE_TOOLS, kBarBottom, true},
};

struct PaneSpec {
  UINT id;
  int direction;
  const char* title;  // English, until the translation table names the pane
  int width = 150;
};
// In the order they are made.
constexpr PaneSpec kFramePanes[] = {
    {ID_PANE_PAGE_LIST, kPaneDockLeft, "Pages"},     {ID_PANE_BLOCK_LIST, kPaneDockLeft, "Blocks"},
    {ID_PANE_LAYER_LIST, kPaneDockLeft, "Layers"},   {ID_PANE_LAYOUT_LIST, kPaneDockLeft, "Layouts"},
    {ID_PANE_MARKUP_LIST, kPaneDockBottom, "Markup List"}, {ID_PANE_COLLABORATION, kPaneDockRight, "Participants", 210},
};
constexpr int kPaneHeight = 120;

// The popup toolbars behind the split buttons of the Markup and Standard bars.
struct PopupSpec {
  UINT command;
  UINT resource;
  int width;
  const char* caption;
  UINT tear_off_id;
};
constexpr PopupSpec kPopupBars[] = {
    {32872, IDR_TOOLBAR_DRAWING, 115, "Drawing Entities", 249},
    {32851, IDR_TOOLBAR_RECTANGULAR, 92, "Rectangular Entities", 240},
    {32882, IDR_TOOLBAR_MEASURE_ENTITIES, 92, "Measure Entities", 250},
    {32924, IDR_TOOLBAR_3D, 92, "3D Tools", 266},
};

// While the frame loads its bars, resources are looked up in the frame's own table.
class FrameResources {
 public:
  FrameResources() : before_(AfxGetResourceHandle()) { AfxSetResourceHandle(FrameResourceModule()); }
  ~FrameResources() { AfxSetResourceHandle(before_); }
  FrameResources(const FrameResources&) = delete;
  FrameResources& operator=(const FrameResources&) = delete;

 private:
  HINSTANCE before_;
};

std::vector<std::string> Numbers(int first, int last) {
  std::vector<std::string> texts;
  for (int i = first; i <= last; ++i) texts.push_back(std::to_string(i));
  return texts;
}

}  // namespace

std::vector<CMainFrame::BarSpec> CMainFrame::DefaultBarTable() {
  return std::vector<BarSpec>(std::begin(kFrameBars), std::end(kFrameBars));
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  return CFrameWnd::PreCreateWindow(cs);
}

// The special controls of the bars, made as the bars load their buttons.
void ShapeFrameControl(CCommandBars* bars, CCommandBar* bar, CommandBarControl& control) {
  const UINT resource = bar->ResourceId();
  const UINT id = control.Id;
  auto split = [&control] { control.Type = CommandBarControlType::kSplitButton; };
  if (resource == IDR_TOOLBAR_STANDARD && (id == 263 || id == 264 || id == 32924)) split();
  if (resource == IDR_TOOLBAR_MARKUP && (id == 32851 || id == 32872 || id == 32882 || id == 270)) split();
  if (resource == IDR_TOOLBAR_MEASURE_TOOLS && id == 280) split();
  for (const PopupSpec& popup : kPopupBars) {
    if (control.Type != CommandBarControlType::kSplitButton || popup.command != id) continue;
    CCommandBar* drop_down = bars->AddPopupBar(popup.caption);
    drop_down->PopupWidth = popup.width;
    drop_down->TearOffCaption = popup.caption;
    drop_down->TearOffId = popup.tear_off_id;
    if (drop_down->LoadToolBar(popup.resource)) control.PopupBar = drop_down;
  }
  auto combo = [&control](std::vector<std::string> items, int width) {
    control.Type = CommandBarControlType::kComboBox;
    control.Items = std::move(items);
    control.Selected = 0;
    control.Width = width;
  };
  if (resource == IDR_TOOLBAR_MARKUP && id == 32810) {
    control.Type = CommandBarControlType::kColourPopup;
    control.Colour = RGB(255, 0, 0);
  }
  if (resource == IDR_TOOLBAR_MARKUP && id == 32891) combo(Numbers(1, 999), 50);
  if (resource == IDR_TOOLBAR_MARKUP && id == 33341) {
    combo({"______", "_ _ _ _ ", "........", "_._._._.", "_.._.._."}, 50);
  }
  if (resource == IDR_TOOLBAR_MEASURE_TOOLS && id == 33335) combo({"mm"}, 100);
  if (resource == IDR_TOOLBAR_MEASURE_TOOLS && id == 33338) combo({"1:1"}, 100);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  FrameResources resources;

  if (!StatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_STATUS_BAR)) return -1;
  const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_PAGE, ID_INDICATOR_SPARE,
                             ID_INDICATOR_X, ID_INDICATOR_Y, ID_INDICATOR_UNIT};
  if (!StatusBar.SetIndicators(indicators, static_cast<int>(std::size(indicators)))) return -1;
  TransferWait = std::make_unique<InterfaceWait>(this);

  CommandBars = std::make_unique<CCommandBars>();
  CommandBars->SetSite(this);
  CommandBars->Images().SetMaskColour(RGB(192, 192, 192));
  LoadCommandIcons(&CommandBars->Images());
  CCommandBars* bars = CommandBars.get();
  CommandBars->OnCreateControl = [bars](CCommandBar* bar, CommandBarControl& control) {
    ShapeFrameControl(bars, bar, control);
  };
  RecentFileControl = std::make_shared<CXTPControlRecentFileList2>(&RecentFileList);
  CommandBars->SetListControl(ID_FILE_MRU_FIRST, RecentFileControl);

  // The menu bar and the two bars of the frame's own class come first, then the pane manager and the
  // panes, then the further toolbars.
  auto add_bar = [this](size_t i) -> CCommandBar* {
    const BarSpec& spec = BarTable[i];
    // The Standard and Markup bars are of the frame's own bar class.
    CCommandBar* bar = i == 1 || i == 2 ? CommandBars->Add(MakeKvBar(spec.Name, spec.Placement))
                                        : CommandBars->Add(spec.Name, spec.Placement);
    // A bar hidden at start builds its buttons when it is first shown.
    if (!spec.ShownAtStart) bar->SetVisible(false);
    const BOOL loaded = i == 0 ? bar->LoadMenuBar(spec.Resource) : bar->LoadToolBar(spec.Resource);
    return loaded ? bar : nullptr;
  };
  for (size_t i = 0; i < BarTable.size() && i < 3; ++i) {
    CCommandBar* bar = add_bar(i);
    if (!bar) return -1;
    if (i == 1) CommandBars->AlwaysShowExpandButton = false;
    if (i == 2) bar->Customizable = false;
  }
  CommandBars->SetTheme(2);

  if (!PaneManager.InstallDockingPanes(this)) return -1;
  PaneManager.SetTheme(2);
  for (const PaneSpec& spec : kFramePanes) {
    if (CDockingPane* pane = PaneManager.CreatePane(spec.id, RECT{0, 0, spec.width, kPaneHeight}, spec.direction)) {
      pane->SetTitle(spec.title);
    }
  }
  PaneManager.SelectPane(ID_PANE_MARKUP_LIST);

  for (size_t i = 3; i < BarTable.size(); ++i) {
    if (!add_bar(i)) return -1;
  }
  PaneManager.SetImageManager(&CommandBars->Images());
  for (const PaneSpec& spec : kFramePanes) {
    if (!PaneManager.IsPaneClosed(spec.id) && !PaneManager.IsPaneHidden(spec.id)) PaneManager.HidePane(spec.id);
  }
  // The participants pane shows while a session runs only.
  PaneManager.ClosePane(ID_PANE_COLLABORATION);
  for (size_t i = 0; i < BarTable.size(); ++i) {
    if (!BarTable[i].ShownAtStart) CommandBars->GetAt(static_cast<int>(i))->SetVisible(false);
  }
  RecalcLayout();
  return 0;
}

void CMainFrame::LayoutClientArea(RECT* area) { PaneManager.Layout(area); }

CPaneWindow* CMainFrame::PaneWindow(UINT pane) {
  switch (pane) {
    case ID_PANE_MARKUP_LIST: return &MarkupListPane;
    case ID_PANE_LAYER_LIST: return &LayerListPane;
    case ID_PANE_BLOCK_LIST: return &BlockListPane;
    case ID_PANE_PAGE_LIST: return &PageListPane;
    case ID_PANE_LAYOUT_LIST: return &LayoutListPane;
    case ID_PANE_COLLABORATION: return &ParticipantsPane;
    default: return nullptr;
  }
}

LRESULT CMainFrame::OnDockingPaneNotify(WPARAM action, LPARAM lParam) {
  if (action != kPaneActionShowing) return 0;
  auto* pane = reinterpret_cast<CDockingPane*>(lParam);
  if (!pane || pane->GetChild()) return 1;
  CPaneWindow* window = PaneWindow(pane->GetID());
  if (!window) return 1;
  if (!window->m_hWnd) {
    if (!window->Create("STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{0, 0, 0, 0},
                        this, 0)) {
      return 1;
    }
    if (CPanorelView* view = GetActiveDocView()) window->Fill(view, view->Document, 1);
    if (window == &ParticipantsPane)
      for (const Participant& participant : Participants) ParticipantsPane.AddParticipant(participant.Name, participant.Leader);
  }
  pane->Attach(window);
  return 1;
}

void CMainFrame::OnShowPane(UINT id) {
  if (id == ID_PANE_UNUSED) return;
  PaneManager.ShowPane(id);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == ID_FILE_MRU_FIRST) {
    OnOpenRecentFile(id);
    return TRUE;
  }
  if (HandOverBarChoice(id, HIWORD(wParam))) return TRUE;
  // The face of an entity family's split button starts an entity of the family: the first of the
  // Drawing Entities, the outline rectangle and the distance dimension that the other two show.
  static constexpr std::pair<UINT, UINT> kEntityButtonFaces[] = {{ID_DRAWING_ENTITIES, ID_DRAWING_FIRST_ENTITY},
                                                                 {ID_RECTANGULAR_ENTITIES, ID_OUTLINE_RECTANGLE},
                                                                 {ID_MEASURE_ENTITIES, ID_DISTANCE_DIMENSION}};
  for (const auto& [face, entity] : kEntityButtonFaces) {
    if (id != face) continue;
    if (CPanorelView* view = GetActiveDocView()) view->PostMessage(WM_COMMAND, entity, 0);
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnContextMenu(CWnd*, CPoint) {}

void CMainFrame::SelectGUI(int style) {
  if (style == 0 || style == 1) {
    if (CommandBars) CommandBars->SetTheme(style == 0 ? 2 : 3);
    PaneManager.SetTheme(style == 0 ? 2 : 3);
  }
  if (CTabbedView* tabs = FileTabsView()) {
    tabs->SetTabAppearance(style);
  }
  PaneManager.RedrawPanes();
  if (m_hWnd) Invalidate();
}

void CMainFrame::ToggleOrthoMode() {
  if (State) State->EnableOrtho = State->EnableOrtho ? 0 : 1;
}

}  // namespace lumen::control
