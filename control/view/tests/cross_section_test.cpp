// The section planes sheet of a model's view as a user meets it, and its cross-section files: the
// sheet's pages, sliders and buttons, found by their control ids, and the files read back byte by
// byte against lines worked out by hand.
#include <string>
#include <vector>

#include "control/content/tests/box_model_page.h"
#include "control/view/cross_section_sheet.h"
#include "control/view/tests/view_fixture.h"
#include "ui/modal.h"

namespace view_test {
namespace {

using lumen::control::CKvSectionClipPage;
using lumen::control::CKvSectionClipSheet;
using lumen::control::CrossSectionPlane;
using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using Page = CKvSectionClipPage;

class CrossSectionTest : public ViewTest {
 protected:
  CDocumentFile* BindModel(const std::string& name = "pump.stl") {
    CDocumentFile* document = Bind({4, "Test Filter", {lumen::control::testing::BoxModelPage()}});
    for (int ticks = 0; ticks < 10 && view_->PageLoadTimerId; ++ticks) Tick();
    document->Path = folder_ / name;
    return document;
  }
  std::string Path(const std::string& name) { return folder_ / name; }
  // Runs the section planes command; `script` drives the open sheet, which OK closes afterwards.
  void WithSheet(const std::function<void(CKvSectionClipSheet&, HWND)>& script) {
    bool shown = false;
    driver_.Expect(ModalKind::kPropertySheet, [&](const ModalRequest& r) {
      shown = true;
      auto* sheet = dynamic_cast<CKvSectionClipSheet*>(CWnd::FromHandlePermanent(r.window));
      EXPECT_NE(sheet, nullptr);
      if (sheet) script(*sheet, r.window);
      driver_.ClickButton(r.window, IDOK);
      return ModalAnswer{};
    });
    Command(CPanorelView::kCmdSectionSheet);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(driver_.Unexpected().empty());
  }
  void AnswerFileDialog(ModalKind kind, const std::string& path, std::string* proposed = nullptr) {
    driver_.Expect(kind, [=](const ModalRequest& r) {
      if (proposed) *proposed = r.fileName;
      ModalAnswer answer;
      answer.answered = true;
      answer.result = 1;
      answer.files = {path};
      return answer;
    });
  }
};

constexpr char kSixPlanes[] =
    "Panorel R5 Cross-Section Data\r\n"
    "Planes : 6\r\n"
    "0.5000\t0.0000\t0.0000\t0\t0\t0\t1\t1\r\n"
    "0.0000\t0.2500\t0.9900\t0\t1\t0\t1\t0\r\n"
    "0.0000\t0.0000\t0.0000\t0\t0\t0\t0\t0\r\n"
    "0.0000\t0.0000\t0.0000\t0\t0\t0\t0\t0\r\n"
    "0.0000\t0.0000\t0.0000\t0\t0\t0\t0\t0\r\n"
    "0.0000\t0.0000\t0.0000\t0\t0\t0\t0\t0\r\n";

TEST_F(CrossSectionTest, TheSheetSavesEveryPlaneUnderTheDocumentsNameAndLoadsThemBack) {
  CDocumentFile* document = BindModel();
  document->SetClipPlane(0, 0, 0, 0, 0.5, 0, 0, 1, 1);
  document->SetClipPlane(1, 0, 1, 0, 0, 0.25, 0.99, 1, 0);
  std::string proposed;
  const std::string saved = Path("planes.kvc");
  WithSheet([&](CKvSectionClipSheet& sheet, HWND window) {
    EXPECT_EQ(sheet.GetPageCount(), 6);
    EXPECT_EQ(sheet.Plane(5)->Title(), "Plane 6");
    // Reset, Load and Save stand where the buttons of the sheet were; Cancel is gone.
    for (UINT id : {CKvSectionClipSheet::kCmdReset, CKvSectionClipSheet::kCmdLoad, CKvSectionClipSheet::kCmdSave})
      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(window, static_cast<int>(id)))) << id;
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, IDCANCEL)));
    AnswerFileDialog(ModalKind::kFileSave, saved, &proposed);
    driver_.ClickButton(window, CKvSectionClipSheet::kCmdSave);
  });
  EXPECT_EQ(proposed, Path("pump.kvc"));
  EXPECT_EQ(lumen::testing::ReadText(saved), kSixPlanes);

  // Reset clears all six planes; loading the file brings them back, positions and flags.
  WithSheet([&](CKvSectionClipSheet&, HWND window) {
    driver_.ClickButton(window, CKvSectionClipSheet::kCmdReset);
    for (const auto& plane : document->ClipPlanes) {
      EXPECT_EQ(plane.PositionX + plane.PositionY + plane.PositionZ, 0);
      EXPECT_EQ(plane.A + plane.B + plane.C + plane.D, 0);
      EXPECT_EQ(plane.Enabled, 0);
    }
    AnswerFileDialog(ModalKind::kFileOpen, saved);
    driver_.ClickButton(window, CKvSectionClipSheet::kCmdLoad);
  });
  EXPECT_EQ(document->ClipPlanes[0].PositionX, 0.5);
  EXPECT_EQ(document->ClipPlanes[0].Shown, 1);
  // x at half of 0 to 200: 0.5 x - 50 = 0.
  EXPECT_DOUBLE_EQ(document->ClipPlanes[0].A, 0.5);
  EXPECT_DOUBLE_EQ(document->ClipPlanes[0].D, -50);
  EXPECT_DOUBLE_EQ(document->ClipPlanes[1].PositionY, 0.25);
  EXPECT_EQ(document->ClipPlanes[1].ReverseY, 1);
  // Read as a single-precision number.
  EXPECT_EQ(document->ClipPlanes[1].PositionZ, static_cast<double>(0.99f));
  EXPECT_EQ(document->SectionState, 1);
}

