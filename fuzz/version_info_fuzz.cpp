// The version-information reader: a file's version block found, read whole and queried for its fixed
// part, its translations and its strings, as the About box and the module checks ask.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kernel/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile file(".so");
  const std::string& path = file.Write(data, size);
  lumen::FileVersionText(path);
  DWORD handle = 0;
  const DWORD bytes = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (bytes == 0 || bytes > (1u << 20)) return 0;
  std::vector<uint8_t> block(bytes);
  if (!GetFileVersionInfoA(path.c_str(), handle, bytes, block.data())) return 0;
  for (const char* query : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\FileVersion",
                            "\\StringFileInfo\\040904E4\\ProductName", "\\StringFileInfo", "\\x\\y\\z\\w"}) {
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), query, &value, &length) && value) {
      // What the query answers lies inside the block.
      const auto* at = static_cast<const uint8_t*>(value);
      if (at < block.data() || at > block.data() + block.size()) std::abort();
    }
  }
  return 0;
}
