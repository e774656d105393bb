// Invoke and GetIDsOfNames served from a dispatch table, checked against the standard dispatch rules:
// reversed arguments, named arguments, DISPID_PROPERTYPUT, by-reference arguments, coercion, optional
// arguments and the DISP_E_* codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oleauto/dispatch_table.h"
#include "kernel/unicode.h"
#include "oleauto/error_info.h"

namespace {

using lumen::Variant;

struct _DViewer : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{6E1C8A40-0D51-4F0B-9B0E-3C4D5E6F7A81}");
};

class Viewer : public lumen::ComObject<lumen::DispatchImpl<Viewer, _DViewer>> {
 public:
  static const lumen::DispatchTable<Viewer>& GetDispatchTable();

  std::string GetUploadUrl() { return upload_url; }
  void SetUploadUrl(const std::string& url) { upload_url = url; }
  int32_t GetRecentFiles() { return 8; }
  std::string GetRecentFileName(int32_t index) { return index == 0 ? "first.dgn" : ""; }
  std::string GetLayerName(int32_t index) { return index >= 0 && index < 3 ? layers[index] : ""; }
  void SetLayerName(int32_t index, const std::string& name) {
    if (index >= 0 && index < 3) layers[index] = name;
  }
  uint32_t GetBackColor() { return back_color; }
  void SetBackColor(uint32_t color) { back_color = color; }
  void Order(int32_t a, const std::string& b, double c) { order = std::to_string(a) + "|" + b + "|" + std::to_string(c); }
  double Zoom(double factor, int32_t mode, const VARIANT& extra) {
    zoom_mode = mode;
    zoom_extra_vt = extra.vt;
    return factor * 2;
  }
  int32_t Rename(BSTR* name, int32_t* count) {
    SysFreeString(*name);
    *name = lumen::BstrFromUtf8("renamed");
    *count += 1;
    return 0;
  }
  void SetAbort(int16_t* abort) { *abort = VARIANT_TRUE; }
  void Touch(VARIANT* value) {
    VariantClear(value);
    value->vt = VT_I4;
    value->lVal = 99;
  }
  void Fail() { lumen::ThrowDispatchError(E_ACCESSDENIED, "No rights to this page", "Viewer.Pages"); }
  IDispatch* GetSelf() {
    AddRef();
    return this;
  }
  void AboutBox() { ++about_shown; }
  HRESULT Open(BSTR path, int32_t* result) {
    *result = lumen::Utf8FromBstr(path) == "a.dgn" ? 0 : 1;
    return S_OK;
  }
  HRESULT get_Count(int32_t* value) {
    *value = count;
    return S_OK;
  }
  HRESULT put_Count(int32_t value) {
    count = value;
    return S_OK;
  }
  HRESULT Broken(BSTR* text) {
    *text = nullptr;
    return lumen::ReportError(E_INVALIDARG, _DViewer::kIid, "Viewer.Doc", "The path is not valid");
  }

  std::string upload_url;
  std::string layers[3] = {"a", "b", "c"};
  uint32_t back_color = 0;
  std::string order;
  int32_t zoom_mode = -100;
  VARTYPE zoom_extra_vt = VT_NULL;
  int about_shown = 0;
  int32_t count = 0;
};

