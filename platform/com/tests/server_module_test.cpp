// The class keys a server writes and removes under HKEY_CLASSES_ROOT.
#include <gtest/gtest.h>

#include "com/registry_value.h"
#include "com/server_module.h"
#include "registry/testing/registry_test.h"
#include "registry_dump.h"

namespace lumen {
namespace {

using testing::DumpClassesRoot;

constexpr CLSID kControl = MakeGuid("{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}");
constexpr CLSID kOther = MakeGuid("{3B0E62A4-1F7D-4C2B-9A55-0000000000C2}");
constexpr GUID kLibrary = MakeGuid("{3B0E62A4-1F7D-4C2B-9A55-0000000000AA}");

// A control as the viewer registers itself: every optional key is asked for.
ServerClass ControlEntry() {
  // Fields left out of the initialiser keep their defaults. The threading model is one of them,
  // and the test below expects it to come out as Apartment.
  return ServerClass{.clsid = kControl,
                     .progId = "Lumen.TestCtrl.1",
                     .versionIndependentProgId = "Lumen.TestCtrl",
                     .description = "Test Control",
                     .typeLib = kLibrary,
                     .version = "1.0",
                     .programmable = true,
                     .control = true,
                     .insertable = true,
                     .miscStatus = 0x20191,
                     .toolboxBitmap = 1};
}

using ServerModuleRegistry = testing::RegistryTest;

TEST_F(ServerModuleRegistry, ControlRegistrationWritesExactlyTheClassKeys) {
  ASSERT_TRUE(RegisterClassKeys(ControlEntry(), "/opt/lumen/lib/test.so"));
  // Listed in the byte order that std::sort gives: a space (0x20) sorts before a dot (0x2E), and a
  // dot before a backslash (0x5C). So a key's default value follows the key directly, and
  // everything under Lumen.TestCtrl.1 precedes the subkeys of Lumen.TestCtrl. A new line has to go
  // in at its sorted place. Control, Insertable and Programmable are expected as bare keys with no
  // value.
  const std::vector<std::string> expected = {
      "CLSID",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1} = Test Control",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\Control",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\InprocServer32",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\InprocServer32 = /opt/lumen/lib/test.so",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\InprocServer32 @ThreadingModel = Apartment",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\Insertable",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\MiscStatus",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\MiscStatus = 0",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\MiscStatus\\1",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\MiscStatus\\1 = 131473",  // 0x20191
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\ProgID",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\ProgID = Lumen.TestCtrl.1",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\Programmable",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\ToolboxBitmap32",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\ToolboxBitmap32 = /opt/lumen/lib/test.so, 1",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\TypeLib",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\TypeLib = {3B0E62A4-1F7D-4C2B-9A55-0000000000AA}",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\Version",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\Version = 1.0",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\VersionIndependentProgID",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\VersionIndependentProgID = Lumen.TestCtrl",
      "Lumen.TestCtrl",
      "Lumen.TestCtrl = Test Control",
      "Lumen.TestCtrl.1",
      "Lumen.TestCtrl.1 = Test Control",
      "Lumen.TestCtrl.1\\CLSID",
      "Lumen.TestCtrl.1\\CLSID = {3B0E62A4-1F7D-4C2B-9A55-0000000000C1}",
      "Lumen.TestCtrl.1\\Insertable",
      "Lumen.TestCtrl\\CLSID",
      "Lumen.TestCtrl\\CLSID = {3B0E62A4-1F7D-4C2B-9A55-0000000000C1}",
      "Lumen.TestCtrl\\CurVer",
      "Lumen.TestCtrl\\CurVer = Lumen.TestCtrl.1",
  };
  // The whole root is compared, so a stray key fails the test just as a missing one does. This
  // needs a root that was empty before the registration.
  EXPECT_EQ(DumpClassesRoot(), expected);
}

TEST_F(ServerModuleRegistry, RegisteringAgainReplacesTheEarlierRegistration) {
  ASSERT_TRUE(RegisterClassKeys(ControlEntry(), "/old/place/test.so"));
  // The same class without the optional fields. Subkeys from the first call, such as Control,
  // MiscStatus and TypeLib, must vanish, which merely overwriting values would not achieve.
  ServerClass plain{.clsid = kControl, .progId = "Lumen.TestCtrl.1", .description = "Test Control"};
  ASSERT_TRUE(RegisterClassKeys(plain, "/new/place/test.so"));
  ASSERT_TRUE(RegisterClassKeys(plain, "/new/place/test.so"));
  const std::vector<std::string> classKeys = {
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1} = Test Control",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\InprocServer32",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\InprocServer32 = /new/place/test.so",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\InprocServer32 @ThreadingModel = Apartment",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\ProgID",
      "CLSID\\{3B0E62A4-1F7D-4C2B-9A55-0000000000C1}\\ProgID = Lumen.TestCtrl.1",
  };
  std::vector<std::string> dump = DumpClassesRoot();
  std::vector<std::string> underClass;
  // Searching backwards from position 0 makes this a prefix test. The backslash in the prefix
  // drops the bare CLSID line, and ProgID keys at the root are dropped too, so this test says
  // nothing about them.
  for (const std::string& line : dump)
    if (line.rfind("CLSID\\", 0) == 0) underClass.push_back(line);
  EXPECT_EQ(underClass, classKeys);
}

