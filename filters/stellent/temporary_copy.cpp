/*
 * Copies the tail of a file into a new temporary folder, block by block. Make starts by removing
 * any earlier copy and also ends with Remove when copying fails, so the object owns one folder at
 * most.
 */
#include "temporary_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>

#include "kernel/files.h"

namespace lumen::stellent {

HRESULT TemporaryCopy::Make(const std::string& source, uint32_t offset) {
  Remove();
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return E_FAIL;
  // Allocated before the folder is made, so running out of memory leaves nothing on disk.
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlockBytes]);
  if (!block) {
    close(in);
    return E_OUTOFMEMORY;
  }
  folder_ = CreateTempFolder("wren");
  std::string suffix = ".tmp";
  const std::string name = std::filesystem::path(source).filename().string();
  // Report.PS gives .ps; a name with no dot, or ending in one, keeps .tmp.
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot + 1 < name.size()) {
    suffix = name.substr(dot);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  }
  const int out = folder_.empty() ? -1 : CreateUniqueFile(folder_ + "/kvv", suffix, 0600, &path_);
  bool ok = out >= 0 && lseek(in, offset, SEEK_SET) == off_t(offset);
  while (ok) {
    const ssize_t n = read(in, block.get(), kBlockBytes);
    if (n == 0) break;
    ok = n > 0 && WriteAllToDescriptor(out, block.get(), size_t(n));
  }
  // A write error may surface only at close, so that fails the copy too.
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  if (!ok) {
    Remove();
    return E_FAIL;
  }
  return S_OK;
}

void TemporaryCopy::Remove() {
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  folder_.clear();
  path_.clear();
}

}  // namespace lumen::stellent
