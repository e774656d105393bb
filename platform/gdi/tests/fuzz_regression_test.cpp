// Inputs the fuzz targets of the drawing layer found faults with, replayed the way those targets use
// them: each must play or load cleanly. The fixtures lie in tests/fuzz_fixtures/<target>/, one folder
// per target, so that a new one needs no new code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gdi/metafile.h"
#include "metafile_test_util.h"
#include "testing/test_support.h"

namespace lumen::gdi::test {
namespace {

namespace fs = std::filesystem;

int PlayEach(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM) {
  PlayEnhMetaFileRecord(dc, table, record, handles);
  return 1;
}

void PlayEmf(const std::vector<uint8_t>& bytes) {
  Canvas canvas(64, 48);
  HENHMETAFILE metafile = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
  if (!metafile) return;
  RECT rect{2, 3, 60, 40};
  PlayEnhMetaFile(canvas.dc(), metafile, &rect);
  EnumEnhMetaFile(canvas.dc(), metafile, PlayEach, nullptr, &rect);
  DeleteEnhMetaFile(metafile);
}

void PlayWmf(const std::vector<uint8_t>& bytes) {
  Canvas canvas(64, 48);
  HMETAFILE metafile = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
  if (!metafile) return;
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetViewportExtEx(canvas.dc(), 64, 48, nullptr);
  PlayMetaFile(canvas.dc(), metafile);
  DeleteMetaFile(metafile);
}

// As the host loads its button pictures, and in the other ways LoadImageA can.
void LoadBmp(const std::vector<uint8_t>& bytes) {
  const lumen::testing::TempDir folder;
  const std::string path = folder / "picture.bmp";
  WriteFile(path, bytes);
  Canvas strip(64, 16);
  struct Load {
    int width, height;
    UINT flags;
  } loads[] = {{0, 0, 0}, {0, 0, LR_CREATEDIBSECTION}, {0, 0, LR_MONOCHROME}, {16, 15, LR_CREATEDIBSECTION}};
  for (const Load& load : loads) {
    HANDLE picture =
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, load.width, load.height, LR_LOADFROMFILE | load.flags);
    if (!picture) continue;
    HDC source = CreateCompatibleDC(strip.dc());
    HGDIOBJ old = SelectObject(source, picture);
    BitBlt(strip.dc(), 0, 0, 16, 15, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(picture);
  }
}

TEST(FuzzRegression, EveryFixturePlaysOrLoadsCleanly) {
  const std::map<std::string, std::function<void(const std::vector<uint8_t>&)>> readers = {
      {"emf_player", PlayEmf}, {"wmf_player", PlayWmf}, {"bmp_file", LoadBmp}};
  const fs::path folder = fs::path(LUMEN_SOURCE_DIR) / "platform/gdi/tests/fuzz_fixtures";
  int replayed = 0;
  for (const auto& target : fs::directory_iterator(folder)) {
    const std::string name = target.path().filename().string();
    auto reader = readers.find(name);
    ASSERT_NE(reader, readers.end()) << "no reader for the fixtures of " << name;
    for (const auto& fixture : fs::directory_iterator(target.path())) {
      SCOPED_TRACE(name + "/" + fixture.path().filename().string());
      reader->second(ReadFile(fixture.path().string()));
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace lumen::gdi::test
