// The copy of a file from a byte offset on (a PostScript program behind its printer-job header),
// made in a folder of its own that only this user may enter, the file created exclusively; the
// folder and the copy go when the object does, on every path.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"

namespace lumen::stellent {

class TemporaryCopy {
 public:
  static constexpr size_t kBlockBytes = 16384;

  TemporaryCopy() = default;
  ~TemporaryCopy() { Remove(); }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  // Copies `source` from `offset` to its end into "kvv<random>.<source's extension>" in a new private
  // folder. E_FAIL when either file cannot be opened or written, E_OUTOFMEMORY without a buffer.
  HRESULT Make(const std::string& source, uint32_t offset);
  const std::string& Path() const { return path_; }
  bool Made() const { return !path_.empty(); }
  void Remove();

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace lumen::stellent
