/*
 * Checks loading of shared libraries under Windows names, looking up their functions, and reading
 * the version block built into them. A name is first turned into candidate file names, then found
 * in a folder, loaded and counted, and the handle serves the later lookups. The version tests read
 * the same test module as a file, without loading it. They fetch the block size, then the block,
 * then query values inside it. Both halves also cover missing, damaged and made-up input, with the
 * reason taken from GetLastError.
 */
#include "kernel/module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "kernel/version_info.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Defined before kTestModule, which is built from it: globals in one source file are initialised
// in the order they are written.
const std::string kLibFolder = std::string(LUMEN_BINARY_DIR) + "/lib";
const std::string kTestModule = kLibFolder + "/kernel_test_module.so";

using AddFunction = int (*)(int, int);
using NameFunction = const char* (*)();

TEST(Module, WindowsNamesMapToSharedLibraries) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"KvUnzip.dll", {"KvUnzip.so", "libKvUnzip.so"}},
      {"C:\\Program Files\\Lumen\\Lumen.OCX", {"Lumen.so", "libLumen.so"}},
      {"lumen_kernel", {"lumen_kernel.so", "liblumen_kernel.so"}},
      {"name.", {"name.so", "libname.so"}},
      {"libzip.so.4", {"libzip.so.4"}},
      {"data.bin", {"data.bin", "libdata.bin"}},
      {"", {}},
  };
  // The order of the candidates counts in the comparison: the plain name comes first, then the one
  // with "lib" in front. A folder is cut off, .dll and .ocx become .so in any case, and
  // "libzip.so.4" stays as it is. An empty name gives no candidates.
  for (const Case& k : cases) EXPECT_EQ(NativeModuleNames(k.name), k.files) << k.name;
}

