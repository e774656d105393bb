#include "control/frame/options_general_page.h"

#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/frame/command_pictures.h"
#include "ui/image_list.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
using Kind = CTreeOptionsCtrl::Kind;

const ResourceTable kOptionsGeneralResources{
    .dialogs = {{COptionsGeneral::IDD,
                 DialogTemplate("General", 0, 0, 260, 200,
                                {LText("Options", COptionsGeneral::IDC_HEADING, 7, 5, 246, 10),
                                 Control("", COptionsGeneral::IDC_TREE, kTreeOptionsClassName,
                                         WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 17, 246, 176)},
                                WS_CHILD | DS_SETFONT)}},
};
LUMEN_REGISTER_RESOURCES(kOptionsGeneralResources);

// One item of the tree, in tree order: its label (text of section 7), kind, image, the label of its
// parent (0: the root) and the preference it shows.
struct TreeEntry {
  int label;
  Kind kind;
  int image;
  int parent;
  int CControlState::*preference = nullptr;
  bool inverted = false;  // checked while the preference is 0
  int radio_value = 0;    // the RasterScaleType a radio button stands for
};

const TreeEntry kTree[] = {
    {10, Kind::kGroup, 10, 0},
    {11, Kind::kCheckBox, -1, 10, &CControlState::FillPolygons},
    {48, Kind::kCheckBox, -1, 10, &CControlState::UseExtPen, true},
    {12, Kind::kCheckBox, -1, 10, &CControlState::LineWeights},
    {44, Kind::kCheckBox, -1, 10, &CControlState::UseDefaultView},
    {13, Kind::kColour, 0, 10},
    {15, Kind::kGroup, 12, 10},
    {16, Kind::kGroup, 13, 15},
    {17, Kind::kRadioButton, -1, 16, &CControlState::RasterScaleType, false, 0},
    {18, Kind::kRadioButton, -1, 16, &CControlState::RasterScaleType, false, 1},
    {19, Kind::kRadioButton, -1, 16, &CControlState::RasterScaleType, false, 2},
    {20, Kind::kCheckBox, -1, 15, &CControlState::HalftoneImages},
    {21, Kind::kGroup, 11, 10},
    {22, Kind::kCheckBox, -1, 21, &CControlState::ShowGrid},
    {23, Kind::kGroup, 16, 10},
    {24, Kind::kCheckBox, -1, 23, &CControlState::EnableOrtho},
    {25, Kind::kCheckBox, -1, 23, &CControlState::DisplayMeasureBox},
    {50, Kind::kCheckBox, -1, 25, &CControlState::InvertScale},
    {26, Kind::kGroup, 17, 23},
    {27, Kind::kCheckBox, -1, 26, &CControlState::EnableSnap},
    {14, Kind::kColour, 0, 26},
    {28, Kind::kGroup, 17, 26},
    {29, Kind::kCheckBox, -1, 28, &CControlState::SnapNearest},
    {30, Kind::kCheckBox, -1, 28, &CControlState::SnapEnd},
    {31, Kind::kCheckBox, -1, 28, &CControlState::SnapMiddle},
    {32, Kind::kCheckBox, -1, 28, &CControlState::SnapCenter},
    {34, Kind::kEdit, 2, 26},
    {35, Kind::kGroup, 21, 0},
    {36, Kind::kCheckBox, -1, 35, &CControlState::TransparentRaster},
    {42, Kind::kGroup, 23, 0},
    {43, Kind::kCheckBox, -1, 42, &CControlState::GradientBack},
    {37, Kind::kGroup, 19, 0},
    {38, Kind::kCheckBox, -1, 37, &CControlState::DeleteUpload},
    {39, Kind::kCheckBox, -1, 37, &CControlState::SingleDoc},
    {45, Kind::kGroup, 24, 37},
    {40, Kind::kCheckBox, -1, 45, &CControlState::UploadXRefs},
    {46, Kind::kFolder, 25, 45},
    {41, Kind::kCheckBox, -1, 37, &CControlState::AlwaysSave},
    {47, Kind::kCheckBox, -1, 37, &CControlState::UseLocalCopy},
    {49, Kind::kCheckBox, -1, 37, &CControlState::StoreISAPI},
};