TEST_F(ServerModuleRegistry, UnregisteringSucceedsOnceAndSparesForeignProgIds) {
  ServerClass mine = ControlEntry();
  ASSERT_TRUE(RegisterClassKeys(mine, "/opt/a.so"));
  // Another server has taken the version-independent ProgID over since.
  ServerClass theirs{.clsid = kOther, .versionIndependentProgId = "Lumen.TestCtrl", .description = "Other"};
  ASSERT_TRUE(RegisterClassKeys(theirs, "/opt/b.so"));

  // Removal has to respect what each ProgID points to now: Lumen.TestCtrl.1 still names kControl
  // and goes, while Lumen.TestCtrl names kOther and stays.
  EXPECT_TRUE(UnregisterClassKeys(mine));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(kControl)));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "Lumen.TestCtrl.1"));
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Lumen.TestCtrl\\CLSID"), FormatGuid(kOther));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(kOther) + "\\InprocServer32"));

  // Lumen.TestCtrl still exists here, but it belongs to the other class and does not count as
  // something removed.
  EXPECT_FALSE(UnregisterClassKeys(mine)) << "nothing was there to remove";
}

TEST_F(ServerModuleRegistry, RefusesWhatWouldWriteElsewhere) {
  // The backslash in this ProgID would put the key beneath CLSID, in the place of another class,
  // instead of at the root.
  ServerClass escaping{.clsid = kControl, .progId = "CLSID\\{00000000-0000-0000-0000-000000000000}"};
  EXPECT_FALSE(RegisterClassKeys(escaping, "/opt/a.so"));
  // A valid class id is not enough: without a module path InprocServer32 would have nothing to
  // name.
  EXPECT_FALSE(RegisterClassKeys(ServerClass{.clsid = kControl}, ""));
  // Neither refusal may leave part of a registration behind.
  EXPECT_TRUE(DumpClassesRoot().empty());
}

// The order matters to the test below: it removes the first entry beforehand, so that the failure
// comes before the entry that can still be removed.
const ServerClass kModuleClasses[] = {
    {.clsid = kControl, .progId = "Lumen.TestA.1", .description = "A"},
    {.clsid = kOther, .progId = "Lumen.TestB.1", .description = "B", .threadingModel = kThreadingBoth},
};

TEST_F(ServerModuleRegistry, ModuleRegistersItsTableAtItsOwnPath) {
  const ServerModule module(kModuleClasses);
  ASSERT_EQ(module.RegisterClasses(), S_OK);
  ASSERT_EQ(module.RegisterClasses(), S_OK);
  const std::string path = module.ModulePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(kControl) + "\\InprocServer32"), path);
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(kOther) + "\\InprocServer32", "ThreadingModel"),
            "Both");

  // Half gone already: the other half is still removed, and the failure still reported.
  ASSERT_TRUE(UnregisterClassKeys(kModuleClasses[0]));
  // The missing class is first in the table, so the call must carry on to kOther after that
  // failure and still return the error at the end.
  EXPECT_EQ(module.UnregisterClasses(), SELFREG_E_CLASS);
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(kOther)));
  // With both classes gone the error is the same, so the code alone does not tell a partial
  // removal from one that found nothing.
  EXPECT_EQ(module.UnregisterClasses(), SELFREG_E_CLASS);
}

}  // namespace
}  // namespace lumen
