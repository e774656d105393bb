// V7 design files: the bytes read as a flat run of records, every element dumped, the model's range
// drawn, and the file saved as a V8 file and reopened.
#include <cstdint>

#include "core/dgn_file.h"
#include "fuzz/dgn_fuzz_steps.h"
#include "geometry/dgn_range_collector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile output(".saved.dgn");
  auto* file = new dgn::DgnFile();
  if (!file->ReadV7Data(data, size)) {
    file->Close();
    return 0;
  }
  lumen::fuzz::DgnWalkAndDump(file);
  dgn::DgnRangeBlock range;
  file->GetModelRange(0, &range);
  lumen::fuzz::DgnSaveAndReopen(file, output);
  file->Close();
  return 0;
}
