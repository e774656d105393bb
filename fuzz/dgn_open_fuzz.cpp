// V8 design files: the bytes opened as a file by dgn_open_file, every element walked with a descending
// iterator and dumped, and the file saved again (which writes back what it kept) and reopened.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "fuzz/fuzz_support.h"

namespace {

void WalkAndDump(dgn::DgnFile* file) {
  std::unique_ptr<dgn::DgnElementIterator> it(file->NewIterator(nullptr));
  if (!it) return;
  it->Descend();
  size_t lines = 0;
  while (dgn::DgnNode* node = it->Next()) {
    if (node->GetNodeKind() != dgn::DgnNode::kElementNode) continue;
    static_cast<dgn::DgnElement*>(node)->Dump([&](const char* line) { lines += line != nullptr; });
  }
  (void)lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile input(".dgn");
  static lumen::fuzz::ScratchFile output(".saved.dgn");
  dgn::DgnFile* file = dgn_open_file(input.Write(data, size).c_str());
  if (!file) return 0;
  WalkAndDump(file);
  const std::string saved = output.Write(nullptr, 0);
  std::remove(saved.c_str());
  const std::u16string wide(saved.begin(), saved.end());
  if (file->SaveAs(wide.c_str())) {
    if (dgn::DgnFile* again = dgn_open_file(saved.c_str())) again->Close();
  }
  file->Close();
  return 0;
}
