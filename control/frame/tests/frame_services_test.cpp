// What the frame does for the rest of the control, as a hosted control shows it under the offscreen
// platform: the offer to save changed markups before a document closes, the progress bar and the
// status texts, the recent-file entries of the File menu and the Open button, the combo boxes of the
// Measure Tools bar, the start-up image and the welcome document, and custom buttons whose picture
// cannot be had.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

#include <string>
#include <vector>

#include "control/core/tests/hosted_control.h"
#include "control/frame/main_frame.h"
#include "control/frame/markup_changed_dlg.h"
#include "control/frame/recent_file_list.h"
#include "control/markup/markup_facade.h"
#include "control/view/view_services.h"
#include "net/testing/loopback_server.h"

namespace lumen::control {
namespace {

namespace cs = lumen::testing::content;
using lumen::ComPtr;
using lumen::Variant;
using lumen::ui::ModalAnswer;
using lumen::ui::PropertyBag;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;

// A facade that says every markup document changed and records what the frame asks of it.
class RecordingFacade : public CMarkupFacade {
 public:
  // There is no real markup engine behind the recorder; the overrides below stand in for the calls
  // the test follows.
  explicit RecordingFacade(CLumenCtrl* owner) : CMarkupFacade(nullptr, owner) {}
  HRESULT SelectMarkupDocumentByName(std::string_view key) override { return Log("select " + std::string(key)); }
  // This query is not logged, so the recorded list holds only the steps that act on a markup
  // document.
  HRESULT IsChanged(int32_t* changed) override {
    *changed = 1;
    return S_OK;
  }
  HRESULT SaveMarkup() override { return Log("save"); }
  HRESULT SaveMarkupAs(std::string_view path) override { return Log("save as " + std::string(path)); }
  // The post flag is written into the log as a word, which lets a case tell a posted save from one
  // written to a file although both arrive through this method.
  HRESULT SaveMarkupToUrl(std::string_view target, int32_t post) override {
    return Log("save to " + std::string(target) + (post ? " posted" : " written"));
  }
  HRESULT CloseMarkupDocument(std::string_view key) override { return Log("close " + std::string(key)); }

  std::vector<std::string> calls;

 private:
  // Answers S_OK to every step, so the frame is never stopped by a failing call and the list shows
  // its full sequence.
  HRESULT Log(std::string call) {
    calls.push_back(std::move(call));
    return S_OK;
  }
};

// A window that counts the messages it is sent.
class UpdateCounter : public CWnd {
 public:
  // Being an override of the window's message handler, this counts messages that were really
  // dispatched, not those still waiting in the queue.
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) override {
    ++updates;
    return 0;
  }
  int updates = 0;
};

class FrameServicesTest : public hosted::HostedControlTest {
 protected:
  void SetUp() override {
    hosted::HostedControlTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the next line would use a control that may not exist.
    if (HasFatalFailure()) return;
    frame_ = control_->Frame();
    ASSERT_NE(frame_, nullptr);
  }
  // The menu entries as the user sees them: "-" for a separator, a "(off)" mark on disabled ones.
  static std::vector<std::string> Entries(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) texts.push_back("-");
      else texts.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
    }
    return texts;
  }
  // Bar 7 is the Measure Tools bar. The cast gives null if the command's widget is no combo box,
  // and Items then returns an empty list.
  QComboBox* Combo(UINT id) {
    return qobject_cast<QComboBox*>(frame_->CommandBars->GetAt(7)->ControlWidget(id));
  }
  static std::vector<std::string> Items(QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; combo && i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
  }

  CMainFrame* frame_ = nullptr;
};

