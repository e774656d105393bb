// Reading the names in block headers.
#include "control/content/content_block.h"

#include "kernel/code_pages.h"

namespace lumen::control {

bool ContentRecordSource::ReadName(int32_t length, int32_t keepBytes, std::string* name) {
  const int32_t keep = length < keepBytes ? length : keepBytes;
  std::string kept(static_cast<size_t>(keep), '\0');
  if (!ReadBytes(kept.data(), kept.size())) return false;
  for (int32_t left = length - keep; left > 0;) {
    char dropped[256];
    const int32_t piece = left < static_cast<int32_t>(sizeof dropped) ? left : static_cast<int32_t>(sizeof dropped);
    if (!ReadBytes(dropped, static_cast<size_t>(piece))) return false;
    left -= piece;
  }
  *name = MultiByteToUtf8(CP_ACP, std::string_view(kept.data(), strnlen(kept.data(), kept.size())));
  return true;
}

}  // namespace lumen::control
