// The dialogs a person opens from the view's and the frame's own commands, as they show with the
// shipped translation file: every text they ask the table for is in the file, every label, button,
// box and group that names something reads as a text of the file, each reads whole in its box, and a
// picture of each is kept beside the tests (dialog-NAME.png) for a person to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "control/content/tests/box_model_page.h"
#include "control/content/tests/vector_test_support.h"
#include "control/frame/frame_command_ids.h"
#include "control/frame/tests/document_panes_fixture.h"
#include "control/frame/tests/shipped_texts.h"
#include "control/view/panorel_view.h"
#include "ui/dialog.h"
#include "ui/test_driver.h"
#include "ui/window_system.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;

QString Plain(QString text) {
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace("\x01", "&");
  return text.trimmed();
}

// Every text of the shipped file, as the table gives it, access-key marks taken out.
std::set<QString> ShippedTexts(const CTranslationTable& table) {
  std::set<QString> texts;
  static const QRegularExpression line(R"(^\s*(\d+)-(\d+)\s)");
  for (const QString& row : QString::fromStdString(shipped::ReadFile(shipped::TranslationFile())).split('\n')) {
    const QRegularExpressionMatch match = line.match(row);
    if (!match.hasMatch()) continue;
    texts.insert(Plain(QString::fromStdString(table.GetText(match.captured(1).toInt(), match.captured(2).toInt()))));
  }
  return texts;
}

// A text that names nothing: empty, an axis letter, or figures and signs only (a value the dialog
// shows).
bool NamesNothing(const QString& text) {
  if (text.size() == 1) return true;
  for (QChar c : text)
    if (c.isLetter()) return false;
  return true;
}

// Why the text does not fit its widget, or "". A pixel of height is given: a label of 8 dialog units
// shows its line whole.
std::string WhyClipped(QWidget* widget, const QString& text) {
  const QFontMetrics metrics(widget->font());
  int need = 0, have = widget->width();
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    const QStringList rows = text.split('\n');
    for (const QString& row : rows) need = std::max(need, metrics.horizontalAdvance(row));
    have = label->contentsRect().width();
    int high = static_cast<int>(rows.size()) * metrics.lineSpacing();
    if (label->wordWrap() && need > have) {
      high = label->heightForWidth(label->width());
      need = have;
    }
    if (high > label->height() + 1)
      return "needs " + std::to_string(high) + " pixels of height, has " + std::to_string(label->height());
  } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
    need = widget->sizeHint().width();
  } else if (qobject_cast<QPushButton*>(widget)) {
    need = metrics.horizontalAdvance(text) + 6;
  } else if (qobject_cast<QGroupBox*>(widget)) {
    need = metrics.horizontalAdvance(text) + 12;
  }
  if (need <= have) return "";
  return "needs " + std::to_string(need) + " pixels, has " + std::to_string(have);
}

// The texts a widget shows as its name: a label's, a button's, a box's or a group's title.
QString NamingText(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->pixmap().isNull() ? label->text() : QString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return {};
}

class DialogsAPersonOpensTest : public DocumentPanesTest {
 protected:
  void SetUp() override {
    DocumentPanesTest::SetUp();
    if (HasFatalFailure()) return;
    control_->State.Translation.SetLookupObserver(
        [this](int section, int number) { asked_.insert({section, number}); });
    control_->State.Translation.LoadText(shipped::ReadFile(shipped::TranslationFile()));
    frame_->TranslateUI();
    texts_ = ShippedTexts(control_->State.Translation);
  }

  // Looks at the dialog or sheet page in `window`, named `name` in what fails and in its picture;
  // `own` are texts that rightly come from elsewhere than the file.
  void Inspect(const std::string& name, HWND window, const std::set<QString>& own) {
    SCOPED_TRACE(name);
    lumen::ui::detail::Window* w = lumen::ui::detail::Find(window);
    ASSERT_TRUE(w && w->widget);
    EXPECT_FALSE(lumen::ui::testing::WindowText(window).empty()) << "no caption";
    int named = 0;
    for (QWidget* child : w->widget->findChildren<QWidget*>()) {
      if (!child->isVisibleTo(w->widget)) continue;
      const QString text = Plain(NamingText(child));
      if (NamesNothing(text)) continue;
      ++named;
      EXPECT_TRUE(texts_.count(text) || own.count(text))
          << "\"" << text.toStdString() << "\" is no text of the shipped file";
      const std::string clipped = WhyClipped(child, text);
      EXPECT_TRUE(clipped.empty()) << "\"" << text.toStdString() << "\" is cut: " << clipped;
    }
    EXPECT_GT(named, 1) << "a dialog without named controls";
    EXPECT_TRUE(driver_.SavePng(window, std::string(LUMEN_BINARY_DIR) + "/dialog-" + name + ".png"));
  }

