// The control as a host meets it in the member tests: created in a host window with a fresh
// registry, called by name through its dispatch interface, with content streams of the test writer
// opened into its document slots.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/testing/registered_module.h"
#include "control/testing/test_engine_client.h"
#include "kernel/module.h"
#include "oleauto/dispatch_call.h"
#include "oleauto/event_firing.h"
#include "testing/test_support.h"
#include "ui/control_host.h"
#include "ui/test_driver.h"

namespace lumen::control::hosted {

namespace cs = lumen::testing::content;
using lumen::ComPtr;
using lumen::Variant;
using lumen::ui::ControlHost;
using lumen::ui::PropertyBag;
using lumen::ui::testing::TestDriver;

// Calls members by name as a script host does: index arguments first, a put's value last.
class Automation {
 public:
  explicit Automation(IDispatch* dispatch) : dispatch_(dispatch) {}

  HRESULT Invoke(const char* name, WORD kind, std::vector<VARIANT> args, VARIANT* result) {
    return lumen::InvokeByName(dispatch_, name, kind, args, result);
  }
  Variant Get(const char* name, std::vector<Variant> args = {}) {
    Variant result;
    EXPECT_EQ(Invoke(name, DISPATCH_PROPERTYGET, Raw(args), &result), S_OK) << name;
    return result;
  }
  HRESULT Put(const char* name, std::vector<Variant> args_then_value) {
    return Invoke(name, DISPATCH_PROPERTYPUT, Raw(args_then_value), nullptr);
  }
  Variant Call(const char* name, std::vector<Variant> args = {}) {
    Variant result;
    EXPECT_EQ(Invoke(name, DISPATCH_METHOD, Raw(args), &result), S_OK) << name;
    return result;
  }
  HRESULT CallRaw(const char* name, std::vector<VARIANT> args, VARIANT* result) {
    return Invoke(name, DISPATCH_METHOD, std::move(args), result);
  }

 private:
  static std::vector<VARIANT> Raw(const std::vector<Variant>& args) { return {args.begin(), args.end()}; }
  IDispatch* dispatch_;
};

// A value as the host sees it, for tables: a long, a double or a text.
inline std::string Shown(const Variant& v) {
  switch (v.vt) {
    case VT_I4:
      return "long " + std::to_string(v.lVal);
    case VT_UI4:
      return "long " + std::to_string(static_cast<int32_t>(v.ulVal));
    case VT_R8: {
      char text[64];
      std::snprintf(text, sizeof text, "double %.6f", v.dblVal);
      return text;
    }
    case VT_BSTR:
      return "text [" + v.Utf8() + "]";
    default:
      return "vt " + std::to_string(v.vt);
  }
}

inline std::string Long(int32_t value) { return "long " + std::to_string(value); }
inline std::string Double(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "double %.6f", value);
  return text;
}
inline std::string Text(const std::string& value) { return "text [" + value + "]"; }

// Arguments of a member call, short enough to read in a list of them.
inline Variant L(int32_t value) { return Variant(value); }
inline Variant D(double value) { return Variant(value); }
inline Variant S(const char* value) { return Variant(value); }

// The control in a host window in local mode; documents go into its slots as the frame puts them.
class HostedControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = lumen::testing::LoadRegisteredModule(LUMEN_MODULE_PATH);
    ASSERT_NE(module_, nullptr);
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    sink_ = lumen::MakeComObject<lumen::DispatchSink>(DIID__DLumenEvents);
    RECT place{10, 10, 410, 310};
    ComPtr<PropertyBag> bag = lumen::MakeComObject<PropertyBag>();
    ASSERT_EQ(host_.Create(kLumenCtrlProgId, top_.m_hWnd, place, bag.get(), sink_.get()), S_OK);
    control_ = dynamic_cast<CLumenCtrl*>(host_.Dispatch());
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    host_.Close();
    top_.DestroyWindow();
    FreeLibrary(module_);
  }

  // The document opened from a file into a new slot, its first page complete.
  CDocumentFile* OpenStream(const cs::Document& document) {
    const std::string path = dir_ / "members.kvc";
    lumen::testing::WriteBytes(path, cs::WriteContentStream(document).bytes);
    // Content streams are what a control in server mode shows.
    control_->State.LocalMode = 0;
    CDocumentFile* opened = control_->State.AddDocument();
    EXPECT_NE(opened, nullptr);
    if (!opened) return nullptr;
    EXPECT_EQ(opened->OpenContentStream(nullptr, path, nullptr, "k"), 1);
    EXPECT_EQ(opened->LoadPageAndWait(0), 0);
    return opened;
  }
  Automation Host() { return Automation(host_.Dispatch()); }
  // The DISPIDs are a contract with hosts' compiled scripts.
  template <size_t N>
  void ExpectDispids(const std::pair<const char*, DISPID> (&members)[N]) {
    IDispatch* dispatch = host_.Dispatch();
    for (const auto& [name, expected] : members) {
      lumen::Bstr wide(name);
      LPOLESTR names[] = {wide.get()};
      DISPID dispid = 0;
      ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK) << name;
      EXPECT_EQ(dispid, expected) << name;
    }
  }

  TestDriver driver_;
  lumen::testing::TestEngine engine_;
  HMODULE module_ = nullptr;
  CWnd top_;
  ControlHost host_;
  ComPtr<lumen::DispatchSink> sink_;
  CLumenCtrl* control_ = nullptr;
  lumen::testing::TempDir dir_;
};


}  // namespace lumen::control::hosted
