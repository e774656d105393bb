// V7 design files: the bytes read as a flat run of records, every element dumped, the model's range
// drawn, and the file saved as a V8 file and reopened.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/dgn_file.h"
#include "fuzz/fuzz_support.h"
#include "geometry/dgn_range_collector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile output(".saved.dgn");
  auto* file = new dgn::DgnFile();
  if (!file->ReadV7Data(data, size)) {
    file->Close();
    return 0;
  }
  size_t lines = 0;
  for (dgn::DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext()) {
    if (node->GetNodeKind() != dgn::DgnNode::kElementNode) continue;
    static_cast<dgn::DgnElement*>(node)->Dump([&](const char* line) { lines += line != nullptr; });
  }
  (void)lines;
  dgn::DgnRangeBlock range;
  file->GetModelRange(0, &range);
  const std::string saved = output.Write(nullptr, 0);
  std::remove(saved.c_str());
  const std::u16string wide(saved.begin(), saved.end());
  if (file->SaveAs(wide.c_str())) {
    if (dgn::DgnFile* again = dgn_open_file(saved.c_str())) again->Close();
  }
  file->Close();
  return 0;
}
