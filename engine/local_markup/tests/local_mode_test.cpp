// Local mode end to end as a host meets it: the control made in a window of the host attaches our
// markup component, and LocalSource opens a real STL file of the corpus through the registered
// engine and the STL filter; the page the engine's 3D display draws shows the model. A file no
// filter takes gives the control's "cannot be opened" status with the file name. The control's
// filter members (enable, extensions, priority) decide which filter opens a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "com/activation.h"
#include "control/content/dib_canvas.h"
#include "control/content/document_file.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/frame/main_frame.h"
#include "control/markup/markup_facade.h"
#include "control/testing/registered_module.h"
#include "gl/wgl.h"
#include "interfaces/engine_types.h"
#include "interfaces/local_engine.h"
#include "oleauto/bstr.h"
#include "oleauto/event_firing.h"
#include "testing/test_support.h"
#include "ui/control_host.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ComPtr;
using lumen::ui::ControlHost;
using lumen::ui::PropertyBag;

std::vector<std::string> ModulePaths() {
  std::vector<std::string> paths;
  std::stringstream list(LUMEN_LOCAL_MODE_MODULES);
  for (std::string path; std::getline(list, path, '|');)
    if (!path.empty()) paths.push_back(path);
  return paths;
}

class LocalModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& path : ModulePaths()) {
      HMODULE module = lumen::testing::LoadRegisteredModule(path.c_str());
      ASSERT_NE(module, nullptr) << path;
      modules_.push_back(module);
    }
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    sink_ = lumen::MakeComObject<lumen::DispatchSink>(DIID__DLumenEvents);
    ComPtr<PropertyBag> bag = lumen::MakeComObject<PropertyBag>();
    RECT place{10, 10, 410, 310};
    ASSERT_EQ(host_.Create(kLumenCtrlProgId, top_.m_hWnd, place, bag.get(), sink_.get()), S_OK);
    ASSERT_NE(Ctrl(), nullptr);
  }
  void TearDown() override {
    host_.Close();
    top_.DestroyWindow();
    for (HMODULE module : modules_) FreeLibrary(module);
  }

  CLumenCtrl* Ctrl() { return dynamic_cast<CLumenCtrl*>(host_.Dispatch()); }
  CControlState& State() { return Ctrl()->State; }

  lumen::ui::testing::TestDriver driver_;
  std::vector<HMODULE> modules_;
  CWnd top_;
  ControlHost host_;
  ComPtr<lumen::DispatchSink> sink_;
  lumen::testing::TempDir dir_;
};

TEST_F(LocalModeTest, TheCorpusStlOpensThroughTheEngineAndItsPageShowsTheModel) {
  // Our markup component is attached: local mode does not stop at the attach step.
  ASSERT_NE(State().LocalEngine.get(), nullptr);
  EXPECT_EQ(State().Facade->Component, State().LocalEngine.get());

  const std::string spider = lumen::testing::CorpusDir() + "/stl/assimp_Spider_binary.stl";
  Ctrl()->SetLocalSource(spider);
  EXPECT_EQ(Ctrl()->GetLocalMode(), 1);
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 1);
  EXPECT_EQ(Ctrl()->GetLoadedFileName(0), spider);
  CDocumentFile* document = State().DocumentSlots[0];
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->DocType, lumen::kv::Vector_3D);
  EXPECT_EQ(document->FilterName, "KvFilterSTL");
  EXPECT_EQ(document->LayoutCount, 1);
  ASSERT_EQ(document->Layouts.size(), 1u);
  EXPECT_EQ(document->Layouts[0].PageCount, 1);
  EXPECT_EQ(State().LastError, 0);

  std::string why;
  if (!lumen::gl::OpenGLAvailable(&why)) GTEST_SKIP() << "no OpenGL here: " << why;
  CDibCanvas canvas(240, 180, 24);
  ASSERT_NE(canvas.dc(), nullptr);
  const COLORREF background = RGB(0, 0, 96);
  document->Draw3D(canvas.dc(), background, 0, 0, 240, 180, 0, 0, 0, 0, 0);
  auto at = [&](int x, int y) {
    const COLORREF c = GetPixel(canvas.dc(), x, y);
    return std::array<int, 3>{GetRValue(c), GetGValue(c), GetBValue(c)};
  };
  // The control draws the background as a gradient of its colour; the corners hold no model.
  for (auto corner : {at(0, 0), at(239, 179)}) {
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
  }
  int red = 0;
  for (int y = 45; y < 135; ++y)
    for (int x = 60; x < 180; ++x) {
      auto c = at(x, y);
      if (c[0] >= 30 && 2 * c[1] < c[0] && 2 * c[2] < c[0]) ++red;
    }
  EXPECT_GT(red, 240 * 180 / 40) << "the model does not show in the middle of the page";
}

TEST_F(LocalModeTest, AFileNoFilterTakesCannotBeOpened) {
  const std::string noise = dir_ / "noise.dat";
  lumen::testing::WriteText(noise, std::string(300, '\x01'));
  Ctrl()->SetLocalSource(noise);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_EQ(Ctrl()->Frame()->StatusText, "The file cannot be opened : " + noise);
  // The engine's code for "no filter takes it" (2), plus 1000.
  EXPECT_EQ(State().LastError, 1002);
}

