// The component categories manager's keys, and the category helpers of server registration.
#include <gtest/gtest.h>

#include "com/activation.h"
#include "com/component_categories.h"
#include "com/registry_value.h"
#include "kernel/unicode.h"
#include "registry/testing/registry_test.h"
#include "registry_dump.h"

namespace lumen {
namespace {

using Categories = testing::RegistryTest;

constexpr CLSID kClass = MakeGuid("{51C0A7E2-93D4-4E61-B0F8-000000000001}");
const std::string kScriptingKey = "Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}";

ComPtr<ICatRegister> Manager() {
  ComPtr<ICatRegister> manager;
  EXPECT_EQ(CreateInstance(CLSID_StdComponentCategoriesMgr, CLSCTX_INPROC_SERVER, &manager), S_OK);
  return manager;
}

TEST_F(Categories, RegistersDescriptionsPerLocale) {
  ComPtr<ICatRegister> manager = Manager();
  ASSERT_TRUE(manager);
  CATEGORYINFO infos[2] = {{CATID_SafeForScripting, 0x409, {}}, {CATID_SafeForScripting, 0x40C, {}}};
  std::u16string english = u"Controls that are safely scriptable";
  std::u16string french = u"Contr\u00F4les s\u00FBrs pour l'\u00E9criture de scripts";
  english.copy(infos[0].szDescription, english.size());
  french.copy(infos[1].szDescription, french.size());
  ASSERT_EQ(manager->RegisterCategories(2, infos), S_OK);
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, kScriptingKey, "409"), "Controls that are safely scriptable");
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, kScriptingKey, "40c"), Utf16ToUtf8(french));

  // A description filling the whole array, without its NUL: 127 characters are taken.
  CATEGORYINFO full{CATID_SafeForInitializing, 0x409, {}};
  std::fill(std::begin(full.szDescription), std::end(full.szDescription), u'x');
  ASSERT_EQ(manager->RegisterCategories(1, &full), S_OK);
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "Component Categories\\" + FormatGuid(CATID_SafeForInitializing), "409"),
            std::string(127, 'x'));

  EXPECT_EQ(manager->RegisterCategories(1, nullptr), E_POINTER);
  EXPECT_EQ(manager->RegisterCategories(0, nullptr), S_OK);

  CATID ids[] = {CATID_SafeForScripting, CATID_SafeForInitializing};
  ASSERT_EQ(manager->UnRegisterCategories(2, ids), S_OK);
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, kScriptingKey));
  EXPECT_EQ(manager->UnRegisterCategories(2, ids), S_OK) << "absent categories are no error";
}

TEST_F(Categories, CreateComponentCategoryCutsTheDescriptionTo127) {
  struct Case {
    std::string description;
    std::string stored;
  } cases[] = {
      {"Controls that are safely scriptable", "Controls that are safely scriptable"},
      {std::string(127, 'a'), std::string(127, 'a')},
      {std::string(200, 'b'), std::string(127, 'b')},
      // U+1F600 takes two UTF-16 units; cutting between them would store half a character.
      {std::string(126, 'c') + "\xF0\x9F\x98\x80" + "d", std::string(126, 'c')},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CreateComponentCategory(CATID_SafeForScripting, c.description), S_OK);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, kScriptingKey, "409"), c.stored) << c.description.size();
  }
}

TEST_F(Categories, ClassCategoryListsComeAndGo) {
  ComPtr<ICatRegister> manager = Manager();
  ASSERT_TRUE(manager);
  ASSERT_EQ(RegisterCLSIDInCategory(kClass, CATID_SafeForScripting), S_OK);
  ASSERT_EQ(RegisterCLSIDInCategory(kClass, CATID_SafeForInitializing), S_OK);
  CATID required[] = {CATID_SafeForInitializing};
  ASSERT_EQ(manager->RegisterClassReqCategories(kClass, 1, required), S_OK);
  const std::vector<std::string> expected = {
      "CLSID",
      "CLSID\\{51C0A7E2-93D4-4E61-B0F8-000000000001}",
      "CLSID\\{51C0A7E2-93D4-4E61-B0F8-000000000001}\\Implemented Categories",
      "CLSID\\{51C0A7E2-93D4-4E61-B0F8-000000000001}\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
      "CLSID\\{51C0A7E2-93D4-4E61-B0F8-000000000001}\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}",
      "CLSID\\{51C0A7E2-93D4-4E61-B0F8-000000000001}\\Required Categories",
      "CLSID\\{51C0A7E2-93D4-4E61-B0F8-000000000001}\\Required Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}",
  };
  EXPECT_EQ(testing::DumpClassesRoot(), expected);

  const std::string implemented = "CLSID\\" + FormatGuid(kClass) + "\\Implemented Categories";
  ASSERT_EQ(UnRegisterCLSIDInCategory(kClass, CATID_SafeForInitializing), S_OK);
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, implemented));
  ASSERT_EQ(UnRegisterCLSIDInCategory(kClass, CATID_SafeForScripting), S_OK);
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, implemented)) << "the empty list goes with its last entry";
  EXPECT_EQ(UnRegisterCLSIDInCategory(kClass, CATID_SafeForScripting), S_OK);
  ASSERT_EQ(manager->UnRegisterClassReqCategories(kClass, 1, required), S_OK);
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(kClass) + "\\Required Categories"));
  EXPECT_EQ(manager->RegisterClassImplCategories(kClass, 2, nullptr), E_POINTER);
}

}  // namespace
}  // namespace lumen
