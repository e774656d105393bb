// What a person meets in the frame: a real picture for every command of every command table (and
// a contact sheet of them all to look at), a tooltip and a status-bar prompt on every button, titles
// that are words rather than internal names, and a shipped translation file that holds every text
// the frame and its windows ask for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "com/registry_value.h"
#include "control/frame/command_pictures.h"
#include "control/frame/frame_resources.h"
#include "control/frame/layer_list_pane.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/document_panes_fixture.h"
#include "control/frame/tests/shipped_texts.h"
#include "control/frame/tool_windows.h"
#include "control/output/print_sheet.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "ui/resources.h"
#include "ui/window_system.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;

std::string ShippedTranslationFile() { return shipped::TranslationFile(); }
using shipped::ReadFile;

void AddMenuCommands(const std::vector<lumen::ui::MenuResourceItem>& items, std::set<UINT>* ids) {
  for (const lumen::ui::MenuResourceItem& item : items) {
    if (!item.items.empty()) AddMenuCommands(item.items, ids);
    else if (item.id != 0) ids->insert(item.id);
  }
}

// Every command of the frame's command tables: its toolbars, the icon strip of commands without a
// bar, its menus and drop-downs, and the layer pane's bar.
std::set<UINT> EveryCommand() {
  std::set<UINT> ids;
  for (UINT bar : {IDR_TOOLBAR_STANDARD, IDR_TOOLBAR_MARKUP, IDR_TOOLBAR_DRAWING, IDR_TOOLBAR_RECTANGULAR,
                   IDR_TOOLBAR_MEASURE_ENTITIES, IDR_TOOLBAR_3D, IDR_TOOLBAR_MEASURE_TOOLS, IDR_TOOLBAR_EXTRA_ICONS}) {
    const std::vector<UINT> commands = ToolbarCommands(bar);
    EXPECT_FALSE(commands.empty()) << "toolbar " << bar;
    ids.insert(commands.begin(), commands.end());
  }
  for (UINT menu : {201u, 246u, 263u, 264u, 270u, 280u}) {
    const lumen::ui::MenuResource* resource = lumen::ui::FindMenuResource(FrameResourceModule(), menu);
    EXPECT_NE(resource, nullptr) << "menu " << menu;
    if (resource) AddMenuCommands(resource->items, &ids);
  }
  for (UINT id : {CLayerListPane::kLayersOn, CLayerListPane::kLayersOff, CLayerListPane::kToggleLayers,
                  CLayerListPane::kRestoreLayers}) {
    ids.insert(id);
  }
  return ids;
}

// The picture as a bar shows it, 16 pixels square: how many of its pixels are drawn.
int DrawnPixels(const QIcon& icon) {
  const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
  }
  return drawn;
}

