// BMP files as LoadImageA reads them from a path (the host's button pictures): loaded as a device
// bitmap, as a DIB section, in one bit and scaled to a button's size, then copied onto a button strip.
#include "control/content/tests/block_test_canvas.h"
#include "fuzz/fuzz_support.h"

namespace {
void CopyOnto(HDC target, HANDLE picture) {
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(source, picture);
  BitBlt(target, 0, 0, 16, 15, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::control::testing::BlockCanvas strip(64, 16);
  static lumen::fuzz::ScratchFile file(".bmp");
  const std::string& path = file.Write(data, size);
  struct Load {
    int width, height;
    UINT flags;
  } loads[] = {{0, 0, 0}, {0, 0, LR_CREATEDIBSECTION}, {0, 0, LR_MONOCHROME}, {16, 15, LR_CREATEDIBSECTION}};
  for (const Load& load : loads) {
    HANDLE picture = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, load.width, load.height, LR_LOADFROMFILE | load.flags);
    if (!picture) continue;
    CopyOnto(strip.dc(), picture);
    DeleteObject(picture);
  }
  return 0;
}