// The English labels, for a translation table without section 7.
const std::map<int, const char*> kDefaultLabels = {
    {10, "Display"}, {11, "Fill polygons"}, {48, "Draw with simple pens"}, {12, "Show line weights"},
    {44, "Start in the default view"}, {13, "Background colour"}, {15, "Raster images"}, {16, "Scaling"},
    {17, "Fast"}, {18, "Smooth"}, {19, "Best"}, {20, "Halftone images"}, {21, "Grid"}, {22, "Show the grid"},
    {23, "Measuring"}, {24, "Orthogonal mode"}, {25, "Show the measure box"}, {50, "Invert the scale"},
    {26, "Snapping"}, {27, "Snap to points"}, {14, "Snap colour"}, {28, "Snap to"}, {29, "Nearest point"},
    {30, "End points"}, {31, "Middle points"}, {32, "Centres"}, {34, "Snap tolerance"}, {35, "Printing"},
    {36, "Transparent rasters"}, {42, "Background"}, {43, "Gradient background"}, {37, "Documents"},
    {38, "Delete uploaded files"}, {39, "One document at a time"}, {45, "Reference files"},
    {40, "Upload reference files"}, {46, "Reference folder "}, {41, "Always save markups"},
    {47, "Work on a local copy"}, {49, "Keep server addresses"},
};

// The pictures at the image positions the tree's items name; positions without one stay empty.
const std::map<int, const char*> kGroupPictures = {
    {2, "input-keyboard-symbolic"},  {10, "video-display-symbolic"},   {11, "view-grid-symbolic"},
    {12, "image-x-generic-symbolic"}, {13, "zoom-fit-best-symbolic"},   {16, "lumen-measure"},
    {17, "lumen-point-square"},       {19, "emblem-documents-symbolic"}, {21, "printer-symbolic"},
    {23, "preferences-desktop-wallpaper-symbolic"}, {24, "folder-remote-symbolic"}, {25, "folder-symbolic"}};
constexpr int kPictureCount = 26;

constexpr int kMeasureBoxItem = 25;
constexpr int kFolderItem = 46;

}  // namespace

IMPLEMENT_DYNCREATE(COptionsGeneral, CPropertyPage)

BEGIN_MESSAGE_MAP(COptionsGeneral, CPropertyPage)
  ON_CONTROL(CTreeOptionsCtrl::kItemChanged, COptionsGeneral::IDC_TREE, &COptionsGeneral::OnTreeChanged)
END_MESSAGE_MAP()

COptionsGeneral::COptionsGeneral() : CPropertyPage(IDD) {}

CTreeOptionsCtrl::HITEM COptionsGeneral::Item(int number) const {
  auto it = items_.find(number);
  return it == items_.end() ? nullptr : it->second;
}

BOOL COptionsGeneral::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  std::string heading;
  if (State && State->GetTranslatedString(7, 0, &heading)) SetDlgItemText(IDC_HEADING, heading.c_str());
  m_ctrlTree.SetUseThemes(IsWindowsXPOrLater());
  MakeGroupPictures();
  m_ctrlTree.DeleteAllItems();
  if (State) {
    m_nSnapTolerance = State->SnapTolerance;
    m_clrBackground = State->CustomBackColor;
    m_clrSnap = State->SnapColor;
    m_strXRefFolders = State->XRefFolders;
  }
  InsertItems();
  for (const auto& [number, item] : items_) {
    if (item->kind == Kind::kGroup && number != kMeasureBoxItem) m_ctrlTree.Expand(item, true);
  }
  if (CTreeOptionsCtrl::HITEM first = Item(10)) m_ctrlTree.EnsureVisible(first);
  UpdateData(FALSE);
  return TRUE;
}

void COptionsGeneral::MakeGroupPictures() {
  if (!GroupPictures.GetSafeHandle()) {
    GroupPictures.Create(16, 16, ILC_COLOR32, kPictureCount, 0);
    for (int i = 0; i < kPictureCount; ++i) {
      QImage picture(16, 16, QImage::Format_ARGB32);
      picture.fill(Qt::transparent);
      const auto named = kGroupPictures.find(i);
      if (named != kGroupPictures.end()) picture = PictureByName(named->second).pixmap(16, 16).toImage();
      lumen::ui::detail::ImageListAddPicture(GroupPictures.GetSafeHandle(), picture);
    }
  }
  m_ctrlTree.SetImageList(&GroupPictures);
}

