// Initialisation counting, CoCreateInstance's error codes, class objects registered at run time, and
// the ProgID <-> CLSID lookups.
#include <gtest/gtest.h>

#include <thread>

#include "com/activation.h"
#include "com/class_factory.h"
#include "com/registry_value.h"
#include "com/task_memory.h"
#include "kernel/unicode.h"
#include "registry/testing/registry_test.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

struct ICounter : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{9E3D1C55-7A42-4B7E-8F0C-000000000001}");
  virtual int32_t Next() = 0;

 protected:
  ~ICounter() = default;
};

class Counter : public ComObject<ICounter> {
 public:
  int32_t Next() override { return ++value_; }

 private:
  int32_t value_ = 0;
};

constexpr CLSID kMissing = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000A0}");
constexpr CLSID kNoServerKey = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000A1}");
constexpr CLSID kEmptyPath = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000A2}");
constexpr CLSID kNoFile = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000A3}");
constexpr CLSID kNotAModule = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000A4}");
constexpr CLSID kNoEntryPoint = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000A5}");
constexpr CLSID kRunTime = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000B0}");

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + FormatGuid(clsid); }

TEST(CoInitialize, CountsPerThreadAndKeepsTheModel) {
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    // Another thread starts from nothing.
    std::thread([] {
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
      CoUninitialize();
    }).join();
    OleUninitialize();
    CoUninitialize();
    CoUninitialize();
    // Fully uninitialised: the next call is a first one again, and the model may change.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
    CoUninitialize();  // one too many is ignored
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    OleUninitialize();
    int reserved = 0;
    EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
    EXPECT_EQ(CoInitializeEx(nullptr, 0x80), E_INVALIDARG);
  }).join();
}

using Activation = testing::RegistryTest;