TEST_F(FrameServicesTest, ChangedMarkupsAreOfferedAsThePreferenceAndTheConfigurationSay) {
  struct Case {
    const char* name;
    // 1 saves without asking, 0 asks through the dialog; always_save_after tells what the
    // preference has become once the document is closed.
    int always_save;
    int dialog_button;  // 0: no dialog expected
    bool untick;
    int xml;            // 0 none, 1 with a markup file only, 2 with a post URL too
    bool host_agrees;
    // Null leaves the proposed name in place. An empty string replaces it with an empty name, and
    // the frame then calls SaveMarkup instead of SaveMarkupAs.
    const char* host_name;
    std::vector<std::string> calls;  // between select and close
    std::string saved_event;         // "-": RedlineFileSaved is not fired
    int always_save_after;
  } cases[] = {
      {"always save, the host names the file", 1, 0, false, 0, true, "/m/plan.rdl", {"save as /m/plan.rdl"},
       "/m/plan.rdl", 1},
      {"always save into the markup's own file", 1, 0, false, 0, true, "", {"save"}, "", 1},
      {"Yes with Don't Ask Again ticked", 0, IDOK, false, 0, true, "", {"save"}, "", 1},
      {"Yes with it unticked", 0, IDOK, true, 0, true, "", {"save"}, "", 0},
      // The tick is taken only with the answer that saves: an unnoticed No changes nothing.
      {"No with it ticked", 0, IDCANCEL, false, 0, true, "", {}, "-", 0},
      {"the host refuses", 1, 0, false, 0, false, "", {}, "-", 1},
      {"configuration with a markup file", 1, 0, false, 1, true, nullptr, {"save to /cfg/plan.rdl written"},
       "/cfg/plan.rdl", 1},
      {"configuration with a post URL", 1, 0, false, 2, true, nullptr, {"save to http://srv/post posted"},
       "http://srv/post", 1},
      {"configuration, host refuses", 1, 0, false, 2, false, nullptr, {}, "-", 1},
  };
  // The control's own facade is put back at the end, because the recorder of each case is a local
  // that dies with its loop turn.
  CMarkupFacade* own = control_->State.Facade;
  // The event handlers are registered once for the whole table and find the running case through
  // this pointer, so it must be set before the frame is called.
  const Case* now = nullptr;
  std::string proposed, saved;
  // The name travels in and out: the handler first notes what the frame proposed, then may replace
  // it, and answers through ok whether the save may go on.
  sink_->On(kEventRedlineFileSave, [&](std::string name, BSTR* red_name, int32_t* ok) {
    EXPECT_EQ(name, "/d/plan.dwg") << now->name;
    proposed = lumen::Utf8FromBstr(*red_name);
    if (now->host_name) {
      // The handler takes over the string it was given, so the old one is freed before the pointer
      // is overwritten.
      SysFreeString(*red_name);
      *red_name = lumen::BstrFromUtf8(now->host_name);
    }
    *ok = now->host_agrees ? 1 : 0;
  });
  sink_->On(kEventRedlineFileSaved, [&](std::string name) { saved = name; });
  for (const Case& c : cases) {
    now = &c;
    // "-" means that the event was not fired. An empty string would not do as the mark, since a
    // save into the markup's own file reports an empty name.
    proposed = saved = "-";
    RecordingFacade facade(control_);
    control_->State.Facade = &facade;
    control_->State.AlwaysSave = c.always_save;
    control_->State.XmlConfigActive = c.xml ? 1 : 0;
    control_->State.MarkupFileUrl = c.xml ? "/cfg/plan.rdl" : "";
    control_->State.MarkupPostUrl = c.xml == 2 ? "http://srv/post" : "";
    // An answer is queued only where a dialog is expected, so one that appears in another case is
    // recorded as unexpected and fails the check after the loop.
    if (c.dialog_button) {
      driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
        // The box starts ticked. The case that clicks nothing here ends with AlwaysSave at 1, and
        // the click that unticks it leaves the preference at 0.
        if (c.untick) driver_.ClickButton(r.window, CMarkupChangedDlg::IDC_DONT_ASK);
        driver_.ClickButton(r.window, c.dialog_button);
        return ModalAnswer{};
      });
    }
    CDocumentFile document;
    // The path is all the document needs: it is the key for selecting and closing the markup and
    // the name the host hears in RedlineFileSave.
    document.Path = "/d/plan.dwg";
    frame_->SaveAndCloseMarkup(&document);

    // Select and close frame the list in every case, including a No in the dialog and a refusal by
    // the host: the markup document is closed whether or not it was saved.
    std::vector<std::string> expected = {"select /d/plan.dwg"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    expected.push_back("close /d/plan.dwg");
    EXPECT_EQ(facade.calls, expected) << c.name;
    EXPECT_EQ(saved, c.saved_event) << c.name;
    if (c.dialog_button == IDCANCEL) {
      EXPECT_EQ(proposed, "-") << c.name << ": no save was proposed";
    }
    // With a post URL the host is offered that URL as the name, and this holds for the case in
    // which it refuses as well.
    if (c.xml == 2 && c.dialog_button == 0) {
      EXPECT_EQ(proposed, "http://srv/post") << c.name;
    }
    EXPECT_EQ(control_->State.AlwaysSave, c.always_save_after) << c.name;
    // An answer left in the queue would mean that the expected dialog never came up, and it would
    // be used up by the next case.
    EXPECT_EQ(driver_.PendingAnswers(), 0u) << c.name;
  }
  control_->State.Facade = own;
  EXPECT_TRUE(driver_.Unexpected().empty()) << "no dialog was shown while the preference said save";
}

