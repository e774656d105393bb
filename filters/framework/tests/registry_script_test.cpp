// Registry scripts: what registering writes and unregistering removes, and scripts that are refused.
#include <gtest/gtest.h>

#include "com/registry_value.h"
#include "registry_script.h"

namespace lumen {
namespace {

// One tree with every key form the tests need: plain keys that unregistering deletes, NoRemove
// keys that stay, ForceRemove keys that are emptied first, values of the types s, d and b, and a
// doubled quote that stands for one.
constexpr const char* kScript = R"(
HKCR
{
	Test.Thing.1 = s 'Thing Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
	}
	NoRemove CLSID
	{
		ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Thing Class'
		{
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
		}
	}
}
HKLM
{
	NoRemove Software
	{
		NoRemove Kelvanto
		{
			NoRemove KvFilters = s 'Kelvanto COM Filters'
			{
				ForceRemove KvFilterThing
				{
					val ProgID = s 'Test.Thing'
					val Version = s '%VERSION%'
					val Setup = d '1'
					val Mask = d '0x10'
					val Bytes = b '0aFF'
					val 'Quoted Name' = s 'it''s'
				}
			}
			val Shared = s 'kept?'
		}
	}
}
)";

// The module path holds a quote on purpose: put into the script as it is before the quoted texts
// are read, it would end its text early.
const RegistryScriptVariables kVariables = {{"MODULE", "/opt/lumen/it's.so"}, {"VERSION", "1.2.3.4"}};

// Gives 0xDEAD when the key does not open and 0xBEEF when no REG_DWORD was read, so a failed
// comparison shows which step went wrong.
DWORD ReadDword(HKEY root, const std::string& key, const char* name) {
  HKEY h = nullptr;
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return 0xDEAD;
  RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(h);
  return type == REG_DWORD ? value : 0xBEEF;
}

// The steps share one registry and build on each other: register, register again over a stale
// value, unregister beside a foreign key, unregister once more.
TEST(RegistryScript, RegisteringWritesTheTreeAndUnregisteringTakesOnlyWhatIsNotNoRemove) {
  ASSERT_EQ(RunRegistryScript(kScript, true, kVariables), S_OK);
  const std::string row = "Software\\Kelvanto\\KvFilters\\KvFilterThing";
  // Read without a value name, this is the key's default value, which the script sets by the text
  // after the key's own name.
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Kelvanto\\KvFilters"), "Kelvanto COM Filters");
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, row, "Version"), "1.2.3.4");
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, row, "Quoted Name"), "it's");
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, row, "Setup"), 1u);
  // The prefix makes '0x10' hexadecimal, so 16 and not 10.
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, row, "Mask"), 16u);
  const std::string server = "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32";
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, server), "/opt/lumen/it's.so") << "a quote in a variable survives";
  EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, server, "ThreadingModel"), "Apartment");

  // ForceRemove: a value left from an older registration does not outlive the next one.
  ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, row, "Stale", "x"));
  // The script does not list Stale, so merely overwriting the listed values would leave it; it
  // goes only when the old key is deleted first.
  ASSERT_EQ(RunRegistryScript(kScript, true, kVariables), S_OK);
  EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, row, "Stale"));

  // A sibling the script does not name, under the same NoRemove parent: deleting KvFilters with
  // its subtree would take it too.
  ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Kelvanto\\KvFilters\\KvFilterOther", "ProgID", "Other.X"));
  ASSERT_EQ(RunRegistryScript(kScript, false, kVariables), S_OK);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, row));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}"));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "Test.Thing.1"));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID")) << "NoRemove";
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Kelvanto\\KvFilters\\KvFilterOther", "ProgID"), "Other.X")
      << "another filter's row stays";
  EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Kelvanto", "Shared"))
      << "a value the script lists goes even from a NoRemove key";
  EXPECT_EQ(RunRegistryScript(kScript, false, kVariables), S_OK) << "unregistering twice is no failure";
}

TEST(RegistryScript, ABrokenScriptWritesNothing) {
  struct Case {
    const char* script;
    const char* why;
  } cases[] = {
      {"HKLM { NoRemove Software { Thing = s 'x' ", "missing braces"},
      {"HKXX { A = s 'x' }", "unknown root"},
      {"HKLM { A = q 'x' }", "unknown value type"},
      {"HKLM { A = s 'x }", "unterminated text"},
      {"HKLM { val = s 'x' }", "a value without a name"},
      {"HKLM { A = d 'ten' }", "not a number"},
      {"HKLM { A = s '%NOPE%' }", "an unknown variable"},
      {"HKLM { A = b '0' }", "odd hex"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so that one case's message cannot pass for the next one's.
    std::string error;
    EXPECT_EQ(RunRegistryScript(c.script, true, kVariables, &error), DISP_E_EXCEPTION) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  // The first script breaks only at its end, after a complete key, so Software\Thing would exist
  // if keys were written while the script is still being read.
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "A"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Thing"));
  // A doubled percent sign becomes one in key names as in values and needs no variable, hence the
  // empty map.
  EXPECT_EQ(RunRegistryScript("HKLM { 'Odd %% Key' = s '100%%' }", true, {}), S_OK);
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Odd % Key"), "100%");
}

}  // namespace
}  // namespace lumen