const lumen::DispatchTable<Viewer>& Viewer::GetDispatchTable() {
  using lumen::Optional;
  static const lumen::DispatchTable<Viewer> table("_DViewer", "Viewer.Ctrl", {
      lumen::Property("UploadUrl", 1, &Viewer::GetUploadUrl, &Viewer::SetUploadUrl),
      lumen::ReadOnly("RecentFiles", 79, &Viewer::GetRecentFiles),
      lumen::ReadOnly("RecentFileName", 223, &Viewer::GetRecentFileName, {"Index"}),
      lumen::Property("LayerName", 30, &Viewer::GetLayerName, &Viewer::SetLayerName, {"Index"}),
      lumen::Property("BackColor", 31, &Viewer::GetBackColor, &Viewer::SetBackColor),
      lumen::Method("Order", 40, &Viewer::Order, {"A", "B", "C"}),
      lumen::Method("Zoom", 41, &Viewer::Zoom, {"Factor", Optional("Mode", 2), Optional("Extra")}),
      lumen::Method("Rename", 42, &Viewer::Rename, {"Name", "Count"}),
      lumen::Method("SetAbort", 43, &Viewer::SetAbort, {lumen::ParamSpec("Abort").As(VT_BOOL | VT_BYREF)}),
      lumen::Method("Touch", 44, &Viewer::Touch, {"Value"}),
      lumen::Method("Fail", 45, &Viewer::Fail),
      lumen::ReadOnly("Self", 46, &Viewer::GetSelf),
      lumen::Method("AboutBox", DISPID_ABOUTBOX, &Viewer::AboutBox),
      lumen::ComMethod("Open", 50, &Viewer::Open, {"Path", lumen::RetVal("Result")}),
      lumen::ComPropGet("Count", 51, &Viewer::get_Count),
      lumen::ComPropPut("Count", 51, &Viewer::put_Count),
      lumen::ComMethod("Broken", 52, &Viewer::Broken, {lumen::RetVal("Text")}),
  });
  return table;
}

// One Invoke with arguments in declaration order; a put names its last argument DISPID_PROPERTYPUT.
struct Call {
  HRESULT hr = E_FAIL;
  Variant result;
  UINT arg_error = 0xFFFF;
  SCODE scode = 0;
  std::string source;
  std::string description;
};

Call InvokeOn(IDispatch* object, DISPID dispid, WORD flags, std::vector<VARIANT> args,
              std::vector<DISPID> named = {}) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  if ((flags & DISPATCH_PROPERTYPUT) && named.empty() && !args.empty()) named.push_back(DISPID_PROPERTYPUT);
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), named.empty() ? nullptr : named.data(),
                    static_cast<UINT>(reversed.size()), static_cast<UINT>(named.size())};
  Call call;
  EXCEPINFO excepinfo{};
  call.hr = object->Invoke(dispid, IID_NULL, 0, flags, &params, &call.result, &excepinfo, &call.arg_error);
  call.scode = excepinfo.scode;
  call.source = lumen::Utf8FromBstr(excepinfo.bstrSource);
  call.description = lumen::Utf8FromBstr(excepinfo.bstrDescription);
  SysFreeString(excepinfo.bstrSource);
  SysFreeString(excepinfo.bstrDescription);
  SysFreeString(excepinfo.bstrHelpFile);
  return call;
}

VARIANT I4(int32_t v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}
VARIANT R8(double v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_R8;
  x.dblVal = v;
  return x;
}
VARIANT Ref(VARTYPE vt, void* target) {
  VARIANT x;
  VariantInit(&x);
  x.vt = static_cast<VARTYPE>(vt | VT_BYREF);
  x.byref = target;
  return x;
}
VARIANT Missing() {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_ERROR;
  x.scode = DISP_E_PARAMNOTFOUND;
  return x;
}

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kScript = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

class DispatchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetErrorInfo(0, nullptr);
    for (BSTR b : texts_) SysFreeString(b);
  }
  // A VT_BSTR argument whose string the test keeps until the end.
  VARIANT Text(const char* utf8) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = lumen::BstrFromUtf8(utf8);
    texts_.push_back(x.bstrVal);
    return x;
  }

  lumen::ComPtr<Viewer> viewer = lumen::MakeComObject<Viewer>();
  IDispatch* dispatch = viewer.get();

 private:
  std::vector<BSTR> texts_;
};

