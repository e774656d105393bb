// The layer list pane as a user meets it: the page's layers with colour and state, swatches drawn
// in the colour column, the on, off, toggle and restore buttons acting on the selected rows or on
// all, by layer name whatever the sort order, and buttons disabled while there is no layer.
#include <gtest/gtest.h>

#include "control/frame/tests/document_panes_fixture.h"
#include "kernel/system_colors.h"

namespace lumen::control {
namespace {

class LayerListPaneTest : public DocumentPanesTest {
 protected:
  CLayerListPane& Pane() { return frame_->LayerListPane; }
  static cs::Document Layers(std::vector<cs::Layer> layers) {
    cs::Page page;
    page.layers = std::move(layers);
    cs::Document document;
    document.layouts = {{"Model", {page}}};
    return document;
  }
  int RowOf(const std::string& name) {
    for (int row = 0; row < Pane().List.GetItemCount(); ++row)
      if (Pane().List.GetItemText(row, 0) == name) return row;
    return -1;
  }
  std::string StateOf(const std::string& name) { return Pane().List.GetItemText(RowOf(name), 2); }
  int LayerOn(CDocumentFile* document, const std::string& name) {
    int on = -1;
    document->GetLayerState(document->FindLayer(name), &on);
    return on;
  }
  void Select(std::initializer_list<const char*> names) {
    for (int row = 0; row < Pane().List.GetItemCount(); ++row) Pane().List.SetItemState(row, 0, LVIS_SELECTED);
    for (const char* name : names) Pane().List.SetItemState(RowOf(name), LVIS_SELECTED, LVIS_SELECTED);
  }
  void Push(UINT id) { driver_.ClickButton(Pane().m_hWnd, static_cast<int>(id)); }
};

TEST_F(LayerListPaneTest, TheButtonsActOnTheSelectedLayersOrAllOfThemByName) {
  CPanorelView* view = OpenOnTab(Layers({{1, 1, RGB(255, 0, 0), "Walls"},
                                         {2, 1, RGB(0, 0, 255), "Doors"},
                                         {3, 0, 0xFFFFFF, "Notes"},
                                         {4, 1, RGB(0, 128, 0), "Grid"}}),
                                 "layers.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_LAYER_LIST);
  CDocumentFile* document = view->Document;
  ASSERT_EQ(Pane().List.GetItemCount(), 4);
  EXPECT_EQ(Pane().List.GetItemText(0, 0), "Walls");
  EXPECT_EQ(Pane().List.GetItemText(0, 1), "255");
  EXPECT_EQ(Pane().List.GetItemText(2, 1), "16777215");
  EXPECT_EQ(StateOf("Walls"), "On");
  EXPECT_EQ(StateOf("Notes"), "Off");
  EXPECT_TRUE(::IsWindowEnabled(Pane().Buttons[0].m_hWnd));

  // Sorted by name, descending: the rows move, the commands still find their layers by name.
  Pane().List.SortByColumn(0);
  EXPECT_EQ(Pane().List.GetItemText(0, 0), "Walls");
  EXPECT_EQ(Pane().List.GetItemText(3, 0), "Doors");
  Select({"Doors", "Grid"});
  Push(CLayerListPane::kLayersOff);
  EXPECT_EQ(LayerOn(document, "Doors"), 0);
  EXPECT_EQ(LayerOn(document, "Grid"), 0);
  EXPECT_EQ(LayerOn(document, "Walls"), 1);
  EXPECT_EQ(StateOf("Doors"), "Off");
  EXPECT_EQ(StateOf("Walls"), "On");

  Select({"Walls"});
  Push(CLayerListPane::kToggleLayers);
  EXPECT_EQ(LayerOn(document, "Walls"), 0);
  Select({});
  Push(CLayerListPane::kLayersOn);
  for (const char* name : {"Walls", "Doors", "Notes", "Grid"}) EXPECT_EQ(LayerOn(document, name), 1) << name;

  // Restore gives every layer the state it was loaded with.
  Push(CLayerListPane::kRestoreLayers);
  EXPECT_EQ(LayerOn(document, "Notes"), 0);
  EXPECT_EQ(StateOf("Notes"), "Off");
  EXPECT_EQ(LayerOn(document, "Walls"), 1);
}

TEST_F(LayerListPaneTest, NamesThatDifferOnlyInCaseReachTheFirstOfThem) {
  CPanorelView* view = OpenOnTab(Layers({{1, 1, 0, "Level"}, {2, 1, 0, "LEVEL"}}), "case.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_LAYER_LIST);
  Select({"LEVEL"});
  Push(CLayerListPane::kLayersOff);
  int on = -1;
  view->Document->GetLayerState(0, &on);
  EXPECT_EQ(on, 0);
  view->Document->GetLayerState(1, &on);
  EXPECT_EQ(on, 1);
}

TEST_F(LayerListPaneTest, ADocumentWithoutLayersLeavesTheListEmptyAndTheButtonsDisabled) {
  CPanorelView* view = OpenOnTab(Layers({}), "none.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_LAYER_LIST);
  EXPECT_EQ(Pane().List.GetItemCount(), 0);
  for (CButton& button : Pane().Buttons) EXPECT_FALSE(::IsWindowEnabled(button.m_hWnd));
  EXPECT_FALSE(Pane().IsCommandEnabled(CLayerListPane::kRestoreLayers));
}

TEST_F(LayerListPaneTest, TheColourColumnShowsASwatchFramedInTheInverseOfTheWindow) {
  CPanorelView* view = OpenOnTab(Layers({{1, 1, RGB(255, 0, 0), "Red"}, {2, 1, 0xFFFFFF, "White"}}), "swatch.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_LAYER_LIST);
  Pane().List.SetColumnWidth(1, 60);
  RECT red{}, white{};
  ASSERT_TRUE(Pane().List.GetItemRect(0, &red, 0));
  ASSERT_TRUE(Pane().List.GetItemRect(1, &white, 0));
  const int left = Pane().List.GetColumnWidth(0);
  const QImage shown = driver_.Grab(Pane().List.m_hWnd);
  auto pixel = [&](int x, int y) {
    const QRgb p = shown.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
  const int middle = left + 30;
  EXPECT_EQ(pixel(middle, (red.top + red.bottom) / 2), RGB(255, 0, 0));
  EXPECT_EQ(pixel(middle, (white.top + white.bottom) / 2), RGB(255, 255, 255));
  // Across the white row: the cell in the window colour, the swatch's frame in its inverse, then the
  // white swatch.
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF inverse = RGB(255 - GetRValue(window), 255 - GetGValue(window), 255 - GetBValue(window));
  const int y = (white.top + white.bottom) / 2;
  EXPECT_EQ(pixel(left + 5, y), window) << "the cell around the swatch";
  int frame = -1;
  for (int x = left + 5; x < middle && frame < 0; ++x)
    if (pixel(x, y) != window) frame = x;
  ASSERT_GT(frame, left + 5);
  EXPECT_EQ(pixel(frame, y), inverse);
  EXPECT_EQ(pixel(frame + 2, y), RGB(255, 255, 255));
}

}  // namespace
}  // namespace lumen::control
