// The per-thread error object: set, taken (which clears it) and kept apart per thread.
#include <gtest/gtest.h>

#include <thread>

#include "oleauto/bstr.h"
#include "oleauto/error_info.h"

namespace {

using lumen::ComPtr;

constexpr GUID kClass = lumen::MakeGuid("{52AEDE8B-0000-4000-8000-0000000000E1}");

ComPtr<IErrorInfo> MakeError(const char16_t* source, const char16_t* description) {
  ComPtr<ICreateErrorInfo> create;
  EXPECT_EQ(CreateErrorInfo(create.put()), S_OK);
  create->SetGUID(kClass);
  create->SetSource(const_cast<LPOLESTR>(source));
  create->SetDescription(const_cast<LPOLESTR>(description));
  create->SetHelpFile(nullptr);
  create->SetHelpContext(42);
  ComPtr<IErrorInfo> info;
  EXPECT_EQ(create.As(&info), S_OK);
  return info;
}

TEST(ErrorInfo, RoundTripTakesTheObjectAndClearsIt) {
  ComPtr<IErrorInfo> made = MakeError(u"Vellum.DraftInfo.1", u"Sheet 4 does not exist");
  ASSERT_EQ(SetErrorInfo(0, made.get()), S_OK);

  ComPtr<IErrorInfo> taken;
  ASSERT_EQ(GetErrorInfo(0, taken.put()), S_OK);
  EXPECT_EQ(taken.get(), made.get());
  GUID guid{};
  BSTR source = nullptr;
  BSTR description = nullptr;
  BSTR help_file = nullptr;
  DWORD context = 0;
  EXPECT_EQ(taken->GetGUID(&guid), S_OK);
  EXPECT_EQ(taken->GetSource(&source), S_OK);
  EXPECT_EQ(taken->GetDescription(&description), S_OK);
  EXPECT_EQ(taken->GetHelpFile(&help_file), S_OK);
  EXPECT_EQ(taken->GetHelpContext(&context), S_OK);
  EXPECT_EQ(guid, kClass);
  EXPECT_EQ(lumen::Utf8FromBstr(source), "Vellum.DraftInfo.1");
  EXPECT_EQ(lumen::Utf8FromBstr(description), "Sheet 4 does not exist");
  EXPECT_EQ(SysStringLen(help_file), 0u);
  EXPECT_EQ(context, 42u);
  SysFreeString(source);
  SysFreeString(description);
  SysFreeString(help_file);

  // Taking it cleared it.
  ComPtr<IErrorInfo> again;
  EXPECT_EQ(GetErrorInfo(0, again.put()), S_FALSE);
  EXPECT_EQ(again.get(), nullptr);

  // Setting null clears as well; a reserved value other than 0 is refused.
  SetErrorInfo(0, made.get());
  EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
  EXPECT_EQ(GetErrorInfo(0, again.put()), S_FALSE);
  EXPECT_EQ(SetErrorInfo(1, made.get()), E_INVALIDARG);
  EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
}

TEST(ErrorInfo, EachThreadKeepsItsOwn) {
  ComPtr<IErrorInfo> main_error = MakeError(u"Main", u"main thread");
  SetErrorInfo(0, main_error.get());
  HRESULT other_before = E_FAIL;
  std::string other_after;
  std::thread worker([&] {
    ComPtr<IErrorInfo> none;
    other_before = GetErrorInfo(0, none.put());
    lumen::ReportError(E_FAIL, kClass, "Worker", "worker thread");
    std::optional<lumen::ErrorDetails> mine = lumen::TakeErrorDetails();
    other_after = mine ? mine->description : "<none>";
  });
  worker.join();
  EXPECT_EQ(other_before, S_FALSE);
  EXPECT_EQ(other_after, "worker thread");
  std::optional<lumen::ErrorDetails> details = lumen::TakeErrorDetails();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->source, "Main");
  EXPECT_EQ(details->description, "main thread");
}

TEST(ErrorInfo, ReportErrorReturnsItsCodeAndLeavesTheTexts) {
  EXPECT_EQ(lumen::ReportError(E_INVALIDARG, kClass, "Vellum.DraftInfo.1", "Ungültiger Index"), E_INVALIDARG);
  std::optional<lumen::ErrorDetails> details = lumen::TakeErrorDetails();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->guid, kClass);
  EXPECT_EQ(details->source, "Vellum.DraftInfo.1");
  EXPECT_EQ(details->description, "Ungültiger Index");
  EXPECT_FALSE(lumen::TakeErrorDetails());
}

struct IKvThing : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{F72B8CA5-0000-4000-8000-0000000000E2}");
};
struct IKvOther : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{F72B8CA5-0000-4000-8000-0000000000E3}");
};

class Thing : public lumen::ComObject<IKvThing, IKvOther, lumen::SupportErrorInfoImpl<IKvThing>> {};

TEST(ErrorInfo, SupportErrorInfoAnswersForTheListedInterfacesOnly) {
  ComPtr<Thing> thing = lumen::MakeComObject<Thing>();
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(static_cast<IKvThing*>(thing.get())->QueryInterface(IID_ISupportErrorInfo, support.put_void()), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IKvThing::kIid), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IKvOther::kIid), S_FALSE);
}

}  // namespace