TEST_F(DispatchTest, NamesResolveWithoutRegardToCase) {
  struct Case {
    std::vector<std::u16string> names;
    HRESULT hr;
    std::vector<DISPID> ids;
  };
  const Case cases[] = {
      {{u"uploadurl"}, S_OK, {1}},
      {{u"RECENTFILENAME"}, S_OK, {223}},
      {{u"aboutbox"}, S_OK, {DISPID_ABOUTBOX}},
      {{u"Zoom", u"EXTRA", u"factor"}, S_OK, {41, 2, 0}},
      // The put of an indexed property also names its value.
      {{u"LayerName", u"index", u"Value"}, S_OK, {30, 0, 1}},
      {{u"Zoom", u"Speed"}, DISP_E_UNKNOWNNAME, {41, DISPID_UNKNOWN}},
      {{u"NoSuchMember", u"Index"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> storage = c.names;
    std::vector<LPOLESTR> names;
    for (std::u16string& n : storage) names.push_back(n.data());
    std::vector<DISPID> ids(names.size(), 12345);
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data()), c.hr)
        << lumen::Utf16ToUtf8(c.names[0]);
    EXPECT_EQ(ids, c.ids) << lumen::Utf16ToUtf8(c.names[0]);
  }
  std::u16string name = u"UploadUrl";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, PropertyGetAndPut) {
  EXPECT_EQ(InvokeOn(dispatch, 1, kPut, {Text("http://host/up")}).hr, S_OK);
  EXPECT_EQ(viewer->upload_url, "http://host/up");
  for (WORD flags : {kGet, kScript}) {
    Call get = InvokeOn(dispatch, 1, flags, {});
    ASSERT_EQ(get.hr, S_OK);
    ASSERT_EQ(get.result.vt, VT_BSTR);
    EXPECT_EQ(get.result.Utf8(), "http://host/up");
  }
  // A put without the named argument still takes its value from the last argument.
  EXPECT_EQ(InvokeOn(dispatch, 1, kPut, {Text("plain")}, {}).hr, S_OK);
  // Properties with an index take it first; the put's value comes last.
  EXPECT_EQ(InvokeOn(dispatch, 30, kPut, {I4(1), Text("walls")}).hr, S_OK);
  EXPECT_EQ(viewer->layers[1], "walls");
  Call layer = InvokeOn(dispatch, 30, kScript, {I4(1)});
  EXPECT_EQ(layer.result.Utf8(), "walls");
}

TEST_F(DispatchTest, ArgumentsArriveInDeclarationOrderAndAreCoerced) {
  // rgvarg holds the last argument first; "7" and 2 are coerced to long and string.
  ASSERT_EQ(InvokeOn(dispatch, 40, kMethod, {Text("7"), I4(2), R8(0.5)}).hr, S_OK);
  EXPECT_EQ(viewer->order, "7|2|0.500000");
  // Named arguments by parameter position, after the positional ones.
  Call named = InvokeOn(dispatch, 41, kMethod, {R8(1.5), I4(5)}, {1});
  ASSERT_EQ(named.hr, S_OK);
  EXPECT_EQ(viewer->zoom_mode, 5);
}

TEST_F(DispatchTest, MissingOptionalArgumentsGetTheirDefaults) {
  struct Case {
    std::vector<VARIANT> args;
    int32_t mode;
    VARTYPE extra_vt;
  };
  const Case cases[] = {
      {{R8(1.0)}, 2, VT_ERROR},
      {{R8(1.0), Missing()}, 2, VT_ERROR},
      {{R8(1.0), Missing(), Missing()}, 2, VT_ERROR},
      {{R8(1.0), I4(9)}, 9, VT_ERROR},
      {{R8(1.0), I4(9), R8(3.0)}, 9, VT_R8},
  };
  for (const Case& c : cases) {
    Call call = InvokeOn(dispatch, 41, kMethod, c.args);
    ASSERT_EQ(call.hr, S_OK) << c.args.size();
    EXPECT_EQ(call.result.vt, VT_R8);
    EXPECT_EQ(call.result.dblVal, 2.0);
    EXPECT_EQ(viewer->zoom_mode, c.mode) << c.args.size();
    EXPECT_EQ(viewer->zoom_extra_vt, c.extra_vt) << c.args.size();
  }
}