TEST(CommandPicturesTest, EveryCommandOfEveryTableHasAPictureAndTheSheetShowsThemAll) {
  lumen::ui::detail::EnsureApplication();
  const std::set<UINT> commands = EveryCommand();
  const lumen::control::CTranslationTable shipped = [] {
    lumen::control::CTranslationTable table;
    table.LoadText(ReadFile(ShippedTranslationFile()));
    return table;
  }();
  constexpr int kColumns = 6, kCellWidth = 250, kCellHeight = 36;
  const int rows = (static_cast<int>(commands.size()) + kColumns - 1) / kColumns;
  QImage sheet(kColumns * kCellWidth, rows * kCellHeight, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  int cell = 0;
  for (UINT id : commands) {
    const std::string name = CommandPictureName(id);
    ASSERT_FALSE(name.empty()) << "command " << id << " has no picture";
    const QIcon icon = PictureByName(name);
    ASSERT_FALSE(icon.isNull()) << "command " << id << ": no picture " << name;
    // A real picture fills a fair part of its square; a stray dot or an empty frame does not.
    EXPECT_GT(DrawnPixels(icon), 12) << "command " << id << ": " << name;
    const int x = (cell % kColumns) * kCellWidth, y = (cell / kColumns) * kCellHeight;
    painter.drawPixmap(x + 4, y + 6, icon.pixmap(24, 24));
    const std::string tip = shipped.GetText(53, static_cast<int>(id));
    painter.drawText(QRect(x + 34, y, kCellWidth - 36, kCellHeight), Qt::AlignVCenter | Qt::TextWordWrap,
                     QString("%1 %2\n%3").arg(id).arg(QString::fromStdString(tip), QString::fromStdString(name)));
    ++cell;
  }
  painter.end();
  EXPECT_TRUE(sheet.save(QString::fromStdString(std::string(LUMEN_BINARY_DIR) + "/command-pictures.png")));

  // Our own pictures are all valid SVG, and each is used by a command.
  std::set<std::string> used;
  for (UINT id : CommandsWithPictures()) used.insert(CommandPictureName(id));
  const std::vector<std::string> own = OwnPictureNames();
  EXPECT_GT(own.size(), 50u);
  for (const std::string& name : own) {
    EXPECT_FALSE(PictureByName(name).isNull()) << name;
    EXPECT_TRUE(used.count(name) || name == "lumen-overlay") << name << " is drawn but shown by no command";
  }
}

// The triangle point mark is drawn with its base on the first side of its box, the top one on the
// window, and its apex below: the tool's picture points the same way.
TEST(CommandPicturesTest, TheTrianglePointMarkPointsAsTheMarkIsDrawn) {
  lumen::ui::detail::EnsureApplication();
  const QImage image = PictureByName(CommandPictureName(33317)).pixmap(16, 16).toImage();
  auto blue_in_row = [&](int y) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += qAlpha(p) > 128 && qBlue(p) > 180 && qRed(p) < 120 ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(blue_in_row(6), blue_in_row(10)) << "wider near the top than near the bottom";
}

// The arrow tools draw their heads at the line's start (the first press), open or filled, and at
// both ends; the dimension tools end in bars, dots, open or filled arrows. Their names in the shipped
// texts and their pictures (a line drawn from the bottom left) say the same.
TEST(CommandPicturesTest, ArrowAndDimensionToolsAreNamedAndPicturedAsTheyDraw) {
  lumen::ui::detail::EnsureApplication();
  lumen::control::CTranslationTable shipped;
  shipped.LoadText(ReadFile(ShippedTranslationFile()));
  const struct {
    UINT id;
    const char* name;
    bool both;
  } arrows[] = {{32807, "Arrow at the Start", false},
                {32879, "Filled Arrow at the Start", false},
                {32880, "Arrows at Both Ends", true},
                {32881, "Filled Arrows at Both Ends", true}};
  for (const auto& a : arrows) {
    EXPECT_EQ(shipped.GetText(53, static_cast<int>(a.id)), a.name) << a.id;
    const QImage image = PictureByName(CommandPictureName(a.id)).pixmap(16, 16).toImage();
    // Ink in the start (bottom left) and the end (top right) corner: the line alone leaves about 5
    // pixels in each, a head about 13 or more.
    int start = 0, end = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        if (qAlpha(image.pixel(x, y)) <= 128) continue;
        if (x < 7 && y > 8) ++start;
        if (x > 8 && y < 7) ++end;
      }
    EXPECT_GT(start, 9) << a.id << ": a head at the start";
    EXPECT_EQ(end > 9, a.both) << a.id << ": a head at the end only with both ends, " << end << " pixels";
  }
  const struct {
    UINT id;
    const char* name;
    const char* picture;
  } dimensions[] = {{32808, "Dimension with End Bars", "lumen-dimension-bars"},
                    {32886, "Dimension with Dots", "lumen-dimension-dots"},
                    {32887, "Dimension with Open Arrows", "lumen-dimension-open-arrows"},
                    {32888, "Dimension with Filled Arrows", "lumen-dimension-arrows"}};
  for (const auto& d : dimensions) {
    EXPECT_EQ(shipped.GetText(53, static_cast<int>(d.id)), d.name) << d.id;
    EXPECT_EQ(CommandPictureName(d.id), d.picture) << d.id;
  }
  const char* const styles[] = {"Arrow at the Start", "Filled Arrow at the Start", "Arrows at Both Ends",
                                "Filled Arrows at Both Ends", "End Bars", "Dots", "Open Arrows", "Filled Arrows"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(shipped.GetText(78, 26 + i), styles[i]) << "style text " << 26 + i;
}

class WhatAPersonSeesTest : public DocumentPanesTest {
 protected:
  void SetUp() override {
    DocumentPanesTest::SetUp();
    if (HasFatalFailure()) return;
    State().Translation.SetLookupObserver([this](int section, int number) { asked_.insert({section, number}); });
    State().Translation.LoadText(ReadFile(ShippedTranslationFile()));
    frame_->TranslateUI();
  }
  CControlState& State() { return control_->State; }
  // Runs a command that opens a sheet or dialog, cancelling it once it shows.
  void OpenAndCancel(CWnd* target, UINT command, ModalKind kind) {
    driver_.Expect(kind, [](const ModalRequest&) { return ModalAnswer{true, IDCANCEL}; });
    target->SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(driver_.PendingAnswers(), 0u) << "command " << command << " showed nothing";
  }

  std::set<std::pair<int, int>> asked_;
};

bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

TEST_F(WhatAPersonSeesTest, EveryButtonShowsAPictureATooltipAndAPrompt) {
  CCommandBars& bars = *frame_->CommandBars;
  std::vector<CCommandBar*> every;
  for (int i = 1; i < bars.GetCount(); ++i) every.push_back(bars.GetAt(i));
  for (int i = 0; i < bars.GetPopupCount(); ++i) every.push_back(bars.GetPopupAt(i));
  ASSERT_EQ(every.size(), 11u);
  for (CCommandBar* bar : every) {
    for (const CommandBarControl& control : bar->Controls) {
      const std::string where = bar->Name + " " + std::to_string(control.Id);
      EXPECT_FALSE(control.Tooltip.empty()) << where;
      EXPECT_FALSE(IsNumber(control.Tooltip)) << where;
      EXPECT_FALSE(bars.Prompt(control.Id).empty()) << where;
      if (control.Type == CommandBarControlType::kComboBox) continue;
      EXPECT_FALSE(bars.Images().Icon(control.Id).isNull()) << where;
      if (auto* button = dynamic_cast<QToolButton*>(bar->ControlWidget(control.Id))) {
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << where;
        EXPECT_EQ(button->toolTip().toStdString(), control.Tooltip) << where;
      }
    }
  }

  // Resting on a button puts its prompt into the status bar; leaving brings back what stood there.
  frame_->SetStatusText("Ready");
  auto* zoom_in = dynamic_cast<QToolButton*>(bars.GetAt(1)->ControlWidget(32774));
  ASSERT_NE(zoom_in, nullptr);
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QApplication::sendEvent(zoom_in, &enter);
  EXPECT_EQ(frame_->GetMessageText(), "Enlarge the view");
  QApplication::sendEvent(zoom_in, &leave);
  EXPECT_EQ(frame_->GetMessageText(), "Ready");
}

TEST_F(WhatAPersonSeesTest, TitlesAreWordsOfTheTranslationTable) {
  const std::pair<UINT, const char*> panes[] = {{ID_PANE_PAGE_LIST, "Pages"},     {ID_PANE_BLOCK_LIST, "Blocks"},
                                                {ID_PANE_LAYER_LIST, "Layers"},   {ID_PANE_LAYOUT_LIST, "Layouts"},
                                                {ID_PANE_MARKUP_LIST, "Markup List"}};
  for (const auto& [id, title] : panes) {
    CDockingPane* pane = frame_->PaneManager.FindPane(id);
    ASSERT_NE(pane, nullptr) << id;
    EXPECT_EQ(pane->GetTitle(), title);
    EXPECT_EQ(pane->Tab()->text().toStdString(), title);
  }
  CToolWindows* tools = ToolWindowsOf(&State());
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(lumen::ui::testing::WindowText(tools->Birdseye.m_hWnd), "Overview");
  EXPECT_EQ(lumen::ui::testing::WindowText(tools->Magnifier.m_hWnd), "Magnifier");

  // Without any table the frame still shows words.
  auto* frame = new CMainFrame();
  ASSERT_TRUE(frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &top_, nullptr, 0, nullptr));
  for (const auto& [id, title] : panes) EXPECT_EQ(frame->PaneManager.FindPane(id)->GetTitle(), title);
  frame->DestroyWindow();
}