TEST_F(FrameServicesTest, TheProgressBarTakesAPaneOfItsOwnWhileALoadRuns) {
  CStatusBar& status = frame_->StatusBar;
  UINT id = 0, style = 0;
  int before = 0, width = 0;
  // The first pane's width is kept because the bar narrows that pane while it is shown and
  // EndProgress must restore it.
  status.GetPaneInfo(0, id, style, before);
  std::vector<int> reported;
  // This host lets the load run below 60 percent and asks it to stop from there on, so the step at
  // 40 and the one at 60 give different answers in abort.
  sink_->On(kEventProgress, [&](int32_t percent, int32_t* abort) {
    reported.push_back(percent);
    *abort = percent >= 60 ? 1 : 0;
  });
  int32_t abort = 0;
  frame_->SetProgress(10, &abort);
  EXPECT_TRUE(reported.empty()) << "no bar, no Progress";

  frame_->BeginProgress();
  // The six usual panes become seven, with the progress pane last, at index 6.
  ASSERT_EQ(status.GetCount(), 7);
  EXPECT_EQ(status.GetItemID(6), 57602u);
  status.GetPaneInfo(0, id, style, width);
  EXPECT_EQ(width, 50);
  status.GetPaneInfo(6, id, style, width);
  EXPECT_EQ(width, 150);
  // One waiting message goes through each step: the window answers while the load runs.
  UpdateCounter counter;
  ASSERT_TRUE(counter.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, frame_->m_hWnd, nullptr));
  // Two messages are queued so that the count can tell one message per step from an emptied queue:
  // it is 1 after the step at 40 and 2 after the step at 60.
  PostMessageA(counter.m_hWnd, WM_IDLEUPDATECMDUI, 1, 0);
  PostMessageA(counter.m_hWnd, WM_IDLEUPDATECMDUI, 1, 0);
  frame_->SetProgress(40, &abort);
  EXPECT_EQ(counter.updates, 1) << "one message a step";
  EXPECT_EQ(frame_->ProgressBar.GetPos(), 40);
  EXPECT_EQ(abort, 0);
  frame_->SetProgress(60, &abort);
  EXPECT_EQ(abort, 1) << "the host asked to stop";
  EXPECT_EQ(reported, (std::vector<int>{40, 60}));
  EXPECT_EQ(counter.updates, 2);
  // A command that would open or close a document waits: the load still uses its document.
  std::vector<std::string> opened;
  sink_->On(kEventFileOpen, [&](std::string name, int32_t* ok) {
    opened.push_back(name);
    *ok = 0;
  });
  // The newest file stands at index 0, which is the entry the first recent-file command opens.
  frame_->AddToRecentFileList("/data/x.dwg");
  // The command is posted, not sent, so it is the message handling inside SetProgress that meets
  // it. Had it been carried out there, the host would have heard FileOpen.
  PostMessageA(frame_->m_hWnd, WM_COMMAND, ID_FILE_MRU_FIRST, 0);
  frame_->SetProgress(70, &abort);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(frame_->RecentFileList[0], "/data/x.dwg");

  frame_->BeginProgress();
  EXPECT_EQ(status.GetCount(), 7) << "a second begin only resets the bar";
  EXPECT_EQ(frame_->ProgressBar.GetPos(), 0);
  frame_->EndProgress();
  EXPECT_EQ(status.GetCount(), 6);
  status.GetPaneInfo(0, id, style, width);
  EXPECT_EQ(width, before);
  // Without the bar the step is not reported: the three entries are 40, 60 and 70 from the time
  // the bar was up.
  frame_->SetProgress(80, &abort);
  EXPECT_EQ(reported.size(), 3u);
}