TEST_F(Activation, CreationFailuresGiveTheirCodes) {
  const std::string dir = registryRoot();
  ASSERT_TRUE(RegCreatePath(HKEY_CLASSES_ROOT, ClassKey(kNoServerKey)));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, ClassKey(kEmptyPath) + "\\InprocServer32", nullptr, ""));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, ClassKey(kNoFile) + "\\InprocServer32", nullptr, dir + "/absent.so"));
  testing::WriteText(dir + "/text.so", "not a shared library\n");
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, ClassKey(kNotAModule) + "\\InprocServer32", nullptr, dir + "/text.so"));
  // A real shared library, but no server: it exports no DllGetClassObject.
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, ClassKey(kNoEntryPoint) + "\\InprocServer32", nullptr,
                             std::string(LUMEN_BINARY_DIR) + "/lib/liblumen_kernel.so"));

  struct Case {
    const char* what;
    CLSID clsid;
    DWORD context;
    HRESULT expected;
  } cases[] = {
      {"unknown class", kMissing, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"no InprocServer32", kNoServerKey, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"empty module path", kEmptyPath, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"missing module file", kNoFile, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
       ComCode(0x8007007E)},
      {"not a module", kNotAModule, CLSCTX_LOCAL_SERVER, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"no DllGetClassObject", kNoEntryPoint, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
      {"no context", kNoFile, 0, E_INVALIDARG},
      {"remote server only", kNoFile, CLSCTX_REMOTE_SERVER, REGDB_E_CLASSNOTREG},
  };
  for (const Case& c : cases) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, IID_IUnknown, &out), c.expected) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  EXPECT_EQ(CoCreateInstance(kMissing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(CoGetClassObject(kMissing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(LoadedServerModuleCount(), 0u) << "a module without DllGetClassObject is not kept loaded";
}

TEST_F(Activation, RunTimeClassObjectsComeBeforeTheRegistry) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(ClassFactory<Counter>::GetClassObject(IID_IClassFactory, factory.put_void()), S_OK);
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Lumen.Counter\\CLSID", nullptr, FormatGuid(kRunTime)));

  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kRunTime, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  for (int i = 0; i < 2; ++i) {
    ComPtr<ICounter> counter;
    ASSERT_EQ(CreateInstanceByProgID("Lumen.Counter", CLSCTX_INPROC_SERVER, &counter), S_OK);
    EXPECT_EQ(counter->Next(), 1) << "every creation is a new object";
  }
  // Registered for in-process requests only.
  ComPtr<ICounter> counter;
  EXPECT_EQ(CreateInstance(kRunTime, CLSCTX_LOCAL_SERVER, &counter), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(CreateInstance(kRunTime, CLSCTX_INPROC_SERVER, &counter), REGDB_E_CLASSNOTREG);

  ASSERT_EQ(CoRegisterClassObject(kRunTime, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &cookie), S_OK);
  EXPECT_EQ(CreateInstance(kRunTime, CLSCTX_INPROC_SERVER, &counter), S_OK);
  EXPECT_EQ(CreateInstance(kRunTime, CLSCTX_INPROC_SERVER, &counter), REGDB_E_CLASSNOTREG) << "single use";
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CreateInstanceByProgID("Lumen.NoSuchClass", CLSCTX_INPROC_SERVER, &counter), CO_E_CLASSSTRING);
}

TEST_F(Activation, ProgIdLookups) {
  const CLSID clsid = MakeGuid("{9E3D1C55-7A42-4B7E-8F0C-0000000000C0}");
  const std::string text = FormatGuid(clsid);
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Lumen.Thing.1\\CLSID", nullptr, text));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Lumen.Thing\\CurVer", nullptr, "Lumen.Thing.1"));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Lumen.Lower\\CLSID", nullptr, "{9e3d1c55-7a42-4b7e-8f0c-0000000000c0}"));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Lumen.Broken\\CLSID", nullptr, "{not a class id}"));
  ASSERT_TRUE(RegCreatePath(HKEY_CLASSES_ROOT, "Lumen.Bare"));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Lumen.LoopA\\CurVer", nullptr, "Lumen.LoopB"));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Lumen.LoopB\\CurVer", nullptr, "Lumen.LoopA"));
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, ClassKey(clsid) + "\\ProgID", nullptr, "Lumen.Thing.1"));

  struct Case {
    const char* progId;
    HRESULT expected;
  } cases[] = {
      {"Lumen.Thing.1", S_OK},
      {"lumen.thing.1", S_OK},  // key names are case-insensitive
      {"Lumen.Thing", S_OK},    // through CurVer
      {"Lumen.Lower", S_OK},
      {"{9E3D1C55-7A42-4B7E-8F0C-0000000000C0}", S_OK},
      {"Lumen.Absent", CO_E_CLASSSTRING},
      {"Lumen.Broken", CO_E_CLASSSTRING},
      {"Lumen.Bare", CO_E_CLASSSTRING},
      {"Lumen.LoopA", CO_E_CLASSSTRING},
      {"Lumen.Thing.1\\CLSID", CO_E_CLASSSTRING},
      {"{9E3D1C55-7A42}", CO_E_CLASSSTRING},
      {"", CO_E_CLASSSTRING},
  };
  for (const Case& c : cases) {
    CLSID found = kMissing;
    EXPECT_EQ(CLSIDFromProgID(c.progId, &found), c.expected) << c.progId;
    EXPECT_EQ(found, c.expected == S_OK ? clsid : GUID_NULL) << c.progId;
    // The UTF-16 form gives the same answers.
    std::u16string wide = Utf8ToUtf16(c.progId);
    EXPECT_EQ(::CLSIDFromProgID(wide.c_str(), &found), c.expected) << c.progId;
  }
  EXPECT_EQ(::CLSIDFromProgID(static_cast<LPCOLESTR>(nullptr), nullptr), E_INVALIDARG);

  LPOLESTR progId = nullptr;
  ASSERT_EQ(::ProgIDFromCLSID(clsid, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"Lumen.Thing.1");
  CoTaskMemFree(progId);
  progId = reinterpret_cast<LPOLESTR>(1);
  EXPECT_EQ(::ProgIDFromCLSID(kMissing, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
  std::string name;
  ASSERT_TRUE(RegCreatePath(HKEY_CLASSES_ROOT, ClassKey(kNoServerKey)));
  EXPECT_EQ(ProgIDFromCLSID(kNoServerKey, &name), REGDB_E_CLASSNOTREG) << "class without a ProgID key";
}

}  // namespace
}  // namespace lumen