TEST_F(WhatAPersonSeesTest, TheShippedFileHoldsEveryTextTheWindowsAskFor) {
  CPanorelView* view = OpenOnTab(Pages(2, 400, 300), "plan.kvc");
  ASSERT_NE(view, nullptr);
  for (UINT pane : {ID_PANE_PAGE_LIST, ID_PANE_BLOCK_LIST, ID_PANE_LAYER_LIST, ID_PANE_LAYOUT_LIST,
                    ID_PANE_MARKUP_LIST}) {
    frame_->SendMessage(WM_COMMAND, pane, 0);
  }
  frame_->ShowPageStatus(0, 2);
  OpenAndCancel(frame_, ID_OPTIONS, ModalKind::kPropertySheet);
  OpenAndCancel(frame_, CMainFrame::ID_MARKUP_PREFERENCES, ModalKind::kPropertySheet);
  OpenAndCancel(view, ID_FILE_INFORMATION, ModalKind::kDialog);
  OpenAndCancel(view, 270, ModalKind::kPropertySheet);
  // The print sheet with its four pages, and the find dialogs of page texts and of markups.
  auto cancel = [](const ModalRequest&) { return ModalAnswer{true, IDCANCEL}; };
  driver_.Expect(ModalKind::kPropertySheet, [](const ModalRequest& r) {
    // Each page is made when it is first shown.
    auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(r.window));
    for (int page = 1; sheet && page < sheet->GetPageCount(); ++page) sheet->SetActivePage(page);
    return ModalAnswer{true, IDCANCEL};
  });
  CPrintPropSheet(&State(), view->Document, view, view).DoModal();
  driver_.Expect(ModalKind::kDialog, cancel);
  std::string text;
  int match_case = 0, match_word = 0;
  GetViewServices().find_text_dialog(&State(), view, nullptr, &text, &match_case, &match_word);
  driver_.Expect(ModalKind::kDialog, cancel);
  MarkupFindSettings settings;
  GetViewServices().find_markup_dialog(&State(), view, &settings);
  EXPECT_EQ(driver_.PendingAnswers(), 0u);
  ASSERT_GT(asked_.size(), 200u);
  for (const std::pair<int, int>& shown : {std::pair{24, 4}, {18, 17}, {17, 13}, {19, 24}, {23, 31}, {11, 5}, {10, 9}})
    EXPECT_TRUE(asked_.count(shown)) << shown.first << "-" << shown.second << " was not asked for";
  const CTranslationTable& table = State().Translation;
  std::vector<std::string> missing;
  for (const auto& [section, number] : asked_) {
    if (!table.Holds(section, number)) missing.push_back(std::to_string(section) + "-" + std::to_string(number));
  }
  EXPECT_TRUE(missing.empty()) << "the shipped file lacks " << ::testing::PrintToString(missing);
}