TEST_F(FrameServicesTest, PageAndMessageTexts) {
  CStatusBar& status = frame_->StatusBar;
  // The pane is looked up by its command id, so the test does not depend on where the pane stands
  // in the bar.
  const int page_pane = status.CommandToIndex(61445);
  // Page numbers come in from zero and are shown from one, so 2 reads "Page 3"; a count of -1
  // stands for one not known yet and is shown as a question mark.
  frame_->ShowPageStatus(2, -1);
  EXPECT_EQ(status.GetPaneText(page_pane), "Page 3 of ?");
  frame_->SetCurrentPage(0, 7);
  EXPECT_EQ(status.GetPaneText(page_pane), "Page 1 of 7");
  // The texts are looked up when a message is composed, so a table loaded now changes the next
  // call: 4 of 12 becomes "Seite 5 von 12", its two words taken from entries 150 and 151.
  control_->State.Translation.LoadText("0-150 \"Seite\"\n0-151 \"von\"\n0-157 \"Schon da\"\n");
  frame_->ShowPageStatus(4, 12);
  EXPECT_EQ(status.GetPaneText(page_pane), "Seite 5 von 12");

  // The number picks the entry 0-157 of the table just loaded. A detail, when given, follows the
  // text after " : ".
  frame_->SetStatusMessage(157);
  EXPECT_EQ(status.GetPaneText(0), "Schon da");
  const std::string detail = "plan.dwg";
  frame_->SetStatusMessage(157, &detail);
  EXPECT_EQ(status.GetPaneText(0), "Schon da : plan.dwg");
  // A null text empties the pane and does not leave the last message standing.
  frame_->SetStatusText(nullptr);
  EXPECT_EQ(status.GetPaneText(0), "");
}

TEST(RecentFileCaptions, AmpersandsDoubleAndTheNumberIsTheAccessKey) {
  // Number 0 gives no prefix, 1 to 9 put the access key before the digit, 10 puts it before the
  // zero, and 11 has no key. Ampersands of the name itself are doubled so that the menu shows them
  // and does not take them for access keys.
  struct Case {
    const char* name;
    int number;
    const char* caption;
  } cases[] = {
      {"a&b", 0, "a&&b"},       {"x", 1, "&1 x"},         {"&&", 9, "&9 &&&&"},   {"y", 10, "1&0 y"},
      {"z", 11, "11 z"},        {"Gr\u00FC&n", 2, "&2 Gr\u00FC&&n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CXTPControlRecentFileList2::FormatEntryCaption(c.name, c.number), c.caption) << c.name;
  }
  // A file below the current folder loses that folder's path. Elsewhere a short path stays whole,
  // a longer one keeps its first and last folder with "..." between them, and where the file name
  // itself is very long only the name is left.
  struct Name {
    const char* path;
    const char* shown;
  } names[] = {
      {"/work/here/plan.dwg", "plan.dwg"},                                   // in the current folder
      {"/work/here/sub/plan.dwg", "sub/plan.dwg"},
      {"/short/plan.dwg", "/short/plan.dwg"},
      {"/home/anna/projects/site/drawings/plan.dwg", "/home/.../drawings/plan.dwg"},
      {"/a/an-extremely-long-file-name-of-a-plan.dwg", "an-extremely-long-file-name-of-a-plan.dwg"},
  };
  for (const Name& n : names) {
    EXPECT_EQ(CXTPControlRecentFileList2::DisplayName(n.path, "/work/here/"), n.shown) << n.path;
  }
}

TEST_F(FrameServicesTest, TheRecentFilesStandInTheFileMenuAndUnderTheOpenButton) {
  CCommandBar* menu = frame_->CommandBars->GetAt(0);
  // The list's part of the File menu: from its first entry to the end.
  auto recent_part = [&] {
    // The menu is opened anew on each call, so the lambda sees entries as they are rebuilt and not
    // a list remembered from before.
    std::vector<std::string> all = Entries(menu->OpenMenuAt(0));
    std::vector<std::string> part;
    bool started = false;
    for (const std::string& entry : all) {
      // The flag stays set once an entry matches, either the placeholder of an empty list or the
      // entry numbered 1. Everything after it is kept, so an entry added twice would show up in
      // the comparison.
      started |= entry.rfind("Recent Files", 0) == 0 || entry.rfind("&1 ", 0) == 0;
      if (started) part.push_back(entry);
    }
    return part;
  };
  // With no files yet the menu holds a disabled placeholder, which disappears when the first file
  // is added.
  EXPECT_EQ(recent_part(), std::vector<std::string>{"Recent Files (off)"});

  frame_->AddToRecentFileList("/data/a&b.dwg");
  frame_->AddToRecentFileList("/data/x.dwg");
  // The file added last comes first, so x.dwg has the number 1. The ampersand in the other name
  // appears doubled, as in the caption test.
  const std::vector<std::string> two = {"&1 /data/x.dwg", "&2 /data/a&&b.dwg"};
  EXPECT_EQ(recent_part(), two);
  EXPECT_EQ(recent_part(), two) << "opening the menu again does not add the entries twice";
  std::vector<std::string> all = Entries(menu->OpenMenuAt(0));
  ASSERT_GE(all.size(), 3u);
  // The two files are the last two entries of the menu, so the third from the end is the line just
  // before them.
  EXPECT_EQ(all[all.size() - 3], "-") << "a separator before the list, which is not first in its menu";

  // Under the Open button the list is the whole drop-down: no separator.
  QMenu* drop_down = frame_->CommandBars->GetAt(1)->OpenMenu(ID_FILE_OPEN);
  ASSERT_NE(drop_down, nullptr);
  EXPECT_EQ(Entries(drop_down), two);

  // An entry opens its file: the host hears FileOpen with its path.
  std::vector<std::string> opened;
  sink_->On(kEventFileOpen, [&](std::string name, int32_t* ok) {
    opened.push_back(name);
    *ok = 0;
  });
  // Index 1 is the entry captioned with a doubled ampersand. The host must still get the path with
  // a single one, so the command has to work from the stored path and not from the caption.
  drop_down->actions()[1]->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{"/data/a&b.dwg"});
}

