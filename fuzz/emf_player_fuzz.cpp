// The enhanced-metafile player: the bits made into a metafile, played into a rectangle and
// enumerated record by record, as pasted pictures and metafile blocks are.
#include "control/content/tests/block_test_canvas.h"
#include "gdi/metafile.h"
#include "fuzz/fuzz_support.h"

namespace {
int PlayEach(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM) {
  PlayEnhMetaFileRecord(dc, table, record, handles);
  return 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::control::testing::BlockCanvas canvas(64, 48);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!metafile) return 0;
  RECT rect{2, 3, 60, 40};
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] {
    PlayEnhMetaFile(canvas.dc(), metafile, &rect);
    EnumEnhMetaFile(canvas.dc(), metafile, PlayEach, nullptr, &rect);
  });
  DeleteEnhMetaFile(metafile);
  return 0;
}
