// Embedding a control from a server module registered into the test's own registry: its window in
// the host's window, its properties from a property bag, its events in the host's sink.
#include <gtest/gtest.h>

#include <QWidget>

#include "com/activation.h"
#include "com/self_registration.h"
#include "kernel/module.h"
#include "oleauto/event_firing.h"
#include "test_control/test_control.h"
#include "ui/control_host.h"
#include "ui/control_widget.h"
#include "ui/test_driver.h"
#include "ui/wnd.h"

namespace {

using lumen::ComPtr;
using lumen::Variant;
using lumen::ui::ControlHost;
using lumen::ui::PropertyBag;
using lumen::ui::testing::TestDriver;

class ControlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA(UI_TEST_CONTROL_MODULE);
    ASSERT_NE(module, nullptr) << lumen::LastLoaderError();
    const lumen::SelfRegistration registered = lumen::CallSelfRegistration(module);
    ASSERT_TRUE(registered.found);
    ASSERT_EQ(registered.result, S_OK);
    ASSERT_TRUE(top.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    host.Close();
    top.DestroyWindow();
    FreeLibrary(module);
  }
  Variant Get(DISPID dispid) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant result;
    EXPECT_EQ(host.Dispatch()->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    return result;
  }
  HMODULE module = nullptr;
  TestDriver driver;
  CWnd top;
  ControlHost host;
};

TEST_F(ControlHostTest, ControlShowsItsWindowInsideTheHostAndReadsItsProperties) {
  ComPtr<PropertyBag> bag = lumen::MakeComObject<PropertyBag>();
  bag->Set("caption", Variant("Plan A"));  // names are matched without case
  bag->Set("Count", Variant("7"));          // a web page's parameters are text
  bag->Set("BackColor", Variant(static_cast<int32_t>(RGB(10, 200, 30))));
  RECT place{20, 30, 220, 130};
  ASSERT_EQ(host.Create(test_control::kProgId, top.m_hWnd, place, bag.get()), S_OK);
  EXPECT_EQ(host.MiscStatus(), 0x20191u);
  HWND window = host.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::GetParent(window), top.m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT r;
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, top.m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
  EXPECT_EQ(CRect(r), CRect(place));
  EXPECT_EQ(host.ShowObjectCalls(), 1);
  EXPECT_EQ(Get(test_control::kCaption).Utf8(), "Plan A");
  EXPECT_EQ(Get(test_control::kCount).lVal, 7);
  EXPECT_EQ(driver.ClientPixel(window, 5, 5), RGB(10, 200, 30));
  // The control asked for its properties by name, the version first.
  const auto& asked = bag->ReadRequests();
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(asked[0], "_Version");
  EXPECT_EQ(asked[1], "Caption");
  // Saving writes what the control holds; a missing colour took its default.
  ComPtr<PropertyBag> saved = lumen::MakeComObject<PropertyBag>();
  ASSERT_EQ(host.Save(saved.get()), S_OK);
  ASSERT_NE(saved->Get("Caption"), nullptr);
  EXPECT_EQ(saved->Get("Caption")->Utf8(), "Plan A");
  EXPECT_EQ(saved->Get("_Version")->lVal, 0x00010000);
  // Moving the control moves its window.
  RECT moved{0, 0, 100, 50};
  EXPECT_EQ(host.Move(moved), S_OK);
  ::GetClientRect(window, &r);
  EXPECT_EQ(CRect(r), CRect(0, 0, 100, 50));
  // The module stays loaded while the control lives.
  auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(GetProcAddress(module, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_FALSE);
  host.Close();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(ControlHostTest, HostReceivesTheControlsEvents) {
  ASSERT_EQ(host.Create(test_control::kProgId, top.m_hWnd, RECT{0, 0, 200, 100}), S_OK);
  EXPECT_EQ(driver.ClientPixel(host.Window(), 5, 5), RGB(0, 128, 255));  // new state: the default colour
  ComPtr<lumen::DispatchSink> sink = lumen::MakeComObject<lumen::DispatchSink>(test_control::kEvents);
  std::vector<std::string> fired;
  std::vector<std::pair<int32_t, int32_t>> clicks;
  int stockClicks = 0;
  sink->On(test_control::kFired, [&](std::string text) { fired.push_back(text); });
  sink->On(test_control::kClicked, [&](int32_t x, int32_t y) { clicks.push_back({x, y}); });
  sink->On(DISPID_CLICK, [&]() { ++stockClicks; });
  // The control names its event interface itself.
  ASSERT_EQ(host.Advise(static_cast<IDispatch*>(sink.get())), S_OK);
  Variant text("hello");
  DISPPARAMS args{&text, nullptr, 1, 0};
  ASSERT_EQ(host.Dispatch()->Invoke(test_control::kFire, IID_NULL, 0, DISPATCH_METHOD, &args, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(fired, std::vector<std::string>{"hello"});
  driver.Click(host.Window(), 15, 25);
  EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, int32_t>>{{15, 25}}));
  EXPECT_EQ(stockClicks, 1);
  // A read-only property refuses a put.
  Variant seven(static_cast<int32_t>(7));
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS putArgs{&seven, &put, 1, 1};
  EXPECT_EQ(host.Dispatch()->Invoke(test_control::kCount, IID_NULL, 0, DISPATCH_PROPERTYPUT, &putArgs, nullptr, nullptr, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(host.Unadvise(), S_OK);
  ASSERT_EQ(host.Dispatch()->Invoke(test_control::kFire, IID_NULL, 0, DISPATCH_METHOD, &args, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ControlHostTest, UnknownControlsAndBadParentsFail) {
  EXPECT_EQ(host.Create("LumenUiTest.Nothing.1", top.m_hWnd, RECT{0, 0, 10, 10}), CO_E_CLASSSTRING);
  EXPECT_EQ(host.Create(test_control::kProgId, reinterpret_cast<HWND>(0x1234), RECT{0, 0, 10, 10}), E_INVALIDARG);
  EXPECT_EQ(host.Window(), nullptr);
  EXPECT_EQ(host.Advise(nullptr), E_UNEXPECTED);
}

}  // namespace

namespace {

// A program written on Qt places the control in its own widget tree: the control's window follows the
// widget's size, and its screen position is the widget's, so that popups and tool windows of the
// control open where it is.
TEST_F(ControlHostTest, ControlInAQtWidgetFollowsItsSizeAndScreenPosition) {
  QWidget form;
  form.setGeometry(100, 50, 500, 400);
  auto* embedded = new lumen::ui::ControlWidget(&form);
  embedded->setGeometry(30, 40, 200, 100);
  form.show();
  ASSERT_EQ(embedded->Create(test_control::kProgId), S_OK);
  HWND window = embedded->ControlWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::GetParent(window), embedded->SiteWindow());
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  embedded->resize(320, 240);
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);

  const QPoint origin = embedded->mapToGlobal(QPoint(0, 0));
  POINT p{5, 6};
  ::ClientToScreen(window, &p);
  EXPECT_EQ(p.x, origin.x() + 5);
  EXPECT_EQ(p.y, origin.y() + 6);
  RECT site{};
  ::GetWindowRect(embedded->SiteWindow(), &site);
  EXPECT_EQ(site.left, origin.x());
  EXPECT_EQ(site.top, origin.y());
  EXPECT_EQ(embedded->Create(test_control::kProgId), E_UNEXPECTED);
  // The widget goes with its form; the control and its windows go first.
  HWND site_window = embedded->SiteWindow();
  delete embedded;
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_FALSE(::IsWindow(site_window));
}

}  // namespace
