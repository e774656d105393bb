// The DGN toolkit's font readers (RSC font resources and SHX shape fonts), their measures and their
// glyph drawing over arbitrary bytes.
#include "filters/dgn/toolkit/testing/dgn_font_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dgn::testing::ExerciseFonts(data, size);
  return 0;
}
