// The block list pane: the tree of the current page's blocks with their drawn state, its pictures,
// and switching a block on or off from the tree.
#include "control/frame/block_list_pane.h"

#include <algorithm>
#include <string>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/frame/pane_pictures.h"
#include "control/view/panorel_view.h"
#include "gdi/gdi.h"
#include "interfaces/engine_types.h"

namespace lumen::control {

namespace {

// The longest block name and file name the tree takes, as the engine's buffers hold them.
constexpr size_t kNameBytes = 63, kFileBytes = 259;

// The first `bytes` bytes of the text, never ending inside a character.
std::string CutText(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// 0 a small hierarchy, 1 a magenta cube, 5 a page; 2 to 4 are not used.
void DrawBlockIcon(HDC dc, int x, int index) {
  FillFramedRect(dc, x, 0, x + 16, 16, kLightGrey, kLightGrey);
  switch (index) {
    case 0:
      FillFramedRect(dc, x + 1, 1, x + 7, 6, RGB(255, 255, 0), RGB(0, 0, 0));
      FillFramedRect(dc, x + 8, 6, x + 14, 10, RGB(255, 255, 255), RGB(0, 0, 0));
      FillFramedRect(dc, x + 8, 11, x + 14, 15, RGB(255, 255, 255), RGB(0, 0, 0));
      FillFramedRect(dc, x + 3, 6, x + 4, 14, RGB(0, 0, 0), RGB(0, 0, 0));
      break;
    case 1:
      FillFramedRect(dc, x + 2, 5, x + 12, 15, RGB(255, 0, 255), RGB(96, 0, 96));
      FillFramedRect(dc, x + 5, 2, x + 15, 5, RGB(255, 128, 255), RGB(96, 0, 96));
      FillFramedRect(dc, x + 12, 2, x + 15, 12, RGB(192, 0, 192), RGB(96, 0, 96));
      break;
    case 5:
      FillFramedRect(dc, x + 3, 1, x + 13, 15, RGB(255, 255, 255), RGB(0, 0, 0));
      for (int y = 4; y < 13; y += 3) FillFramedRect(dc, x + 5, y, x + 11, y + 1, RGB(0, 0, 128), RGB(0, 0, 128));
      break;
    default: break;
  }
}

// 1 a checked box, 2 an empty box, on white.
void DrawStateBox(HDC dc, int x, int index) {
  FillFramedRect(dc, x, 0, x + 13, 11, RGB(255, 255, 255), RGB(255, 255, 255));
  if (index == 0) return;
  FillFramedRect(dc, x + 1, 0, x + 12, 11, RGB(255, 255, 255), RGB(0, 0, 0));
  if (index == 1) {
    for (int i = 0; i < 3; ++i) FillFramedRect(dc, x + 3 + i, 4 + i, x + 4 + i, 6 + i, RGB(0, 0, 0), RGB(0, 0, 0));
    for (int i = 0; i < 4; ++i) FillFramedRect(dc, x + 6 + i, 6 - i, x + 7 + i, 8 - i, RGB(0, 0, 0), RGB(0, 0, 0));
  }
}

}  // namespace

// --- The tree ---

bool CBlockBarTreeControl::ToggleSelectedBlock() {
  HTREEITEM item = GetSelectedItem();
  if (!item || !Document || !View) return false;
  const DWORD_PTR data = GetItemData(item);
  if (data == 0) return false;
  const int index = static_cast<int>(data) - 1;
  int shown = 0;
  if (!Document->GetBlockVisible(index, &shown)) return false;
  Document->SetBlockVisible(index, shown ? 0 : 1);
  // Only vector documents read the state back; others keep the mark until the next fill.
  if (Document->DocType == lumen::kv::Vector_2D || Document->DocType == lumen::kv::Vector_3D) {
    SetItemState(item, INDEXTOSTATEIMAGEMASK(shown ? kHiddenImage : kShownImage), TVIS_STATEIMAGEMASK);
  }
  View->RedrawAll();
  return true;
}

BOOL CBlockBarTreeControl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam) : nullptr;
  if (!header) return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
  switch (header->code) {
    case TVN_KEYDOWN:
      if (reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey == VK_SPACE) ToggleSelectedBlock();
      // The key goes on to the tree's default handling.
      if (result) *result = 0;
      return TRUE;
    case NM_DBLCLK: {
      const bool handled = Document && View;
      ToggleSelectedBlock();
      if (result) *result = handled ? 1 : 0;
      return TRUE;
    }
    case TVN_SELCHANGED:
      // A selection would show its block only in the view's block display mode, which stays off.
      if (View && View->BlockDisplay) View->RedrawAll();
      if (result) *result = 0;
      return TRUE;
    default: return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
  }
}

