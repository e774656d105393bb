#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "dual_string.h"
#include "kernel/unicode.h"
#include "image_locator.h"
#include "module_info.h"
#include "path_list.h"
#include "path_resolution.h"
#include "settings_readers.h"
#include "style_stream.h"
#include "storage/storage.h"
#include "testing/test_support.h"

namespace prism {
namespace {

namespace fs = std::filesystem;

TEST(PathListTest, EntriesCompareWhole) {
  PathList list;
  EXPECT_TRUE(list.Contains(nullptr));
  EXPECT_FALSE(list.Contains("C:\\img"));
  list.Add("C:\\images");
  list.Add("D:/Textures/");
  EXPECT_FALSE(list.Contains("C:\\img"));
  EXPECT_TRUE(list.Contains("c:/IMAGES"));
  EXPECT_TRUE(list.Contains("d:\\textures"));
  std::string before = list.Text();
  list.Add("C:/Images");
  EXPECT_EQ(list.Text(), before);
  EXPECT_EQ(before, "C:\\images;D:/Textures/");
  list.AddFolderOf("/srv/maps/wood.bmp");
  EXPECT_TRUE(list.Contains("/srv/maps"));
}

TEST(VersionTextTest, TextsAndModules) {
  EXPECT_EQ(VersionText(std::string("20.0.0.96")).Display(), "20.00.00.96");
  EXPECT_EQ(VersionText(std::string("abc")).Display(), "00.00.00.00");
  EXPECT_EQ(VersionText(0x14000060).Display(), "20.00.00.96");
  EXPECT_EQ(VersionText(std::string("v7, build 3")).Display(), "07.03.00.00");

  HMODULE module = LoadLibraryA(KERNEL_TEST_MODULE);
  ASSERT_TRUE(module);
  ModuleInfo info(module);
  EXPECT_EQ(info.fileVersion.Display(), "02.05.17.300");
  EXPECT_EQ(info.companyName, "Lumen Test \"Works\"");
  EXPECT_EQ(info.releaseDate, "2024-05-01");
  FreeLibrary(module);
  // A program without a version block gets the product's.
  ModuleInfo self(nullptr);
  EXPECT_EQ(self.fileVersion.Display(), "20.00.00.96");
  EXPECT_EQ(self.productName, "Ruvir Udar");
}

TEST(SystemMessageTextTest, KnownAndUnknownCodes) {
  EXPECT_EQ(SystemMessageText(2), "The system cannot find the file specified.");
  EXPECT_EQ(SystemMessageText(0xDEAD), "Unknown(57005,dead)");
}

TEST(DualStringTest, FormsAndStream) {
  DualString text(std::string("Wood.bmp"));
  EXPECT_EQ(text.Wide(), u"Wood.bmp");
  EXPECT_EQ(text.Length(), 8u);
  EXPECT_TRUE(DualString::Less(DualString(std::string("apple")), DualString(std::u16string(u"BANANA"))));
  EXPECT_FALSE(DualString::Less(DualString(std::string("X")), DualString(std::string("x"))));
  lumen::ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ASSERT_EQ(text.Write(stream.get()), S_OK);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  DualString back;
  ASSERT_EQ(back.Read(stream.get()), S_OK);
  EXPECT_EQ(back.Narrow(), "Wood.bmp");
}

class ImageLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetImageSearchPath();
    ClearImageFileCache();
  }
  void TearDown() override {
    ResetImageSearchPath();
    ClearImageFileCache();
  }
  lumen::testing::TempDir dir_;
};

// The name an image map is written with, read back from the written bytes: sixteen words, the name flag,
// the count and the UTF-16 units.
std::u16string WrittenMapName(const std::u16string& name) {
  ImageMap map;
  EXPECT_TRUE(map.SetName(name));
  lumen::ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  EXPECT_EQ(WriteImageMap(map, nullptr, stream.get()), S_OK);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeStream(stream.get(), 1 << 20, &bytes));
  uint32_t words[18] = {};
  std::memcpy(words, bytes.data(), std::min(bytes.size(), sizeof words));
  if (words[16] != 1) return {};
  std::u16string back(words[17], u'\0');
  std::memcpy(back.data(), bytes.data() + sizeof words, 2 * back.size());
  return back;
}