TEST(Module, LoadsByWindowsNameBesideOurLibraries) {
  // The test program lives elsewhere; the module is found beside the kernel library, in any case.
  HMODULE module = LoadLibraryA("KERNEL_TEST_MODULE.DLL");
  ASSERT_NE(module, nullptr) << LastLoaderError();
  char path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameA(module, path, sizeof(path));
  // The returned length leaves out the NUL. The path has the spelling of the file on disk, not the
  // capitals that were asked for.
  EXPECT_EQ(std::string(path, length), kTestModule);
  EXPECT_EQ(GetModuleHandleA("kernel_test_module.dll"), module);

  auto add = reinterpret_cast<AddFunction>(GetProcAddress(module, "TestModuleAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  // MAKEINTRESOURCEA packs a small number into the pointer itself, so this looks up ordinal 7 and
  // must reach the same function as the name did.
  EXPECT_EQ(reinterpret_cast<AddFunction>(GetProcAddress(module, MAKEINTRESOURCEA(7))), add);
  auto name = reinterpret_cast<NameFunction>(GetProcAddress(module, MAKEINTRESOURCEA(9)));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name(), "kernel test module");
  struct Missing {
    const char* name;
  } missing[] = {{MAKEINTRESOURCEA(8)},    // in the table, but nothing of that name is exported
                 {MAKEINTRESOURCEA(1)},    // not in the table
                 {MAKEINTRESOURCEA(0)},
                 {"malloc"},               // exported by a library the module uses, not by the module
                 {"NoSuchFunction"}};
  // Some of these names are numbers in pointer form, so they must not be streamed into a failure
  // message: printing one would read memory at address 8 or 1.
  for (const Missing& k : missing) {
    // Cleared in each pass, so that an error left by the previous lookup cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, k.name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }

  // Each load is counted; the module stays until the last FreeLibrary.
  HMODULE again = LoadLibraryA(kTestModule.substr(0, kTestModule.size() - 3).append(".dll").c_str());
  // The second name is the full path with its three characters ".so" cut off and ".dll" added. It
  // leads to the module already loaded, so the handle is the same and the count is now 2.
  EXPECT_EQ(again, module);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(GetModuleHandleA("kernel_test_module.dll"), module);
  EXPECT_TRUE(FreeLibrary(module));
  // The second FreeLibrary matched the first load and brought the count to 0, so the name is no
  // longer found.
  EXPECT_EQ(GetModuleHandleA("kernel_test_module.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Module, LoadsThroughAWindowsPath) {
  // This variable gives drive K: its folder, and has to be set before the load. The lower-case k:
  // and the mixed-case file name below must still match.
  ScopedEnv drive("LUMEN_DRIVE_K", kLibFolder.c_str());
  HMODULE module = LoadLibraryW(u"k:\\Kernel_Test_Module.dll");
  ASSERT_NE(module, nullptr) << LastLoaderError();
  EXPECT_NE(GetProcAddress(module, "TestModuleName"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(LoadLibraryA("k:\\NoSuchModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Module, RefusesMissingModulesAndMadeUpHandles) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("NoSuchModuleAnywhere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  TempDir tmp;
  testing::WriteText(tmp / "Broken.so", "not a shared library");
  // The .dll name leads to the Broken.so just written, which exists but cannot be loaded. The
  // error code is the same as for a missing file, so the loader's own text is what tells more.
  EXPECT_EQ(LoadLibrary((tmp / "Broken.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(LastLoaderError().empty());

  int local = 0;
  // The address of a local variable is readable memory but no module, so a handle has to be looked
  // up before it is used.
  HMODULE bogus = reinterpret_cast<HMODULE>(&local);
  EXPECT_EQ(GetProcAddress(bogus, "x"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FreeLibrary(bogus));
  char path[64];
  EXPECT_EQ(GetModuleFileNameA(bogus, path, sizeof(path)), 0u);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Module, NamesTheProgramAndItsOwnModules) {
  char buffer[4096];
  DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
  std::string program = std::filesystem::canonical("/proc/self/exe").string();
  EXPECT_EQ(std::string(buffer, length), program);
  char small[8];
  // When the path does not fit, the result is the buffer size, 8, and not the length needed. The
  // buffer then holds 7 characters and a NUL.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), sizeof(small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::strlen(small), sizeof(small) - 1);
  WCHAR wide[4096];
  // Narrow and wide lengths agree as long as the program's path is plain ASCII; other letters take
  // more UTF-8 bytes than UTF-16 units.
  EXPECT_EQ(GetModuleFileNameW(nullptr, wide, 4096), length);

  EXPECT_EQ(ModulePathOf(reinterpret_cast<const void*>(&GetLastError)), kLibFolder + "/liblumen_kernel.so");
  EXPECT_EQ(ModuleFolderOf(reinterpret_cast<const void*>(&GetLastError)), kLibFolder);
  // Static, so that it lies in the program's own image; a variable on the stack belongs to no
  // module and could not be traced to one.
  static int here = 0;
  EXPECT_EQ(ModulePathOf(&here), program);
  EXPECT_EQ(ModuleHandleOf(&here), GetModuleHandleA(nullptr));
  HMODULE kernel = ModuleHandleOf(reinterpret_cast<const void*>(&GetLastError));
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(GetModuleHandleA("LUMEN_KERNEL.DLL"), kernel);
  // The library exports the function under its C++ name, so the lookup needs the mangled form of
  // GetLastError().
  EXPECT_EQ(GetProcAddress(kernel, "_Z12GetLastErrorv"), reinterpret_cast<FARPROC>(&GetLastError));
  EXPECT_TRUE(FreeLibrary(kernel));  // takes nothing that was not taken
  // The handle came from an address and not from a load, so the FreeLibrary above must leave the
  // library in place.
  EXPECT_EQ(GetModuleHandleA("lumen_kernel.dll"), kernel);
}

TEST(VersionInfo, ReadsTheBlockTheBuildEmbedded) {
  // An independent reader of ELF sections sees the block the build put there.
  testing::CommandResult readelf = testing::RunCommand({"readelf", "-p", ".lumen_version", kTestModule});
  ASSERT_EQ(readelf.status, 0) << readelf.err;
  const std::string& section = readelf.out;
  EXPECT_NE(section.find("file 2.5.17.300"), std::string::npos) << section;

  // Starts at 7 so that the check for 0 shows the call has written it.
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSizeA(kTestModule.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<unsigned char> block(size);
  // One byte less than the reported size is refused as a whole instead of giving a shortened
  // block.
  EXPECT_FALSE(GetFileVersionInfoA(kTestModule.c_str(), 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetFileVersionInfoA(kTestModule.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // Each DWORD packs two version numbers, the first in the high half: 2 and 5 give 0x00020005.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020005u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x0011012Cu);  // 17, 300
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00070001u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);

  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length));
  EXPECT_EQ(length, 4u);
  // The low word is the language 0x0409 and the high word the code page 0x04B0, which is 1200. The
  // query path below writes the same pair the other way round, as 040904B0.
  EXPECT_EQ(*translation, 0x04B00409u);

  struct Text {
    const char* name;
    const char* value;
  } texts[] = {{"CompanyName", "Lumen Test \"Works\""},
               {"fileversion", "2.5.17.300"},
               {"ProductVersion", "7.1.0.0"},
               {"FileDescription", "Kernel test module"},
               {"OriginalFilename", "kernel_test_module.so"},
               {"InternalName", "kernel_test_module"},
               {"ReleaseDate", "2024-05-01"}};
  // "fileversion" in lower case shows that value names match in any case. Each value is read in
  // narrow and wide form from the same block, and the narrow length counts the NUL.
  for (const Text& k : texts) {
    char* value = nullptr;
    std::string query = std::string("\\StringFileInfo\\040904B0\\") + k.name;
    ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<LPVOID*>(&value), &length)) << k.name;
    EXPECT_STREQ(value, k.value);
    EXPECT_EQ(length, std::strlen(k.value) + 1);
    WCHAR* wide = nullptr;
    // Copying char by char into UTF-16 units is correct only because the query is plain ASCII.
    std::u16string wide_query(query.begin(), query.end());
    ASSERT_TRUE(VerQueryValueW(block.data(), wide_query.c_str(), reinterpret_cast<LPVOID*>(&wide), &length));
    EXPECT_EQ(std::u16string(wide), std::u16string(k.value, k.value + std::strlen(k.value)));
  }
  void* none = nullptr;
  // The block has strings for code page 04B0 alone, so a query for 04E4 finds nothing and does not
  // fall back.
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\CompanyName", &none, &length));
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\LegalCopyright", &none, &length));
  unsigned char garbage[128] = {};
  EXPECT_FALSE(VerQueryValueA(garbage, "\\", &none, &length));

  EXPECT_EQ(FileVersionText(kTestModule), "2.5.17.300");
  EXPECT_EQ(FileVersionText(ModulePathOf(reinterpret_cast<const void*>(&GetLastError))), "0.1.0.0");
}

TEST(VersionInfo, FilesWithoutABlockOrBrokenFiles) {
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeA("/proc/self/exe", nullptr), 0u);  // the test program has none
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FileVersionText("/proc/self/exe"), "0.0.0.0");
  EXPECT_EQ(GetFileVersionInfoSizeA("/no/such/file.dll", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  TempDir tmp;
  testing::WriteText(tmp / "text.dll", "MZ this is no module");
  EXPECT_EQ(GetFileVersionInfoSizeA((tmp / "text.dll").c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
  // Cut files and files whose section table points anywhere are refused, not followed.
  std::string module = testing::ReadText(kTestModule);
  // 200 bytes keep the 64-byte ELF header intact, but the section table it points to is cut away.
  testing::WriteText(tmp / "cut.so", module.substr(0, 200));
  EXPECT_EQ(GetFileVersionInfoSizeA((tmp / "cut.so").c_str(), nullptr), 0u);
  std::string hostile = module;
  // In a 64-bit ELF header e_shoff takes the eight bytes from 0x28, so every byte of it is
  // overwritten here.
  for (int i = 0; i < 8; ++i) hostile[0x28 + i] = static_cast<char>(0x7F);  // e_shoff far beyond the end
  testing::WriteText(tmp / "far.so", hostile);
  EXPECT_EQ(GetFileVersionInfoSizeA((tmp / "far.so").c_str(), nullptr), 0u);
  // Starts again from the intact bytes, so that the section count is the only thing wrong in the
  // next file.
  hostile = module;
  hostile[0x3C] = static_cast<char>(0xFF);  // e_shnum 65535
  hostile[0x3D] = static_cast<char>(0xFF);
  testing::WriteText(tmp / "many.so", hostile);
  EXPECT_EQ(GetFileVersionInfoSizeA((tmp / "many.so").c_str(), nullptr), 0u);
}

}  // namespace
}  // namespace lumen
