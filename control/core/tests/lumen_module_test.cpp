// The Lumen module as a setup program and a host's class browser meet it: registration through the
// regsvr tool in a child process (checked in the hive files themselves), its type library, its entry
// points and its property page.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "com/activation.h"
#include "com/self_registration.h"
#include "com/guid.h"
#include "com/task_memory.h"
#include "control/core/control_events.h"
#include "control/core/lumen_app.h"
#include "ui/ole_property_page.h"
#include "kernel/module.h"
#include "oleauto/bstr.h"
#include "oleauto/type_library.h"
#include "registry/registry.h"
#include "registry/registry_location.h"
#include "testing/test_support.h"
#include "ui/test_driver.h"
#include "ui/wnd.h"

namespace lumen::control {
namespace {

const std::string kModule = LUMEN_MODULE_PATH;
const std::string kRegsvr = LUMEN_REGSVR_PATH;

std::string Id(const GUID& guid) { return lumen::FormatGuid(guid); }

// The keys of a hive file as it lies on disk, read as text ("[...]" lines).
std::set<std::string> HiveKeys(HKEY root) {
  std::set<std::string> keys;
  std::istringstream lines(lumen::testing::ReadText(lumen::registry::HiveFilePath(root)));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') keys.insert(line.substr(1, line.size() - 2));
  }
  return keys;
}

std::string Value(HKEY root, const std::string& key, const char* name = nullptr) {
  HKEY opened = nullptr;
  if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return "<no key>";
  char data[2048] = {};
  DWORD size = sizeof data - 1, type = 0;
  LONG rc = RegQueryValueEx(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(opened);
  if (rc != ERROR_SUCCESS) return "<no value>";
  return type == REG_SZ ? std::string(data) : "<type " + std::to_string(type) + ">";
}

lumen::testing::CommandResult Regsvr(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kRegsvr};
  argv.insert(argv.end(), args.begin(), args.end());
  return lumen::testing::RunCommand(argv);
}

TEST(LumenRegistration, TwiceIsHarmlessAndUnregisteringRemovesEveryKeyOfTheModule) {
  ASSERT_EQ(Regsvr({"/s", kModule}).status, 0);
  const std::set<std::string> once = HiveKeys(HKEY_LOCAL_MACHINE);
  lumen::testing::CommandResult second = Regsvr({"/s", kModule});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(HiveKeys(HKEY_LOCAL_MACHINE), once) << "a second registration writes the same keys";

  const std::string control = "CLSID\\" + Id(CLSID_Lumen);
  const std::string page = "CLSID\\" + Id(CLSID_LumenPropPage);
  struct Expected {
    std::string key;
    const char* name;
    std::string value;
  } expected[] = {
      {control, nullptr, "Lumen Control"},
      {control + "\\InprocServer32", nullptr, kModule},
      {control + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {control + "\\ProgID", nullptr, kLumenCtrlProgId},
      {control + "\\MiscStatus\\1", nullptr, "131473"},  // 0x20191
      {control + "\\TypeLib", nullptr, Id(LIBID_LUMENLib)},
      {control + "\\Version", nullptr, "1.0"},
      {std::string(kLumenCtrlProgId) + "\\CLSID", nullptr, Id(CLSID_Lumen)},
      {page, nullptr, "Lumen Property Page"},
      {page + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {"TypeLib\\" + Id(LIBID_LUMENLib) + "\\1.0\\0\\win32", nullptr, kModule},
      {"Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "409", "Controls that are safely scriptable"},
      {"Component Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}", "409",
       "Controls safely initializable from persistent data"},
  };
  for (const Expected& e : expected) EXPECT_EQ(Value(HKEY_CLASSES_ROOT, e.key, e.name), e.value) << e.key;
  for (const std::string& key :
       {control + "\\Control", control + "\\Insertable", std::string(kLumenCtrlProgId) + "\\Insertable",
        control + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
        control + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}",
        "Interface\\" + Id(DIID__DLumen), "Interface\\" + Id(DIID__DLumenEvents)}) {
    EXPECT_NE(Value(HKEY_CLASSES_ROOT, key), "<no key>") << key;
  }
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, page + "\\ProgID"), "<no key>");

  lumen::testing::CommandResult removed = Regsvr({"/u", "/s", kModule});
  ASSERT_EQ(removed.status, 0) << removed.err;
  // Nothing that names the module's classes, ProgID, library or interfaces is left in any hive file;
  // the two standard categories stay defined, as they are shared by every control.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const std::string path = lumen::registry::HiveFilePath(root);
    if (root == HKEY_CURRENT_USER && !std::filesystem::exists(path)) continue;  // nothing per user at all
    const std::string hive = lumen::testing::ReadText(path);
    for (const std::string& mark : {Id(CLSID_Lumen), Id(CLSID_LumenPropPage), Id(LIBID_LUMENLib), Id(DIID__DLumen),
                                    Id(DIID__DLumenEvents), std::string("LUMEN.Lumen"), kModule}) {
      EXPECT_EQ(hive.find(mark), std::string::npos) << mark << " in\n" << hive;
    }
  }
  EXPECT_TRUE(HiveKeys(HKEY_LOCAL_MACHINE).count(
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));

