// The Windows-metafile player: the bits made into a metafile and played.
#include "control/content/tests/block_test_canvas.h"
#include "gdi/metafile.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::control::testing::BlockCanvas canvas(64, 48);
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), data);
  if (!metafile) return 0;
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] {
    // The viewport extent is ignored in MM_TEXT, so the scalable mode has to be set first; the
    // extent matches the 64 by 48 canvas.
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetViewportExtEx(canvas.dc(), 64, 48, nullptr);
    PlayMetaFile(canvas.dc(), metafile);
    SetMapMode(canvas.dc(), MM_TEXT);
  });
  // Each input makes its own metafile, so it is freed here.
  DeleteMetaFile(metafile);
  return 0;
}