TEST_F(FrameServicesTest, TheUnitAndScaleCombosOfTheMeasureToolsBar) {
  // Systems 1 and 2 fill the combo with their own units and select by index. Systems 0 and 3 show
  // just the name passed in, and 4 leaves the combo empty, for which Qt reports the index -1.
  struct Case {
    int system;
    int index;
    const char* name;
    std::vector<std::string> items;
    int selected;
  } cases[] = {
      {1, 3, "", {"mm", "cm", "dm", "meter", "km", "NM"}, 3},
      {2, 0, "", {"in.", "ft.", "yd.", "mi.", "nm"}, 0},
      {0, 0, "units", {"units"}, 0},
      {3, 0, "rods", {"rods"}, 0},
      {4, 0, "rods", {}, -1},
  };
  for (const Case& c : cases) {
    frame_->FillUnitList(c.system, c.index, c.name);
    EXPECT_EQ(Items(Combo(33335)), c.items) << c.system;
    EXPECT_EQ(Combo(33335)->currentIndex(), c.selected) << c.system;
  }
  // The view asks through its services.
  GetViewServices().fill_unit_list(&control_->State, 2, "", 4);
  // The service takes the name before the index, the other way round from FillUnitList. System 2
  // with index 4 selects the fifth unit, "nm".
  EXPECT_EQ(Combo(33335)->currentText().toStdString(), "nm");

  frame_->ShowScaleText("1:50");
  // "1:1" was in the list already; a text not found there is appended and selected.
  EXPECT_EQ(Items(Combo(33338)), (std::vector<std::string>{"1:1", "1:50"}));
  EXPECT_EQ(Combo(33338)->currentText().toStdString(), "1:50");
  frame_->ShowScaleText("1:1");
  EXPECT_EQ(Items(Combo(33338)).size(), 2u) << "a known text is only selected";
  EXPECT_EQ(Combo(33338)->currentIndex(), 0);
  // The status bar is hidden first, so the "1:20" that follows is ignored and the count stays at
  // 2.
  frame_->ShowStatusBar(0);
  frame_->ShowScaleText("1:20");
  EXPECT_EQ(Items(Combo(33338)).size(), 2u) << "nothing changes while the status bar is hidden";
  // FillScaleList rebuilds the combo from the state's scales, so the "1:50" that ShowScaleText
  // added is gone and the first entry is selected. Each scale pairs its text with the factor, such
  // as 1/200 = 0.005.
  control_->State.Scales.RemoveAll();
  control_->State.Scales.Add({"1:10", 0.1});
  control_->State.Scales.Add({"1:200", 0.005});
  frame_->FillScaleList();
  EXPECT_EQ(Items(Combo(33338)), (std::vector<std::string>{"1:10", "1:200"}));
  EXPECT_EQ(Combo(33338)->currentIndex(), 0);
}

