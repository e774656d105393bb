// regsvr and lsclasses as child processes on the sample server, and the sample server created and
// unloaded again through the COM library in this process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "com/activation.h"
#include "com/registry_value.h"
#include "registry/testing/registry_test.h"
#include "sample_server/sample_calculator.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::CommandResult;
using testing::RunCommand;

const std::string kRegsvr = LUMEN_REGSVR_PATH;
const std::string kLsclasses = LUMEN_LSCLASSES_PATH;
const std::string kSample = LUMEN_SAMPLE_SERVER_PATH;
// A shared library with none of the server entry points.
const std::string kNotAServer = std::string(LUMEN_BINARY_DIR) + "/lib/liblumen_kernel.so";

// The full output for the registered sample class: class id, versioned ProgID, module path and
// class name, separated by tabs and ended by a newline. Tests compare it with the whole of
// standard output, so a second entry or a stray line fails them too. It is built from kSample
// during static initialization and has to stay below it.
const std::string kSampleLine = FormatGuid(sample::kCalculatorClsid) + "\tLumenSample.Calculator.1\t" + kSample +
                                "\tCalculator Class\n";

// Tests share the registry through the fixture: regsvr writes it in a child process, lsclasses
// reads it in another, and the Reg functions and the COM library read it in this one.
class Tools : public testing::RegistryTest {
 protected:
  CommandResult Run(const std::string& program, const std::vector<std::string>& args, const std::string& workDir = {}) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv, {.workDir = workDir});
  }
  // A failed ASSERT here returns from Register only; the calling test goes on and fails at its own
  // later checks.
  void Register() {
    CommandResult run = Run(kRegsvr, {"/s", kSample});
    ASSERT_EQ(run.status, 0) << run.err;
  }
};

TEST_F(Tools, RegisteringTwiceListsTheClassOnce) {
  CommandResult first = Run(kRegsvr, {kSample});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "DllRegisterServer in " + kSample + " succeeded.\n");
  CommandResult second = Run(kRegsvr, {"/s", kSample});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "") << "/s prints no success message";

  // The second registration has to overwrite the first, since a listing with the class twice would
  // differ from the single expected line.
  CommandResult list = Run(kLsclasses, {});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, kSampleLine);
  // The name without a version finds the same class, and the line printed for it still shows the
  // versioned name.
  for (const char* name : {"LumenSample.Calculator", "LumenSample.Calculator.1"}) {
    CommandResult one = Run(kLsclasses, {"--progid", name});
    EXPECT_EQ(one.status, 0) << name;
    EXPECT_EQ(one.out, kSampleLine) << name;
  }
  // A ProgID that isn't registered gives status 2 and no output, while --progid without its value
  // is a usage error with status 1.
  CommandResult unknown = Run(kLsclasses, {"--progid", "LumenSample.Nothing"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(Run(kLsclasses, {"--progid"}).status, 1);

  // The class step and the category step of the registration, as this process's registry sees them.
  const std::string classKey = "CLSID\\" + FormatGuid(sample::kCalculatorClsid);
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  // With no value name given, RegReadString reads the key's default value.
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, classKey + "\\TypeLib"), FormatGuid(sample::kLibraryId));
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "LumenSample.Calculator\\CurVer"), "LumenSample.Calculator.1");
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, classKey + "\\Programmable"));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, classKey + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, classKey + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "409"),
            "Controls that are safely scriptable");
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + FormatGuid(sample::kLibraryId)));
}

TEST_F(Tools, RelativeModulePathsAreRegisteredInFull) {
  const std::filesystem::path sample(kSample);
  // regsvr gets the bare file name and runs in the module's directory. The listing must still show
  // the absolute path, as a relative one would depend on the directory of whichever process loads
  // the class later.
  CommandResult run = Run(kRegsvr, {"/s", sample.filename().string()}, sample.parent_path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Run(kLsclasses, {}).out, kSampleLine);
}

TEST_F(Tools, UnregisteringTwiceReportsTheTypeLibraryStep) {
  Register();
  CommandResult first = Run(kRegsvr, {"/u", kSample});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "DllUnregisterServer in " + kSample + " succeeded.\n");
  EXPECT_EQ(Run(kLsclasses, {}).out, "");
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(sample::kCalculatorClsid)));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "LumenSample.Calculator"));

  // The class is already gone, so the module loads but its own unregistration fails, which is
  // status 5. /s silences the success message only; the error still reaches standard error.
  CommandResult second = Run(kRegsvr, {"/u", "/s", kSample});
  EXPECT_EQ(second.status, 5);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "The module \"" + kSample +
                            "\" was loaded but the call to DllUnregisterServer failed with error code 0x80040200.\n");
}

