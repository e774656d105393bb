// The DGN toolkit's record readers, the factory, the dumps and the writers over arbitrary records.
#include "filters/dgn/toolkit/testing/dgn_record_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dgn::testing::ExerciseRecords(data, size);
  return 0;
}