TEST_F(FrameServicesTest, ACustomButtonWhosePictureCannotBeHadStaysBlankAndSaysWhy) {
  // The two pictures fail at different stages: broken.bmp arrives but cannot be read as a bitmap,
  // while missing.bmp falls to the catch-all route and gets a 404.
  lumen::testing::LoopbackServer server;
  ASSERT_TRUE(server.Start(R"({"routes": [
      {"path": "/broken.bmp", "body": "BM this is no bitmap"},
      {"path": "*", "status": 404, "body": "not here"}]})"))
      << server.error();
  const int32_t bar = control_->AddCustomToolbar("Pictures", 0);
  // The first custom toolbar gets the id 1000, and further down it is found at index 8 of the
  // command bars, behind the built-in ones.
  ASSERT_EQ(bar, 1000);
  struct Case {
    std::string url;
    std::string said;
  } cases[] = {
      {server.Url("/missing.bmp"), "The button picture could not be downloaded: "},
      {server.Url("/broken.bmp"), "The button picture is no readable Windows bitmap: "},
  };
  // Commands for custom buttons count up from 4000. A button without a picture uses up its number
  // too, hence the step at the end of each turn.
  UINT command = 4000;
  for (const Case& c : cases) {
    // S_FALSE, not an error code: the button was added and only its picture is missing.
    EXPECT_EQ(control_->AddCustomToolbarButton(bar, "tip", c.url, 5), S_FALSE) << c.url;
    EXPECT_EQ(frame_->StatusBar.GetPaneText(0), c.said + c.url);
    EXPECT_TRUE(frame_->CommandBars->GetAt(8)->HasControl(command)) << "the button stays";
    // A blank cell: every pixel of its picture is the mask colour, which shows as nothing.
    HBITMAP icon = frame_->CommandBars->GetIcon(command);
    ASSERT_NE(icon, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // The former bitmap is kept so that the icon can be selected out again before the DC is
    // deleted; the icon belongs to the command bars and is not deleted here.
    HGDIOBJ old = SelectObject(dc, icon);
    int blank = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x) blank += GetPixel(dc, x, y) == RGB(192, 192, 192);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Blank means all 240 pixels, so a picture drawn in part would fail as well.
    EXPECT_EQ(blank, 16 * 15) << c.url;
    ++command;
  }
}

// A picture whose server never answers holds the call only until the person presses Escape: the key
// reaches the window while the download waits, the download ends there (not at its time-out), the
// button stays blank and the status bar says the download was cancelled.
TEST_F(FrameServicesTest, EscapeCancelsTheDownloadOfAButtonPicture) {
  lumen::testing::LoopbackServer server;
  // The server holds its answer for a minute, so the call can return quickly only if Escape ends
  // it.
  ASSERT_TRUE(server.Start(R"({"routes": [{"path": "/silent.bmp", "hang_ms": 60000}]})")) << server.error();
  const int32_t bar = control_->AddCustomToolbar("Pictures", 0);
  ASSERT_EQ(bar, 1000);
  bool progress_shown = false;
  // The timer fires once events are handled, and that happens inside the button call below while
  // it waits for the download. The key therefore arrives in the middle of the wait, and
  // ProgressShown is read at that moment, before the cancelling hides the bar.
  QTimer::singleShot(0, [this, &progress_shown] {
    progress_shown = frame_->ProgressShown;
    driver_.PressKey(frame_->m_hWnd, VK_ESCAPE);
  });
  const std::string url = server.Url("/silent.bmp");
  EXPECT_EQ(control_->AddCustomToolbarButton(bar, "tip", url, 5), S_FALSE);
  EXPECT_EQ(frame_->StatusBar.GetPaneText(0), "The download of the button picture was cancelled: " + url);
  EXPECT_TRUE(progress_shown) << "the status bar shows the wait";
  // The bar must go away on the cancelled path too, not just after a finished download.
  EXPECT_FALSE(frame_->ProgressShown);
  EXPECT_TRUE(frame_->CommandBars->GetAt(8)->HasControl(4000)) << "the button stays";
}