// The layer pane shown before any document is open titles its columns from the table all the same
// (the frame gives the panes the state before it makes their windows).
TEST_F(WhatAPersonSeesTest, PaneColumnsShownBeforeADocumentAreTitledFromTheTable) {
  State().Translation.LoadText("0-56 \"Ebene\"\n0-57 \"Farbe\"\n");
  for (UINT pane : {ID_PANE_LAYER_LIST, ID_PANE_MARKUP_LIST}) frame_->SendMessage(WM_COMMAND, pane, 0);
  auto title = [](HWND list, int column) {
    char text[64] = {};
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    return std::string(text);
  };
  ASSERT_NE(frame_->LayerListPane.List.m_hWnd, nullptr);
  EXPECT_EQ(title(frame_->LayerListPane.List.m_hWnd, 0), "Ebene");
  EXPECT_EQ(title(frame_->LayerListPane.List.m_hWnd, 1), "Farbe");
}

// The Open dialog lists every file first, then each format an enabled filter opens, by the name and
// extensions its registration gives (the rows below as the Visio, HTML and STL modules register them).
TEST_F(WhatAPersonSeesTest, TheOpenDialogListsTheFormatsOfTheRegisteredFilters) {
  const std::string filters = "Software\\Kelvanto\\KvFilters\\";
  const std::string settings = "Software\\Kelvanto\\ZurerU\\KvFilters\\";
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"KvFilterVisio", "Visio Format", "*.VSD,*.VDX"},
      {"KvFilterHTML", "HTML Format", "*.HTML,*.HTM"},
      {"KvFilterSTL", "Stereolitograph 3D Format", "*.STL"},
      {"KvFilterSTL2", "Stereolitograph 3D Format", "*.STL"},
      {"KvFilterOff", "Switched Off Format", "*.OFF"}};
  for (const auto& [key, format, extension] : rows) {
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, filters + key, "ProgID", std::string("Lumen.") + key));
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, filters + key, "Format", format));
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, filters + key, "Extension", extension));
  }
  ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, settings + "KvFilterOff", "Enabled", "0"));
  std::vector<lumen::ui::FileFilter> shown;
  driver_.Expect(ModalKind::kFileOpen, [&](const ModalRequest& request) {
    shown = request.filters;
    return ModalAnswer{true, IDCANCEL};
  });
  frame_->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  std::vector<std::string> lines;
  for (const lumen::ui::FileFilter& filter : shown) lines.push_back(filter.description + " | " + filter.patterns);
  const std::string all = "*.BMP;*.DIB;*.EMF;*.HTML;*.HTM;*.JPG;*.JPEG;*.JPE;*.KVC;*.PNG;*.STL;*.TIF;*.TIFF;*.VSD;*.VDX;*.WMF";
  EXPECT_EQ(lines, (std::vector<std::string>{"All supported files (" + all + ") | " + all,
                                             "BMP Image (*.BMP;*.DIB) | *.BMP;*.DIB",
                                             "EMF Metafile (*.EMF) | *.EMF",
                                             "HTML Format (*.HTML;*.HTM) | *.HTML;*.HTM",
                                             "JPEG Image (*.JPG;*.JPEG;*.JPE) | *.JPG;*.JPEG;*.JPE",
                                             "Kelvanto Content Format (*.KVC) | *.KVC",
                                             "PNG Image (*.PNG) | *.PNG",
                                             "Stereolitograph 3D Format (*.STL) | *.STL",
                                             "TIFF Image (*.TIF;*.TIFF) | *.TIF;*.TIFF",
                                             "Visio Format (*.VSD;*.VDX) | *.VSD;*.VDX",
                                             "WMF Metafile (*.WMF) | *.WMF",
                                             "All Files (*) | *"}));
}

}  // namespace
}  // namespace lumen::control