  lumen::testing::CommandResult again = Regsvr({"/u", "/s", kModule});
  EXPECT_EQ(again.status, 5);
  EXPECT_NE(again.err.find("0x80040200"), std::string::npos) << again.err;
}

class LumenModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(kModule.c_str());
    ASSERT_NE(module_, nullptr) << lumen::LastLoaderError();
    const lumen::SelfRegistration registered = lumen::CallSelfRegistration(module_);
    ASSERT_TRUE(registered.found);
    ASSERT_EQ(registered.result, S_OK);
  }
  void TearDown() override { FreeLibrary(module_); }
  HMODULE module_ = nullptr;
};

TEST_F(LumenModule, EntryPointsServeTwoClassesAndKeepTheModuleWhileTheyLive) {
  auto get = reinterpret_cast<PFN_DllGetClassObject>(GetProcAddress(module_, "DllGetClassObject"));
  auto can_unload = reinterpret_cast<PFN_DllCanUnloadNow>(GetProcAddress(module_, "DllCanUnloadNow"));
  ASSERT_TRUE(get && can_unload);
  lumen::ComPtr<IClassFactory> factory;
  EXPECT_EQ(get(IID_IClassFactory, IID_IClassFactory, factory.put_void()), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(get(CLSID_Lumen, IID_IDispatch, factory.put_void()), CLASS_E_CLASSNOTAVAILABLE)
      << "a factory refusing the interface is answered as an unknown class";
  EXPECT_EQ(can_unload(), S_OK);
  ASSERT_EQ(get(CLSID_LumenPropPage, IID_IClassFactory, factory.put_void()), S_OK);
  EXPECT_EQ(can_unload(), S_FALSE);
  lumen::ComPtr<IPropertyPage> page;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
  factory = nullptr;
  EXPECT_EQ(can_unload(), S_FALSE) << "a live property page keeps the module";
  page = nullptr;
  EXPECT_EQ(can_unload(), S_OK);
}

TEST_F(LumenModule, TheTypeLibraryDescribesTheControlAndItsEvents) {
  lumen::ComPtr<ITypeLib> lib;
  ASSERT_EQ(LoadRegTypeLib(LIBID_LUMENLib, 1, 0, 0, lib.put()), S_OK);
  lumen::Bstr name;
  ASSERT_EQ(lib->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "LUMENLib");

  lumen::ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_Lumen, coclass.put()), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCONTROL);
  ASSERT_EQ(attr->cImplTypes, 2);
  coclass->ReleaseTypeAttr(attr);
  INT flags = 0;
  ASSERT_EQ(coclass->GetImplTypeFlags(1, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

  // An event with by-reference parameters, as hosts bind it.
  lumen::ComPtr<ITypeInfo> events;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID__DLumenEvents, events.put()), S_OK);
  BSTR names[3] = {};
  UINT count = 0;
  ASSERT_EQ(events->GetNames(kEventFileOpen, names, 3, &count), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(lumen::Utf8FromBstr(names[0]), "FileOpen");
  EXPECT_EQ(lumen::Utf8FromBstr(names[2]), "OK");
  for (BSTR n : names) SysFreeString(n);
  attr = nullptr;
  ASSERT_EQ(events->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cFuncs, 29) << "20 events of the control and 9 stock events";
  events->ReleaseTypeAttr(attr);

  lumen::ComPtr<ITypeInfo> dispatch;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID__DLumen, dispatch.put()), S_OK);
  LPOLESTR member = const_cast<LPOLESTR>(u"UploadUrl");
  MEMBERID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(&member, 1, &id), S_OK);
  EXPECT_EQ(id, 1);
}

TEST_F(LumenModule, ThePropertyPageIsTheGeneralPageWithItsNote) {
  lumen::ComPtr<IPropertyPage> page;
  ASSERT_EQ(CoCreateInstance(CLSID_LumenPropPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()),
            S_OK);
  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(std::u16string(info.pszTitle), u"General");
  EXPECT_GT(info.size.cx, info.size.cy);
  CoTaskMemFree(info.pszTitle);

  lumen::ui::testing::TestDriver driver;
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "properties", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 200, nullptr, nullptr));
  RECT place{5, 5, 405, 105};
  ASSERT_EQ(page->Activate(frame.m_hWnd, &place, TRUE), S_OK);
  HWND shown = ::GetWindow(frame.m_hWnd, GW_CHILD);
  ASSERT_NE(shown, nullptr);
  HWND note = ::GetWindow(shown, GW_CHILD);
  ASSERT_NE(note, nullptr) << "the page holds its note";
  char text[256] = {};
  ::GetWindowTextA(note, text, sizeof text);
  EXPECT_NE(std::string(text).find("persisted properties"), std::string::npos) << text;
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  EXPECT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->Deactivate(), S_OK);
  EXPECT_EQ(::GetWindow(frame.m_hWnd, GW_CHILD), nullptr);
  frame.DestroyWindow();
}

}  // namespace
}  // namespace lumen::control