// The control made again with the start properties of a case.
class StartDocumentTest : public FrameServicesTest {
 protected:
  // Renews control_ but not frame_, so tests of this class must reach the state through control_.
  // A failed ASSERT returns from this function alone, and the caller has to check HasFatalFailure
  // before going on.
  void Recreate(std::vector<std::pair<const char*, Variant>> properties) {
    host_.Close();
    // The properties go in with the creation of the control, as they would from a host's saved
    // settings, because the start document is fetched while the control starts.
    ComPtr<PropertyBag> bag = lumen::MakeComObject<PropertyBag>();
    for (auto& [name, value] : properties) bag->Set(name, value);
    RECT place{10, 10, 410, 310};
    ASSERT_EQ(host_.Create(kLumenCtrlProgId, top_.m_hWnd, place, bag.get(), sink_.get()), S_OK);
    control_ = dynamic_cast<CLumenCtrl*>(host_.Dispatch());
    ASSERT_NE(control_, nullptr);
  }
};

TEST_F(StartDocumentTest, TheStartupImageOrTheWelcomeDocumentIsShownOnce) {
  cs::Document picture;
  picture.layouts = {{"Start", {cs::Page{}}}};
  const std::string stream = dir_ / "start.kvc";
  lumen::testing::WriteBytes(stream, cs::WriteContentStream(picture).bytes);
  // One stream serves all the routes. For cut.kvc the server stops eight bytes before its end, so
  // the download begins well and the page never becomes complete.
  const std::string script = R"({"routes": [
      {"path": "/start.kvc", "body_file": ")" + stream + R"("},
      {"path": "/cut.kvc", "body_file": ")" + stream + R"(", "cut_after": )" +
                             std::to_string(lumen::testing::ReadBytes(stream).size() - 8) + R"(},
      {"method": "POST", "path": "/k.dll", "command": "GetWelcomeDocument", "body_file": ")" + stream + R"("},
      {"path": "*", "status": 404, "body": "no"}]})";
  lumen::testing::LoopbackServer files;
  ASSERT_TRUE(files.Start(script)) << files.error();

  // Where both URLs are given the start-up image wins: the first request goes to /start.kvc and
  // not to the server's /k.dll. A missing or incomplete image leaves StartupDocument null.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> properties;
    bool shown;
    const char* request;  // the path the server was asked for, or null
  } cases[] = {
      {"start-up image", {{"StartupImageURL", Variant(files.Url("/start.kvc"))}}, true, "/start.kvc"},
      {"start-up image beside a server",
       {{"StartupImageURL", Variant(files.Url("/start.kvc"))}, {"ISAPIURL", Variant(files.Url("/k.dll"))}},
       true, "/start.kvc"},
      {"a start-up image the server lacks", {{"StartupImageURL", Variant(files.Url("/gone.kvc"))}}, false,
       "/gone.kvc"},
      {"the server's welcome document", {{"ISAPIURL", Variant(files.Url("/k.dll"))}}, true, "/k.dll"},
      // The page never completes: the wait for it ends and nothing is shown.
      {"a start-up image cut short", {{"StartupImageURL", Variant(files.Url("/cut.kvc"))}}, false, "/cut.kvc"},
  };
  for (Case& c : cases) {
    // The server is shared by all cases and its list of requests keeps growing, so the count taken
    // here is the index of the first request this case makes.
    const size_t before = files.Requests().size();
    Recreate(c.properties);
    ASSERT_FALSE(HasFatalFailure());
    CControlState& state = control_->State;
    EXPECT_EQ(state.StartupDocument != nullptr, c.shown) << c.name;
    EXPECT_TRUE(state.StartupImageUrl.empty()) << c.name << ": read once";
    EXPECT_EQ(state.DocumentCount, 0) << c.name << ": the start-up document takes no slot";
    const std::vector<lumen::testing::RecordedRequest> requests = files.Requests();
    ASSERT_GT(requests.size(), before) << c.name;
    EXPECT_EQ(requests[before].path, c.request) << c.name;
    // The welcome document is asked for by a form post; the command named in its body is what the
    // route of the script matches.
    if (std::string(c.request) == "/k.dll") {
      EXPECT_EQ(requests[before].query, "FormRequest");
      EXPECT_EQ(requests[before].body, "MfcISAPICommand=FormRequest&Command=GetWelcomeDocument");
    }
    if (c.shown) {
      // -1 is no page, so the 0 expected below must have been written by the call and means that
      // the first page is current.
      int page = -1;
      state.StartupDocument->GetCurrentPage(&page);
      EXPECT_EQ(page, 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace lumen::control