  // Runs `open`, which must show a dialog (or a sheet, every page of which is looked at); cancels it.
  void ExpectShown(const std::string& name, ModalKind kind, const std::function<void()>& open,
                   const std::set<QString>& own = {}) {
    bool shown = false;
    driver_.Expect(kind, [&](const ModalRequest& r) {
      shown = true;
      auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(r.window));
      if (!sheet) {
        Inspect(name, r.window, own);
      } else {
        for (int page = 0; page < sheet->GetPageCount(); ++page) {
          sheet->SetActivePage(page);
          Inspect(name + "-" + std::to_string(page + 1), r.window, own);
        }
      }
      return ModalAnswer{true, IDCANCEL};
    });
    open();
    EXPECT_TRUE(shown) << name << " was not shown";
    EXPECT_EQ(driver_.PendingAnswers(), 0u);
  }

  void ExpectAskedTextsShipped() {
    std::vector<std::string> missing;
    for (const auto& [section, number] : asked_)
      if (!control_->State.Translation.Holds(section, number))
        missing.push_back(std::to_string(section) + "-" + std::to_string(number));
    EXPECT_TRUE(missing.empty()) << "the shipped file lacks " << ::testing::PrintToString(missing);
  }

  // A drawing of 1000 by 800 units: a text to find and blocks with attributes.
  static cs::Document Drawing() {
    cs::Page page;
    page.name = "Plan";
    page.first_rect = page.page_rect = {0, 0, 999, 799};
    page.records.push_back(cs::VectorBlock({}));
    page.records.push_back(cs::Data(16, vector_test::List().SearchText(400, 300, 440, 308, "valve").bytes()));
    cs::VectorHeader door;
    door.name = "Door";
    door.attributes = std::vector<std::pair<std::string, std::string>>{{"ID", "7"}};
    page.records.push_back(cs::VectorBlock(door));
    page.records.push_back(cs::Data(16, vector_test::List().Line(0, 0, 10, 10).bytes()));
    cs::Document document;
    document.layouts.push_back({"Model", {page}});
    return document;
  }

  static cs::Document Model() {
    cs::Document document;
    document.doc_type = 4;
    document.layouts.push_back({"Model", {lumen::control::testing::BoxModelPage()}});
    return document;
  }

  std::set<std::pair<int, int>> asked_;
  std::set<QString> texts_;
};

TEST_F(DialogsAPersonOpensTest, TheDrawingsDialogs) {
  // Opened as File > Open opens them, each on its tab.
  for (const char* name : {"second.kvc", "plan.kvc"}) {
    const std::string path = dir_ / name;
    lumen::testing::WriteBytes(path, cs::WriteContentStream(Drawing()).bytes);
    control_->SetLocalSource(path);
  }
  CPanorelView* view = frame_->GetActiveDocView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(control_->State.DocumentCount, 2);
  ASSERT_TRUE(driver_.WaitFor([&] { return view->PageLoadTimerId == 0; })) << "the page never completed";
  auto command = [](CWnd* target, UINT id) { return [=] { target->SendMessage(WM_COMMAND, id, 0); }; };
  ExpectShown("text-extraction", ModalKind::kDialog, command(view, CPanorelView::kCmdExtractText));
  ExpectShown("block-attributes", ModalKind::kDialog, command(view, CPanorelView::kCmdSearchBlockAttributes));
  // This dialog has no section of the table: it shows the texts of its template.
  ExpectShown("symbol-libraries", ModalKind::kDialog, command(view, CPanorelView::kCmdSymbolLibraries),
              {"Symbol Libraries", "Select Library:", "Available Symbols:", "Close", "Insert", "Setup..."});
  // Calibrate: two clicks on the page give the length to name, in the document's unit ("Inch" here)
  // and the table's word for "long".
  view->SendMessage(WM_COMMAND, CPanorelView::kCmdCalibrate, 0);
  driver_.Click(view->m_hWnd, 40, 40);
  ExpectShown("calibration", ModalKind::kDialog, [&] { driver_.Click(view->m_hWnd, 140, 40); },
              {"Inch " + QString::fromStdString(control_->State.Translation.GetText(8, 10))});
  // File > Overlay lays the other document over this one; the table names no text for its colour
  // button.
  ExpectShown("overlay", ModalKind::kDialog, command(frame_, ID_OVERLAY), {"Color..."});
  ExpectAskedTextsShipped();
}

TEST_F(DialogsAPersonOpensTest, TheModelsSectionPlanes) {
  CPanorelView* view = OpenOnTab(Model(), "pump.kvc");
  ASSERT_NE(view, nullptr);
  ExpectShown("section-planes", ModalKind::kPropertySheet,
              [&] { view->SendMessage(WM_COMMAND, CPanorelView::kCmdSectionSheet, 0); });
  ExpectAskedTextsShipped();
}

// Save As of an engine document to a raster format asks the raster's size and depth.
TEST_F(DialogsAPersonOpensTest, TheRasterSaveDialog) {
  engine_.script().Set("KvEngine.GetSaveFormatCount", {1});
  engine_.script().Queue("KvEngine.GetSaveFormat", {"TIF", "", "TIFF", ".tif", "", 1 | 8 | 256, 1, 1});
  control_->SetLocalSource("/data/plan.dwg");
  CPanorelView* view = frame_->GetActiveDocView();
  ASSERT_NE(view, nullptr);
  driver_.Expect(ModalKind::kFileSave, [this](const ModalRequest&) {
    ModalAnswer answer;
    answer.answered = true;
    answer.result = 1;
    answer.files = {dir_ / "plan.tif"};
    answer.filterIndex = 1;
    return answer;
  });
  ExpectShown("raster-save", ModalKind::kDialog,
              [&] { view->SendMessage(WM_COMMAND, CPanorelView::kCmdSaveAs, 0); });
  ExpectAskedTextsShipped();
}

}  // namespace
}  // namespace lumen::control
