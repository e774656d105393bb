// The block list pane as a user meets it: the page's blocks under a bold root, a block that names
// only a file listed by the file's name with the page icon, check boxes that follow the space key,
// the drawn state kept by the document, and a tree emptied without a document.
#include <gtest/gtest.h>

#include "control/frame/tests/document_panes_fixture.h"

namespace lumen::control {
namespace {

// Shortcuts to the pane and its tree, on top of the base fixture that supplies the frame and the
// input driver.
class BlockListPaneTest : public DocumentPanesTest {
 protected:
  CBlockListPane& Pane() { return frame_->BlockListPane; }
  CBlockBarTreeControl& Tree() { return Pane().Tree; }
  // Two blocks, each a header record followed by eight zero bytes of data. The first has a file
  // but no name, the second a name alone. The type is a parameter because the tests expect type 3
  // to redraw its marks at once and type 2 only at the next fill.
  static cs::Document Blocks(int doc_type) {
    cs::Page page;
    page.records = {
        cs::VectorBlock({.name = "", .file = "C:\\refs\\pump.dwg", .kind = "Reference"}),
        cs::Data(16, std::vector<uint8_t>(8, 0)),
        cs::VectorBlock({.name = "Frame"}),
        cs::Data(16, std::vector<uint8_t>(8, 0)),
    };
    cs::Document document;
    document.doc_type = doc_type;
    document.layouts = {{"Model", {page}}};
    return document;
  }
  std::vector<HTREEITEM> Children(HTREEITEM root) {
    std::vector<HTREEITEM> items;
    for (HTREEITEM i = Tree().GetChildItem(root); i; i = Tree().GetNextSiblingItem(i)) items.push_back(i);
    return items;
  }
  // A tree item keeps its state image number in bits 12 to 15, so a state of 0x2000 gives 2 after
  // the mask and the shift.
  UINT Mark(HTREEITEM item) { return (Tree().GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12; }
};

TEST_F(BlockListPaneTest, BlocksStandUnderABoldRootByNameOrTheirFilesName) {
  CPanorelView* view = OpenOnTab(Blocks(3), "blocks.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_BLOCK_LIST);
  HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Tree().GetItemData(root), 0u);
  EXPECT_EQ(Tree().GetItemState(root, TVIS_BOLD | TVIS_EXPANDED), TVIS_BOLD | TVIS_EXPANDED);
  EXPECT_EQ(Tree().GetNextSiblingItem(root), nullptr) << "one level under one root";
  const std::vector<HTREEITEM> items = Children(root);
  ASSERT_EQ(items.size(), 2u);
  struct Expected {
    const char* text;
    int icon;
    DWORD_PTR data;
  };
  // Item data counts from 1, leaving 0 for the root: data 1 belongs to the document's block 0 and
  // data 2 to block 1. The file name is the last part of its path.
  const Expected expected[] = {{"pump.dwg", CBlockListPane::kFileIcon, 1}, {"Frame", CBlockListPane::kBlockIcon, 2}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(Tree().GetItemText(items[i]), expected[i].text);
    int image = -1, selected = -1;
    ASSERT_TRUE(Tree().GetItemImage(items[i], image, selected));
    EXPECT_EQ(image, expected[i].icon);
    EXPECT_EQ(selected, expected[i].icon);
    EXPECT_EQ(Tree().GetItemData(items[i]), expected[i].data);
    EXPECT_EQ(Mark(items[i]), CBlockBarTreeControl::kShownImage);
  }
}

TEST_F(BlockListPaneTest, TheSpaceKeySwitchesTheSelectedBlockAndTheDocumentKeepsItsState) {
  CPanorelView* view = OpenOnTab(Blocks(3), "switch.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_BLOCK_LIST);
  HTREEITEM root = Tree().GetRootItem();
  const std::vector<HTREEITEM> items = Children(root);
  ASSERT_EQ(items.size(), 2u);
  CDocumentFile* document = view->Document;

  // The root stands for no block.
  Tree().SelectItem(root);
  driver_.PressKey(Tree().m_hWnd, VK_SPACE);
  // Starts at a value that is neither shown nor hidden, so the check passes only if the call wrote
  // an answer.
  int shown = -1;
  ASSERT_TRUE(document->GetBlockVisible(1, &shown));
  EXPECT_EQ(shown, 1);

  Tree().SelectItem(items[1]);
  driver_.PressKey(Tree().m_hWnd, VK_SPACE);
  ASSERT_TRUE(document->GetBlockVisible(1, &shown));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Mark(items[1]), CBlockBarTreeControl::kHiddenImage);
  // Called directly this time; it must undo what the space key did, in the document and in the
  // mark.
  EXPECT_TRUE(Tree().ToggleSelectedBlock());
  ASSERT_TRUE(document->GetBlockVisible(1, &shown));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Mark(items[1]), CBlockBarTreeControl::kShownImage);
  ASSERT_TRUE(document->GetBlockVisible(0, &shown));
  EXPECT_EQ(shown, 1) << "the other block is left alone";

  // The drawn state is the document's own: a refill reads it back.
  Tree().SelectItem(items[0]);
  EXPECT_TRUE(Tree().ToggleSelectedBlock());
  Pane().Fill(view, document, 0);
  // The items are fetched again from the root, since handles taken before the fill may no longer
  // name anything.
  EXPECT_EQ(Mark(Children(Tree().GetRootItem())[0]), CBlockBarTreeControl::kHiddenImage);
}

TEST_F(BlockListPaneTest, OtherDocumentsKeepTheirMarksUntilTheNextFill) {
  CPanorelView* view = OpenOnTab(Blocks(2), "raster.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_BLOCK_LIST);
  // Reading with at() makes a missing second block fail the test with an exception instead of
  // reading past the end.
  HTREEITEM block = Children(Tree().GetRootItem()).at(1);
  Tree().SelectItem(block);
  EXPECT_TRUE(Tree().ToggleSelectedBlock());
  int shown = -1;
  ASSERT_TRUE(view->Document->GetBlockVisible(1, &shown));
  EXPECT_EQ(shown, 0);
  // The document already has the block hidden while the mark still says shown; the fill that
  // follows brings the two together.
  EXPECT_EQ(Mark(block), CBlockBarTreeControl::kShownImage);
  Pane().Fill(view, view->Document, 0);
  EXPECT_EQ(Mark(Children(Tree().GetRootItem()).at(1)), CBlockBarTreeControl::kHiddenImage);

  frame_->ActivateDocument(nullptr, nullptr);
  EXPECT_EQ(Tree().GetCount(), 0u);
  // The emptied tree has no selected block left, so there is nothing to switch and the call
  // reports false.
  EXPECT_FALSE(Tree().ToggleSelectedBlock());
}

}  // namespace
}  // namespace lumen::control
