// V8 design files: the bytes opened as a file by dgn_open_file, every element walked with a descending
// iterator and dumped, and the file saved again (which writes back what it kept) and reopened.
#include <cstdint>

#include "core/dgn_file.h"
#include "fuzz/dgn_fuzz_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile input(".dgn");
  static lumen::fuzz::ScratchFile output(".saved.dgn");
  dgn::DgnFile* file = dgn_open_file(input.Write(data, size).c_str());
  if (!file) return 0;
  lumen::fuzz::DgnWalkAndDump(file);
  lumen::fuzz::DgnSaveAndReopen(file, output);
  file->Close();
  return 0;
}