TEST_F(DispatchTest, ByReferenceArgumentsReachTheCallersStorage) {
  BSTR name = lumen::BstrFromUtf8("old");
  int32_t count = 4;
  ASSERT_EQ(InvokeOn(dispatch, 42, kMethod, {Ref(VT_BSTR, &name), Ref(VT_I4, &count)}).hr, S_OK);
  EXPECT_EQ(lumen::Utf8FromBstr(name), "renamed");  // the old string was freed by the callee
  EXPECT_EQ(count, 5);
  SysFreeString(name);

  // Scripts pass variables as VARIANT*; the value inside is used in place.
  VARIANT script_name;
  script_name.vt = VT_BSTR;
  script_name.bstrVal = lumen::BstrFromUtf8("x");  // freed by the callee
  VARIANT script_count = I4(10);
  ASSERT_EQ(InvokeOn(dispatch, 42, kMethod, {Ref(VT_VARIANT, &script_name), Ref(VT_VARIANT, &script_count)}).hr,
            S_OK);
  EXPECT_EQ(script_count.lVal, 11);
  EXPECT_EQ(lumen::Utf8FromBstr(script_name.bstrVal), "renamed");
  VariantClear(&script_name);

  VARIANT_BOOL abort = VARIANT_FALSE;
  ASSERT_EQ(InvokeOn(dispatch, 43, kMethod, {Ref(VT_BOOL, &abort)}).hr, S_OK);
  EXPECT_EQ(abort, VARIANT_TRUE);

  // A VARIANT* parameter takes a by-value argument too and writes into it.
  std::vector<VARIANT> args = {R8(1.0)};
  DISPPARAMS params{args.data(), nullptr, 1, 0};
  ASSERT_EQ(dispatch->Invoke(44, IID_NULL, 0, kMethod, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(args[0].vt, VT_I4);
  EXPECT_EQ(args[0].lVal, 99);
}

TEST_F(DispatchTest, FailuresGiveTheStandardCodes) {
  int32_t count = 0;
  int16_t shorty = 0;
  BSTR name = nullptr;
  struct Case {
    const char* what;
    DISPID dispid;
    WORD flags;
    std::vector<VARIANT> args;
    std::vector<DISPID> named;
    HRESULT hr;
    UINT arg_error;  // 0xFFFF: not set
  };
  const Case cases[] = {
      {"unknown DISPID", 999, kMethod, {}, {}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"method called as put", 40, kPut, {I4(1)}, {}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"property called as a method only", 79, kMethod, {}, {}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"no flags", 79, 0, {}, {}, DISP_E_MEMBERNOTFOUND, 0xFFFF},
      {"too many arguments", 79, kGet, {I4(1)}, {}, DISP_E_BADPARAMCOUNT, 0xFFFF},
      {"too few arguments", 40, kMethod, {I4(1)}, {}, DISP_E_BADPARAMCOUNT, 0xFFFF},
      {"put without a value", 1, kPut, {}, {}, DISP_E_BADPARAMCOUNT, 0xFFFF},
      {"required argument marked missing", 40, kMethod, {I4(1), Missing(), R8(1)}, {}, DISP_E_PARAMNOTOPTIONAL, 1},
      // rgvarg index of the bad argument: the first of three arguments sits at index 2.
      {"text that is no number", 40, kMethod, {Text("seven"), I4(2), R8(1)}, {}, DISP_E_TYPEMISMATCH, 2},
      {"number too large for a long", 223, kGet, {R8(1e20)}, {}, DISP_E_OVERFLOW, 0},
      {"by value for a long*", 42, kMethod, {Ref(VT_BSTR, &name), I4(1)}, {}, DISP_E_TYPEMISMATCH, 0},
      {"short* for a long*", 42, kMethod, {Ref(VT_BSTR, &name), Ref(VT_I2, &shorty)}, {}, DISP_E_TYPEMISMATCH, 0},
      {"BSTR by value for a BSTR*", 42, kMethod, {Text("n"), Ref(VT_I4, &count)}, {}, DISP_E_TYPEMISMATCH, 1},
      {"long* for a BSTR*", 42, kMethod, {Ref(VT_I4, &count), Ref(VT_I4, &count)}, {}, DISP_E_TYPEMISMATCH, 1},
      {"named argument out of range", 41, kMethod, {R8(1), I4(1)}, {7}, DISP_E_PARAMNOTFOUND, 0},
      {"DISPID_PROPERTYPUT on a method", 41, kMethod, {R8(1), I4(1)}, {DISPID_PROPERTYPUT}, DISP_E_PARAMNOTFOUND, 0},
      {"argument named twice", 41, kMethod, {R8(1), I4(1)}, {0}, DISP_E_PARAMNOTFOUND, 0},
  };
  for (const Case& c : cases) {
    Call call = InvokeOn(dispatch, c.dispid, c.flags, c.args, c.named);
    EXPECT_EQ(call.hr, c.hr) << c.what;
    EXPECT_EQ(call.arg_error, c.arg_error) << c.what;
  }
  EXPECT_EQ(dispatch->Invoke(40, IID_IDispatch, 0, kMethod, nullptr, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(dispatch->Invoke(40, IID_NULL, 0, kMethod, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(DispatchTest, PutOnReadOnlyPropertyIsSetNotSupported) {
  Call call = InvokeOn(dispatch, 79, kPut, {I4(3)});
  EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(call.scode, CTL_E_SETNOTSUPPORTED);
  EXPECT_EQ(call.source, "Viewer.Ctrl");
  EXPECT_FALSE(call.description.empty());
  std::optional<lumen::ErrorDetails> info = lumen::TakeErrorDetails();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, call.description);
}

TEST_F(DispatchTest, RaisedErrorsFillExcepInfoAndErrorInfo) {
  Call call = InvokeOn(dispatch, 45, kMethod, {});
  EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(call.scode, E_ACCESSDENIED);
  EXPECT_EQ(call.source, "Viewer.Pages");
  EXPECT_EQ(call.description, "No rights to this page");
  std::optional<lumen::ErrorDetails> info = lumen::TakeErrorDetails();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->source, "Viewer.Pages");
  EXPECT_EQ(info->description, "No rights to this page");

  // A COM-style member that fails with error information: EXCEPINFO carries its texts.
  Call broken = InvokeOn(dispatch, 52, kMethod, {});
  EXPECT_EQ(broken.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(broken.scode, E_INVALIDARG);
  EXPECT_EQ(broken.source, "Viewer.Doc");
  EXPECT_EQ(broken.description, "The path is not valid");
  EXPECT_EQ(broken.result.vt, VT_EMPTY);

  // Without an EXCEPINFO the call still fails with DISP_E_EXCEPTION.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(dispatch->Invoke(45, IID_NULL, 0, kMethod, &none, nullptr, nullptr, nullptr), DISP_E_EXCEPTION);
}

TEST_F(DispatchTest, ComStyleMembersReturnThroughTheirRetvalPointer) {
  Call open = InvokeOn(dispatch, 50, kMethod, {Text("a.dgn")});
  ASSERT_EQ(open.hr, S_OK);
  EXPECT_EQ(open.result.vt, VT_I4);
  EXPECT_EQ(open.result.lVal, 0);
  ASSERT_EQ(InvokeOn(dispatch, 51, kPut, {I4(12)}).hr, S_OK);
  Call count = InvokeOn(dispatch, 51, kGet, {});
  EXPECT_EQ(count.result.vt, VT_I4);
  EXPECT_EQ(count.result.lVal, 12);
}

TEST_F(DispatchTest, StockIdsResultsAndReturnedObjects) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(dispatch->Invoke(DISPID_ABOUTBOX, IID_NULL, 0, kMethod, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(viewer->about_shown, 1);
  // A result nobody asked for is freed, not leaked (the sanitizer build checks).
  VARIANT index = I4(0);
  DISPPARAMS one{&index, nullptr, 1, 0};
  EXPECT_EQ(dispatch->Invoke(223, IID_NULL, 0, kGet, &one, nullptr, nullptr, nullptr), S_OK);

  // An object returned by a handler carries a reference that the caller owns.
  ULONG before = viewer->AddRef() - 1;
  viewer->Release();
  {
    Call self = InvokeOn(dispatch, 46, kGet, {});
    ASSERT_EQ(self.result.vt, VT_DISPATCH);
    EXPECT_EQ(self.result.pdispVal, static_cast<IDispatch*>(viewer.get()));
  }
  EXPECT_EQ(viewer->AddRef() - 1, before);
  viewer->Release();
}

TEST_F(DispatchTest, UnsignedColoursTakeTheBitsOfSignedArguments) {
  // Hosts pass system colours such as 0x8000000F as negative longs.
  ASSERT_EQ(InvokeOn(dispatch, 31, kPut, {I4(static_cast<int32_t>(0x8000000Fu))}).hr, S_OK);
  EXPECT_EQ(viewer->back_color, 0x8000000Fu);
  Call get = InvokeOn(dispatch, 31, kGet, {});
  EXPECT_EQ(get.result.vt, VT_UI4);
  EXPECT_EQ(get.result.ulVal, 0x8000000Fu);
}

// A table whose DISPIDs come from the positions of its entries.
class Positional : public lumen::ComObject<lumen::DispatchImpl<Positional>> {
 public:
  static const lumen::DispatchTable<Positional>& GetDispatchTable() {
    static const lumen::DispatchTable<Positional> table("Positional", {
        lumen::Method("First", &Positional::Value),
        lumen::Method("AboutBox", DISPID_ABOUTBOX, &Positional::Value),
        lumen::ReadOnly("Third", &Positional::Value),
    });
    return table;
  }
  int32_t Value() { return 1; }
};

TEST(DispatchTableBuild, DispidsFollowPositionsAndBadDeclarationsAreRefused) {
  const lumen::DispatchMembers& table = Positional::GetDispatchTable();
  ASSERT_NE(table.Find(1), nullptr);
  EXPECT_EQ(table.Find(1)->info.name, "First");
  ASSERT_NE(table.Find(3), nullptr);
  EXPECT_EQ(table.Find(3)->info.name, "Third");
  EXPECT_EQ(table.Find(2), nullptr);
  EXPECT_NE(table.Find(DISPID_ABOUTBOX), nullptr);

  using T = lumen::DispatchTable<Viewer>;
  EXPECT_THROW(T("x", {lumen::Method("A", 1, &Viewer::Fail), lumen::Method("B", 1, &Viewer::AboutBox)}),
               std::logic_error);
  EXPECT_THROW(T("x", {lumen::Method("A", 1, &Viewer::Fail), lumen::Method("a", 2, &Viewer::AboutBox)}),
               std::logic_error);
  EXPECT_THROW(T("x", {lumen::Method("Order", 1, &Viewer::Order, {"OnlyOne"})}), std::logic_error);
  EXPECT_THROW(T("x", {lumen::Method("Order", 1, &Viewer::Order, {"A", "a", "C"})}), std::logic_error);
  EXPECT_THROW(T("x", {lumen::Method("Rename", 1, &Viewer::Rename, {lumen::Optional("Name"), "Count"})}),
               std::logic_error);
  EXPECT_THROW(T("x", {lumen::Method("Order", 1, &Viewer::Order, {lumen::ParamSpec("A").As(VT_BSTR), "B", "C"})}),
               std::logic_error);
}

}  // namespace