// --- The pane ---

int CBlockListPane::OnCreate(LPCREATESTRUCT cs) {
  if (CPaneWindow::OnCreate(cs) == -1) return -1;
  if (!Tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                   RECT{0, 0, 0, 0}, this, kTreeId)) {
    return -1;
  }
  Icons.Create(16, 16, ILC_COLOR24 | ILC_MASK, 6, 0);
  AddPictureStrip(&Icons, 6, 16, 16, kLightGrey, DrawBlockIcon);
  States.Create(13, 11, ILC_COLOR24 | ILC_MASK, 3, 0);
  AddPictureStrip(&States, 3, 13, 11, RGB(255, 255, 255), DrawStateBox);
  Tree.SetImageList(&Icons, TVSIL_NORMAL);
  Tree.SetImageList(&States, TVSIL_STATE);
  PlaceTree();
  return 0;
}

void CBlockListPane::PlaceTree() { PlaceInset(&Tree); }

void CBlockListPane::OnSize(UINT type, int cx, int cy) {
  CPaneWindow::OnSize(type, cx, cy);
  PlaceTree();
}

void CBlockListPane::Fill(CPanorelView* view, CDocumentFile* document, int force) {
  if (!Tree.m_hWnd) return;
  Tree.DeleteAllItems();
  if (!document) {
    Clear();
    return;
  }
  CPaneWindow::Fill(view, document, force);
  Tree.Document = document;
  Tree.View = view;
  Tree.Is3D = document->Is3DModel != 0 || document->DocType == lumen::kv::Vector_3D;
  BuildItems();
}

void CBlockListPane::Clear() {
  CPaneWindow::Clear();
  Tree.Document = nullptr;
  Tree.View = nullptr;
  if (Tree.m_hWnd) Tree.DeleteAllItems();
}

void CBlockListPane::BuildItems() {
  std::string title = Tree.Is3D ? "Model" : "Blocks";
  if (CControlState* state = Document->Owner) state->GetTranslatedString(0, Tree.Is3D ? 54 : 55, &title);
  HTREEITEM root = Tree.InsertItem(title.c_str(), kRootIcon, kRootIcon, TVI_ROOT, TVI_LAST);
  if (!root) return;
  Tree.SetItemState(root, TVIS_BOLD, TVIS_BOLD);
  Tree.SetItemData(root, 0);
  const int count = Document->GetBlockCount();
  for (int i = 0; i < count; ++i) {
    std::string name, file, kind;
    if (!Document->GetBlockInfo(i, &name, &file, &kind)) continue;
    name = CutText(name, kNameBytes);
    file = CutText(file, kFileBytes);
    if (name.empty() && !file.empty()) name = GetFileNamePart(file.c_str());
    const int icon = file.empty() ? kBlockIcon : kFileIcon;
    HTREEITEM item = Tree.InsertItem(name.c_str(), icon, icon, root, TVI_LAST);
    if (!item) continue;
    Tree.SetItemData(item, static_cast<DWORD_PTR>(i) + 1);
    int shown = 0;
    if (Document->GetBlockVisible(i, &shown)) {
      Tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(shown ? CBlockBarTreeControl::kShownImage
                                                          : CBlockBarTreeControl::kHiddenImage),
                        TVIS_STATEIMAGEMASK);
    }
  }
  Tree.Expand(root, TVE_EXPAND);
}

}  // namespace lumen::control