void COptionsGeneral::InsertItems() {
  items_.clear();
  FolderItems = {};
  for (const TreeEntry& entry : kTree) {
    CTreeOptionsCtrl::HITEM parent = nullptr;
    if (entry.parent != 0) {
      parent = Item(entry.parent);
      // A group that could not be made takes its subtree with it.
      if (!parent) continue;
    }
    std::string label = kDefaultLabels.at(entry.label);
    if (State) State->GetTranslatedString(7, entry.label, &label);
    const int value = State && entry.preference ? State->*entry.preference : 0;
    CTreeOptionsCtrl::HITEM item = nullptr;
    switch (entry.kind) {
      case Kind::kGroup: item = m_ctrlTree.InsertGroup(label, entry.image, parent); break;
      case Kind::kCheckBox:
        item = m_ctrlTree.InsertCheckBox(label, parent, entry.inverted ? value == 0 : value != 0);
        break;
      case Kind::kRadioButton: item = m_ctrlTree.InsertRadioButton(label, parent, value == entry.radio_value); break;
      case Kind::kColour:
        item = m_ctrlTree.InsertItem(label, entry.image, parent);
        m_ctrlTree.AddColorSelector(item);
        break;
      case Kind::kEdit:
        item = m_ctrlTree.InsertItem(label, entry.image, parent);
        m_ctrlTree.AddEditBox(item);
        break;
      case Kind::kFolder:
        for (int i = 0; i < 5; ++i) {
          FolderItems[static_cast<size_t>(i)] = m_ctrlTree.InsertItem(label + std::to_string(i + 1), entry.image, parent);
          m_ctrlTree.AddFolderEditBox(FolderItems[static_cast<size_t>(i)]);
        }
        item = FolderItems[0];
        break;
      case Kind::kPlain: break;
    }
    if (item) items_[entry.label] = item;
  }
}

void COptionsGeneral::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  if (dx->m_bSaveAndValidate && m_ctrlTree.m_hWnd) m_ctrlTree.DestroyOldChildControl();
  DDX_Control(dx, IDC_TREE, m_ctrlTree);
  if (CTreeOptionsCtrl::HITEM tolerance = Item(34)) DDX_TreeEdit(dx, IDC_TREE, tolerance, m_nSnapTolerance);
  if (CTreeOptionsCtrl::HITEM back = Item(13)) DDX_TreeColor(dx, IDC_TREE, back, m_clrBackground);
  if (CTreeOptionsCtrl::HITEM snap = Item(14)) DDX_TreeColor(dx, IDC_TREE, snap, m_clrSnap);
  for (size_t i = 0; i < FolderItems.size(); ++i) {
    if (FolderItems[i]) DDX_TreeEdit(dx, IDC_TREE, FolderItems[i], m_strXRefFolders[i]);
  }
}

BOOL COptionsGeneral::OnApply() {
  if (!UpdateData(TRUE)) return FALSE;
  if (State) {
    int raster_scale = 0;
    for (const TreeEntry& entry : kTree) {
      CTreeOptionsCtrl::HITEM item = Item(entry.label);
      if (!item || !entry.preference) continue;
      BOOL checked = FALSE;
      if (entry.kind == Kind::kCheckBox && m_ctrlTree.GetCheckBox(item, checked)) {
        State->*entry.preference = entry.inverted ? !checked : checked ? 1 : 0;
      } else if (entry.kind == Kind::kRadioButton && m_ctrlTree.GetRadioButton(item, checked) && checked) {
        raster_scale = entry.radio_value;
      }
    }
    State->RasterScaleType = raster_scale;
    State->CustomBackColor = m_clrBackground;
    State->SnapColor = m_clrSnap;
    State->SnapTolerance = m_nSnapTolerance;
    State->XRefFolders = m_strXRefFolders;
    if (!State->StoreISAPI) {
      // Server addresses are no longer kept: the stored ones go at once.
      std::string empty;
      State->ExchangeProfileString(true, "Preferences", "ISAPI", &empty);
      State->ExchangeProfileString(true, "Preferences", "Upload", &empty);
    }
  }
  return CPropertyPage::OnApply();
}

}  // namespace lumen::control
