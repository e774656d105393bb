// The pen-table and layers dialog flows of the main form, against a scripted control whose pens and
// layers hold the values these flows must cope with; the list cells are read as the user sees them.
#include <gtest/gtest.h>

#include "host/lumen_main.h"
#include "scripted_lumen.h"

namespace lumen::host {
namespace {

using test::ScriptedLumen;

class HostDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.Lumen().Attach(lumen_.get());
    form_.SetDialogs(&layers_, &pens_);
  }
  void TearDown() override { form_.Lumen().Attach(nullptr); }
  // Runs a menu flow whose dialog `answer` works on and closes with its result.
  void Run(void (TLumen_main::*flow)(), std::function<int(QDialog*)> answer) {
    form_.show_modal = std::move(answer);
    (form_.*flow)();
  }
  static void Select(ReportList* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows) list->selectionModel()->select(list->model()->index(row, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  std::vector<std::string> LogFrom(size_t start) const {
    return std::vector<std::string>(lumen_->log.begin() + static_cast<long>(start), lumen_->log.end());
  }

  ComPtr<ScriptedLumen> lumen_ = MakeComObject<ScriptedLumen>();
  TLumen_main form_;
  TLayersDialog layers_{&form_};
  TPenTableDialog pens_{&form_};
};

TEST_F(HostDialogs, PenRowsShowTheControlsPensAndOkWritesThemBack) {
  lumen_->pens = {{1, 0, 0.5, 0x0000FF}, {2, -1, 1, 0xFFFFFFFFu}, {7, 4, 0.25, 0x408000}};
  lumen_->restored_pens = lumen_->pens;
  ReportList* view = pens_.PenView;
  Run(&TLumen_main::mnuPenTableClick, [&](QDialog*) {
    EXPECT_EQ(lumen_->log, std::vector<std::string>{"call 163"});
    EXPECT_EQ(view->rowCount(), 3);
    const QStringList expected[] = {{"1", "0", "0.5", "255"}, {"2", "-1", "1", "-1"}, {"7", "4", "0.25", "4227072"}};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column) EXPECT_EQ(view->Text(row, column), expected[row][column]);
    // The colour column is a swatch of the row's colour; -1 is white.
    EXPECT_EQ(view->item(0, TPenTableDialog::kColor)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(view->item(1, TPenTableDialog::kColor)->background().color(), QColor(Qt::white));
    EXPECT_EQ(view->item(2, TPenTableDialog::kColor)->background().color(), QColor(0, 128, 64));
    EXPECT_EQ(view->item(0, TPenTableDialog::kStyle)->background().color(), QColor(Qt::white));
    // Selecting the pen of colour -1 shows a white shape and the default style.
    Select(view, {1});
    EXPECT_EQ(pens_.ShpColor->Colour(), QColor(Qt::white));
    EXPECT_EQ(pens_.CmbStyle->currentIndex(), 0);
    Select(view, {2});
    EXPECT_EQ(pens_.CmbStyle->currentIndex(), 5);
    EXPECT_EQ(pens_.EdtWidth->text(), "0.25");
    // A colour chosen for the first pen.
    Select(view, {0});
    pens_.choose_colour = [](const QColor&) { return QColor(0x12, 0x34, 0x56); };
    pens_.ShpColorMouseUp();
    return QDialog::Accepted;
  });
  EXPECT_EQ(lumen_->pens[0].colour, 0x563412u);
  EXPECT_EQ(lumen_->pens[1].colour, 0xFFFFFFFFu);  // -1 written back is the same colour
  EXPECT_EQ(lumen_->pens[2].width, 0.25);
  EXPECT_EQ(lumen_->pens[2].style, 4);
  EXPECT_EQ(lumen_->pen_table_enable, 1);
  EXPECT_EQ(lumen_->log.back(), "call 196");
}

TEST_F(HostDialogs, StyleAndWidthChangesGoToEverySelectedPen) {
  lumen_->pens = {{1, 0, 0.5, 0}, {2, 1, 1, 0}, {3, 2, 2, 0}, {4, 3, 3, 0}};
  lumen_->restored_pens = lumen_->pens;
  Run(&TLumen_main::mnuPenTableClick, [&](QDialog*) {
    Select(pens_.PenView, {0, 1, 3});
    // Showing the first selected row changes none of the others.
    EXPECT_EQ(pens_.PenView->Text(1, TPenTableDialog::kWidth), "1");
    pens_.CmbStyle->setCurrentIndex(3);  // the dotted line: style 2
    pens_.EdtWidth->setText("2.5");
    return QDialog::Accepted;
  });
  for (int pen : {0, 1, 3}) {
    EXPECT_EQ(lumen_->pens[pen].style, 2) << pen;
    EXPECT_EQ(lumen_->pens[pen].width, 2.5) << pen;
  }
  EXPECT_EQ(lumen_->pens[2].width, 2);
}

// Cancel undoes the dialog: the pens restored and the pen table on or off as it was before.
TEST_F(HostDialogs, CancelRestoresThePensAndLeavesThePenTableAsItWas) {
  for (int32_t enabled : {1, 0}) {
    lumen_->log.clear();
    lumen_->pens = {{1, 0, 0.5, 0}};
    lumen_->restored_pens = {{1, 3, 0.75, 255}};
    lumen_->pen_table_enable = enabled;
    Run(&TLumen_main::mnuPenTableClick, [&](QDialog*) {
      Select(pens_.PenView, {0});
      pens_.EdtWidth->setText("9");
      return QDialog::Rejected;
    });
    const std::string put = "put 72=" + std::to_string(enabled);
    EXPECT_EQ(lumen_->log, (std::vector<std::string>{"call 163", "call 163", put, "call 196"})) << enabled;
    EXPECT_EQ(lumen_->pens[0].width, 0.75);
    EXPECT_EQ(lumen_->pen_table_enable, enabled);
  }
}

TEST_F(HostDialogs, LayerStatesShowAndOkWritesZeroForUnknownStates) {
  lumen_->layers = {{"Walls", 255, 1}, {"Doors", 16711680, 0}, {"Odd", 0, 2}};
  ReportList* view = layers_.LayerView;
  Run(&TLumen_main::Layers1Click, [&](QDialog*) {
    const QStringList expected[] = {{"1", "Walls", "255", "On"}, {"2", "Doors", "16711680", "Off"}, {"3", "Odd", "0", ""}};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column) EXPECT_EQ(view->Text(row, column), expected[row][column]);
    EXPECT_EQ(view->item(1, TLayersDialog::kColor)->background().color(), QColor(0, 0, 255));
    return QDialog::Accepted;
  });
  EXPECT_EQ(lumen_->log, (std::vector<std::string>{"put 216(0)=1", "put 216(1)=0", "put 216(2)=0", "call 196"}));
}

TEST_F(HostDialogs, ToggleFlipsEachSelectedLayerAndAllOnOffSetEveryRow) {
  lumen_->layers = {{"a", 0, 1}, {"b", 0, 0}, {"c", 0, 2}, {"d", 0, 1}};
  Run(&TLumen_main::Layers1Click, [&](QDialog*) {
    Select(layers_.LayerView, {0, 1, 2});
    layers_.BtnToggleClick();
    const char* after[] = {"Off", "On", "On", "On"};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(layers_.LayerView->Text(row, TLayersDialog::kOnOff), after[row]);
    layers_.BtnAllOffClick();
    for (int row = 0; row < 4; ++row) EXPECT_EQ(layers_.LayerView->Text(row, TLayersDialog::kOnOff), "Off");
    layers_.BtnAllOnClick();
    Select(layers_.LayerView, {3});
    layers_.BtnToggleClick();
    return QDialog::Accepted;
  });
  EXPECT_EQ(lumen_->layers[0].state, 1);
  EXPECT_EQ(lumen_->layers[3].state, 0);
}

TEST_F(HostDialogs, CancelKeepsTheStatesTheLayersHadBeforeTheDialog) {
  lumen_->layers = {{"a", 0, 1}, {"b", 0, 1}, {"c", 0, 2}};
  Run(&TLumen_main::Layers1Click, [&](QDialog*) {
    layers_.BtnAllOffClick();
    return QDialog::Accepted;
  });
  lumen_->layers[2].state = 2;
  const size_t start = lumen_->log.size();
  Run(&TLumen_main::Layers1Click, [&](QDialog*) {
    layers_.BtnAllOnClick();
    return QDialog::Rejected;
  });
  // The states of the earlier OK stand; the layer whose state was unknown is left alone.
  EXPECT_EQ(LogFrom(start), (std::vector<std::string>{"put 216(0)=0", "put 216(1)=0", "call 196"}));
  EXPECT_EQ(lumen_->layers[0].state, 0);
}

// The View toggles read the member and write the other of 0 and 1; any other value is left alone,
// while the item's check mark flips on every click.
TEST_F(HostDialogs, TogglesWriteTheOtherOfZeroAndOneAndLeaveOtherValues) {
  struct Case {
    const char* item;
    DISPID member;
    int32_t index;
  };
  const Case cases[] = {{"mnuMenu", kShowCommandBar, 0},          {"mnuControlBar", kShowCommandBar, 1},
                        {"mnuMarkupToolbar", kShowCommandBar, 2}, {"MeasureToolbar1", kShowCommandBar, 7},
                        {"mnuStatusBar", kStatusBar, -1},         {"mnuBirdseyeview", kBirdseyeEnable, -1},
                        {"mnuMagnifyerwindow", kMagnifierEnable, -1}, {"mnuFlipX", kFlipX, -1},
                        {"mnuFlipY", kFlipY, -1}};
  for (const Case& c : cases) {
    for (const auto& [before, after] : {std::pair{0, 1}, {1, 0}, {2, 2}, {-1, -1}}) {
      lumen_->values[{c.member, c.index}] = before;
      lumen_->log.clear();
      form_.Item(c.item)->trigger();
      EXPECT_EQ((lumen_->values[{c.member, c.index}]), after) << c.item << " from " << before;
      EXPECT_EQ(lumen_->log.size(), before == after ? 0u : 1u) << c.item;
    }
  }
  QAction* status = form_.Item("mnuStatusBar");
  const bool checked = status->isChecked();
  status->trigger();
  EXPECT_NE(status->isChecked(), checked);
}

TEST_F(HostDialogs, PageDownStopsAtTheLastPageUnlessTheCountIsUnknown) {
  lumen_->values[{kActiveLayout, -1}] = 0;
  const std::tuple<int32_t, int32_t, int32_t> cases[] = {{3, 1, 2}, {3, 3, 3}, {-1, 5, 6}, {0, 0, 0}};
  for (const auto& [pages, page, after] : cases) {
    lumen_->values[{kLayoutPages, 0}] = pages;
    lumen_->values[{kActivePage, -1}] = page;
    form_.mnuPageDownClick();
    EXPECT_EQ((lumen_->values[{kActivePage, -1}]), after) << pages << " pages, page " << page;
  }
  lumen_->values[{kActivePage, -1}] = 0;
  form_.mnuPageUpClick();
  EXPECT_EQ((lumen_->values[{kActivePage, -1}]), 0);
}

}  // namespace
}  // namespace lumen::host