TEST_F(Tools, RegsvrExitCodesAndMessages) {
  const std::string missing = registryRoot() + "/missing.so";
  // An empty firstErrorLine means that only the status is compared and that something, whatever
  // its text, must be on standard error.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string firstErrorLine;
  } cases[] = {
      {{}, 1, ""},
      {{"/s"}, 1, ""},
      {{"/x", kSample}, 1, ""},
      {{missing}, 3, "The module \"" + missing + "\" failed to load."},
      {{"/s", kNotAServer}, 4,
       "The module \"" + kNotAServer + "\" was loaded but the entry-point DllRegisterServer was not found."},
      {{"/U", kNotAServer}, 4,
       "The module \"" + kNotAServer + "\" was loaded but the entry-point DllUnregisterServer was not found."},
      // Every module is tried; the first failure gives the exit code.
      {{"/s", missing, kSample}, 3, "The module \"" + missing + "\" failed to load."},
  };
  for (const Case& c : cases) {
    CommandResult run = Run(kRegsvr, c.args);
    EXPECT_EQ(run.status, c.exitCode) << run.err;
    if (!c.firstErrorLine.empty()) {
      // Only the text before the first newline is compared, so further lines may follow. Without a
      // newline find gives npos and substr takes the whole text.
      EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstErrorLine);
    }
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(Run(kLsclasses, {}).out, kSampleLine) << "the module after the failed one was registered";
}

// The module's own DllCanUnloadNow, asked directly; the module must be loaded already.
HRESULT SampleCanUnloadNow() {
  // RTLD_NOLOAD yields a handle only for a module that is already mapped, so the question can't
  // load the module it asks about.
  void* handle = dlopen(kSample.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return E_UNEXPECTED;
  auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
  HRESULT hr = canUnload ? canUnload() : E_UNEXPECTED;
  // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this dlclose the module
  // would stay mapped after the COM library lets it go, and the later SampleLoaded checks would
  // fail.
  dlclose(handle);
  return hr;
}

bool SampleLoaded() {
  void* handle = dlopen(kSample.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST_F(Tools, CreatedByProgIdUsedAndUnloaded) {
  Register();
  // S_OK, not S_FALSE, shows that this is the thread's first initialization, so the single
  // CoUninitialize at the end is also the last.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID("LumenSample.Calculator", &clsid), S_OK);
  EXPECT_EQ(clsid, sample::kCalculatorClsid);
  ComPtr<ISampleCalculator> calculator;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                             ISampleCalculator::kIid, calculator.put_void()),
            S_OK);
  LONG value = 0;
  EXPECT_EQ(calculator->Add(2, 40, &value), S_OK);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(calculator->Divide(1, 0, &value), E_INVALIDARG);
  EXPECT_EQ(LoadedServerModuleCount(), 1u);
  // The same module under another spelling of its path is still one module.
  const std::filesystem::path sample(kSample);
  // Rewrites the default value as "directory/./file", so the next creation goes through the other
  // spelling.
  ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(clsid) + "\\InprocServer32", nullptr,
                             (sample.parent_path() / "." / sample.filename()).string()));
  ComPtr<ISampleCalculator> second;
  ASSERT_EQ(CreateInstance(clsid, CLSCTX_INPROC_SERVER, &second), S_OK);
  ASSERT_EQ(second->LiveObjects(&value), S_OK);
  // Both objects are counted by one module: calculator and second make 2. A separately loaded copy
  // would have its own count and report 1.
  EXPECT_EQ(value, 2);
  EXPECT_EQ(LoadedServerModuleCount(), 1u);
  second = nullptr;

  // While an object or a server lock is alive the module stays.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory = nullptr;
  // With the factory and the last calculator released, the server lock alone keeps the module.
  calculator = nullptr;
  EXPECT_EQ(SampleCanUnloadNow(), S_FALSE) << "locked";
  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerModuleCount(), 1u);
  // The lock belongs to the module, not to the factory object that took it, so a newly fetched
  // factory can release it.
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()), S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(SampleCanUnloadNow(), S_FALSE) << "the factory is still held";
  factory = nullptr;
  // S_OK is only the module's consent; it stays mapped until CoFreeUnusedLibraries acts on it.
  EXPECT_EQ(SampleCanUnloadNow(), S_OK);

  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerModuleCount(), 0u);
  // Asks the dynamic loader itself, as the count above is only the COM library's own record.
  EXPECT_FALSE(SampleLoaded());

  // And it loads again when needed, with its state new.
  ASSERT_EQ(CreateInstanceByProgID("LumenSample.Calculator.1", CLSCTX_INPROC_SERVER, &calculator), S_OK);
  ASSERT_EQ(calculator->LiveObjects(&value), S_OK);
  EXPECT_EQ(value, 1);
  // Must come before CoUninitialize: a live object would keep the module loaded and fail the last
  // check.
  calculator = nullptr;
  // The last CoUninitialize of the thread unloads what may go.
  CoUninitialize();
  EXPECT_FALSE(SampleLoaded());
}

}  // namespace
}  // namespace lumen