TEST_F(LocalModeTest, TheControlsFilterMembersChooseTheFilterThatOpensAFile) {
  // The filter members answer once the engine is set up; the control lists the registered filters.
  ASSERT_EQ(Ctrl()->SetupLocalEngine(), 1);
  const int32_t count = Ctrl()->GetFilters();
  std::vector<std::string> names;
  std::string stl_format;
  for (int32_t i = 0; i < count; ++i) {
    names.push_back(Ctrl()->GetFilterNameIx(i));
    if (names.back() == "KvFilterSTL") stl_format = Ctrl()->GetFilterFormatIx(i);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KvFilterHTML", "KvFilterLumenText", "KvFilterSTL"}));
  EXPECT_EQ(stl_format, "Stereolitograph 3D Format");
  EXPECT_EQ(Ctrl()->GetFilterNameIx(count), "");

  // Both the HTML filter and the test filter take these files; only HTML claims their extension.
  // Each step opens a file of its own, as the control does not open a file again that it has open.
  int step = 0;
  std::string page;
  auto opened_by = [&]() -> std::string {
    page = dir_ / ("page" + std::to_string(++step) + ".htm");
    lumen::testing::WriteText(page, "LUMENTEXT\n<html><head><title>t</title></head><body>b</body></html>\n");
    const int32_t before = Ctrl()->GetLoadedFiles();
    Ctrl()->SetLocalSource(page);
    CDocumentFile* document = State().GetActiveDocument();
    if (Ctrl()->GetLoadedFiles() == before || !document || document->Path != page) return "(none)";
    return document->FilterName;
  };
  EXPECT_EQ(opened_by(), "KvFilterHTML");

  // Claiming the extension and ranking higher wins the files for the test filter.
  Ctrl()->SetFilterExtension("KvFilterLumenText", "*.ltx,*.htm");
  EXPECT_EQ(Ctrl()->GetFilterExtension("KvFilterLumenText"), "*.ltx,*.htm");
  Ctrl()->SetFilterPriority("KvFilterLumenText", 10);
  EXPECT_EQ(Ctrl()->GetFilterPriority("KvFilterLumenText"), 0);
  EXPECT_EQ(opened_by(), "KvFilterLumenText");

  // A disabled filter is never asked; with both disabled the file cannot be opened.
  Ctrl()->SetFilterEnable("KvFilterLumenText", 0);
  EXPECT_EQ(Ctrl()->GetFilterEnable("KvFilterLumenText"), 0);
  EXPECT_EQ(Ctrl()->GetFilterEnable("KvFilterHTML"), 1);
  EXPECT_EQ(opened_by(), "KvFilterHTML");
  Ctrl()->SetFilterEnable("KvFilterHTML", 0);
  EXPECT_EQ(opened_by(), "(none)");
  EXPECT_EQ(Ctrl()->Frame()->StatusText, "The file cannot be opened : " + page);
  EXPECT_EQ(State().LastError, 1002);
}

TEST_F(LocalModeTest, TheMarkupComponentAnswersAsAnEmptyMarkup) {
  ComPtr<IKvLocalEngine> markup;
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvLocalEngine, CLSCTX_INPROC_SERVER, &markup), S_OK);
  lumen::Bstr plan("/data/plan.dwg"), other("/data/other.dwg"), layout("Model");
  // Markup documents exist by key; the operations on one fail for a key never created.
  EXPECT_EQ(markup->LoadMarkup(plan.get(), layout.get(), 7), E_FAIL);
  EXPECT_EQ(markup->SaveMarkup(), E_FAIL);
  ASSERT_EQ(markup->CreateMarkupDocument(plan.get()), S_OK);
  EXPECT_EQ(markup->LoadMarkup(plan.get(), layout.get(), 7), S_OK);
  EXPECT_EQ(markup->SelectMarkupDocument(other.get(), 3), E_FAIL);
  EXPECT_EQ(markup->DrawMarkup(plan.get(), nullptr, 0, 1, 0, 0, 0), S_OK);
  EXPECT_EQ(markup->SaveMarkup(), S_OK);
  // Empty lists and counts; what needs an element fails without writing.
  SHORT users = -1;
  LONG elements = -1, handle = -1, changed = -1;
  EXPECT_EQ(markup->GetUserCount(&users), S_OK);
  EXPECT_EQ(markup->GetElementCount(0, &elements), S_OK);
  EXPECT_EQ(markup->GetSelectedHandle(&handle), S_OK);
  EXPECT_EQ(markup->IsChanged(&changed), S_OK);
  EXPECT_EQ(users + elements + handle + changed, 0);
  SHORT type = 99;
  EXPECT_EQ(markup->GetElementProperties(5, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            S_FALSE);
  EXPECT_EQ(type, 99);
  lumen::Bstr text;
  EXPECT_TRUE(FAILED(markup->GetElementText(5, text.put())));
  EXPECT_TRUE(FAILED(markup->SelectElement(5)));
  EXPECT_TRUE(FAILED(markup->GetElementByIndex(0, 0, &handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr)));
  // Settings of new elements are kept; markup layers run 0 to 999.
  EXPECT_EQ(markup->SetColor(0x00FF00), S_OK);
  COLORREF colour = 0;
  EXPECT_EQ(markup->GetColor(&colour), S_OK);
  EXPECT_EQ(colour, 0x00FF00u);
  LONG visible = -1;
  EXPECT_EQ(markup->SetLayerVisible(999, 0), S_OK);
  EXPECT_EQ(markup->GetLayerVisible(999, &visible), S_OK);
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(markup->SetLayerVisible(1000, 0), E_INVALIDARG);
  EXPECT_EQ(markup->CloseMarkupDocument(plan.get()), S_OK);
  EXPECT_EQ(markup->LoadMarkup(plan.get(), layout.get(), 7), E_FAIL);
}

}  // namespace
}  // namespace lumen::control