// Written maps name an existing file by its absolute path, a missing one as the locator finds it, and
// keep gradient names and names found nowhere as they are.
TEST_F(ImageLocatorTest, MapNamesAreWrittenAsFoundOnDisk) {
  fs::create_directories(dir_ / "images/wood");
  lumen::testing::WriteText(dir_ / "images/wood/oak.bmp", "BM");
  const std::string oak = dir_ / "images/wood/oak.bmp";
  EXPECT_EQ(WrittenMapName(lumen::Utf8ToUtf16(oak)), lumen::Utf8ToUtf16(oak)) << "an absolute path is its own form";
  lumen::testing::ScopedEnv env("JRENDER_IMAGEPATH", (dir_ / "images").c_str());
  std::u16string found = lumen::Utf8ToUtf16(oak);
  std::replace(found.begin(), found.end(), u'/', u'\\');
  EXPECT_EQ(WrittenMapName(u"C:\\Textures\\oak.bmp"), found);
  EXPECT_EQ(WrittenMapName(u"C:\\Textures\\pine.bmp"), u"C:\\Textures\\pine.bmp");
  EXPECT_EQ(WrittenMapName(u"$$grad_n_f00_00f$$"), u"$$grad_n_f00_00f$$");
}

TEST_F(ImageLocatorTest, SearchesConfiguredFoldersOnceAndOnlyByBareName) {
  fs::create_directories(dir_ / "images/wood");
  lumen::testing::WriteText(dir_ / "images/wood/oak.bmp", "BM");
  lumen::testing::ScopedEnv env("JRENDER_IMAGEPATH", (dir_ / "images").c_str());
  std::string found = FindImageFile("C:\\Program Files\\Old\\oak.bmp");
  std::string expected = dir_ / "images/wood/oak.bmp";
  for (char& c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(found, expected);
  EXPECT_EQ(ImageSearchCount(), 1u);
  EXPECT_EQ(FindImageFile("c:\\program files\\old\\OAK.BMP"), expected);  // the same name: from the cache
  EXPECT_EQ(ImageSearchCount(), 1u);
  EXPECT_EQ(FindImageFile("Oak.Bmp"), expected);  // another name: searched, found without regard to case
  EXPECT_EQ(ImageSearchCount(), 2u);

  EXPECT_EQ(FindImageFile("missing.bmp"), "");
  lumen::testing::WriteText(dir_ / "images/missing.bmp", "BM");
  EXPECT_EQ(FindImageFile("missing.bmp"), "");  // the miss was cached: the disk is not searched again
  EXPECT_EQ(ImageSearchCount(), 3u);

  // Names that would reach outside the configured folders are not searched for.
  lumen::testing::WriteText(dir_ / "secret.bmp", "BM");
  for (const char* refused : {"http://host/oak.bmp", "\\\\server\\share\\oak.bmp", "../secret.bmp"}) {
    std::string hit = FindImageFile(refused);
    EXPECT_TRUE(hit.empty() || hit.find("secret") == std::string::npos) << refused;
  }
  EXPECT_EQ(FindImageFile("../secret.bmp"), "");
}

TEST_F(ImageLocatorTest, LinkLoopsAndDeepTreesEnd) {
  fs::create_directories(dir_ / "lib/a/b");
  fs::create_directory_symlink(dir_ / "lib", dir_ / "lib/a/b/loop");
  fs::create_directory_symlink(dir_ / "lib", dir_ / "lib/again");
  EXPECT_EQ(FindInTree(dir_ / "lib", "none.bmp"), "");
  lumen::testing::WriteText(dir_ / "lib/a/b/deep.bmp", "BM");
  EXPECT_EQ(FindInTree(dir_ / "lib", "deep.bmp"), dir_ / "lib/a/b/deep.bmp");
  EXPECT_EQ(FindInTree(dir_ / "lib", "deep.bmp", 1), "");
}

TEST(PathResolutionTest, AbsoluteAndRelative) {
  std::u16string base = u"/parts/job";
  std::u16string relative = u"maps\\oak.bmp";
  EXPECT_EQ(AbsolutePath(&relative, &base), u"/parts/job\\maps\\oak.bmp");
  std::u16string absolute = u"/other/oak.bmp";
  EXPECT_EQ(AbsolutePath(&absolute, &base), u"/other/oak.bmp");
  EXPECT_EQ(AbsolutePath(nullptr), u"");
  EXPECT_EQ(DocumentFolder(), u"");
  std::u16string target = u"C:\\parts\\job\\maps\\oak.bmp", from = u"C:\\parts\\job";
  EXPECT_EQ(RelativePath(&target, &from), u"maps\\oak.bmp");
}

}  // namespace
}  // namespace prism