TEST_F(CrossSectionTest, APositionReadInSinglePrecisionShowsOneStepLowerOnItsSlider) {
  CDocumentFile* document = BindModel();
  lumen::testing::WriteText(Path("in.kvc"),
                            "Panorel R5 Cross-Section Data, written by hand\r\n"
                            "planes:2\r\n"
                            "0.29\t0\t0\t0\t0\t0\t1\t0\r\n");
  int slider = -1;
  WithSheet([&](CKvSectionClipSheet& sheet, HWND window) {
    AnswerFileDialog(ModalKind::kFileOpen, Path("in.kvc"));
    driver_.ClickButton(window, CKvSectionClipSheet::kCmdLoad);
    HWND page = sheet.Plane(0)->m_hWnd;
    slider = static_cast<int>(::SendDlgItemMessageA(page, Page::IDC_SLIDER_X, TBM_GETPOS, 0, 0));
    EXPECT_EQ(document->ClipPlanes[0].PositionX, static_cast<double>(0.29f));
    // The next change on the page takes the slider's value.
    driver_.ClickButton(page, Page::IDC_SHOW);
  });
  EXPECT_EQ(slider, 28);
  EXPECT_DOUBLE_EQ(document->ClipPlanes[0].PositionX, 0.28);
  EXPECT_EQ(document->ClipPlanes[0].Shown, 1);
  // The file's second plane had no line: it was cleared.
  EXPECT_EQ(document->ClipPlanes[1].Enabled, 0);
}

TEST_F(CrossSectionTest, MovingASliderOfADisabledPlaneSwitchesItsClippingOn) {
  CDocumentFile* document = BindModel();
  WithSheet([&](CKvSectionClipSheet& sheet, HWND window) {
    HWND page = sheet.Plane(0)->m_hWnd;
    EXPECT_EQ(::IsDlgButtonChecked(page, Page::IDC_ENABLE), 0u);
    driver_.MoveSlider(page, Page::IDC_SLIDER_Y, 40);
    EXPECT_EQ(::IsDlgButtonChecked(page, Page::IDC_ENABLE), 1u);
    driver_.SavePng(window, lumen::testing::PictureFolder("cross_section") + "/section_sheet.png");
  });
  const auto& plane = document->ClipPlanes[0];
  EXPECT_EQ(plane.Enabled, 1);
  EXPECT_DOUBLE_EQ(plane.PositionY, 0.40);
  // y at 0.4 of 0 to 100: 0.4 y - 16 = 0.
  EXPECT_DOUBLE_EQ(plane.B, 0.4);
  EXPECT_DOUBLE_EQ(plane.D, -16);
}

TEST_F(CrossSectionTest, FilesWithoutTheHeaderOrThePlanesLineChangeNothing) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"Cross-Section Data\r\nPlanes : 1\r\n0.5\t0\t0\t0\t0\t0\t1\t1\r\n", false},
      {"Panorel R5 Cross-Section Data\r\nPlains : 1\r\n0.5\t0\t0\t0\t0\t0\t1\t1\r\n", false},
      {"Panorel R5 Cross-Section Data\r\n", false},
      {"", false},
      // A count far beyond the file's lines reads what there is.
      {"Panorel R5 Cross-Section Data\r\nPlanes : 2000000000\r\n0.5\tx\t0\t0\t0\t0\t1\t1\r\n", true},
      {"Panorel R5 Cross-Section Data\nPLANES\t1\n0.5\t0\t0\t0\t0\t0\t1\t1\n", true},
  };
  for (const Case& c : cases) {
    lumen::testing::WriteText(Path("case.kvc"), c.text);
    std::vector<CrossSectionPlane> planes;
    EXPECT_EQ(lumen::control::ReadCrossSectionFile(Path("case.kvc"), 6, &planes), c.accepted) << c.text;
    if (!c.accepted) {
      EXPECT_TRUE(planes.empty());
      continue;
    }
    ASSERT_GE(planes.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(planes[0].PositionX), 0.5f);
    // What does not scan stays 0, and so does everything after it on the line.
    EXPECT_EQ(planes[0].PositionY, 0);
  }
  std::vector<CrossSectionPlane> planes;
  EXPECT_FALSE(lumen::control::ReadCrossSectionFile(Path("missing.kvc"), 6, &planes));
  // A folder in the file's place cannot be written, and the save says so.
  EXPECT_FALSE(lumen::control::WriteCrossSectionFile(folder_.path(), {CrossSectionPlane{}}));
}

}  // namespace
}  // namespace view_test
