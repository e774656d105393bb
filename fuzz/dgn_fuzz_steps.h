// Steps the design-file fuzz targets share: every element walked with a descending iterator and
// dumped, and the file saved to a scratch path and reopened.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "fuzz/fuzz_support.h"

namespace lumen::fuzz {

inline void DgnWalkAndDump(dgn::DgnFile* file) {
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

inline void DgnSaveAndReopen(dgn::DgnFile* file, ScratchFile& output) {
  const std::string saved = output.Write(nullptr, 0);
  std::remove(saved.c_str());
  const std::u16string wide(saved.begin(), saved.end());
  if (file->SaveAs(wide.c_str())) {
    if (dgn::DgnFile* again = dgn_open_file(saved.c_str())) again->Close();
  }
}

}  // namespace lumen::fuzz
