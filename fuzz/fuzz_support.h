// What the fuzz targets share: the bytes as a memory stream or byte array, a scratch file for
// readers that only take a path, and a registry of their own.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gdi/gdi.h"
#include "kernel/global_memory.h"
#include "storage/storage.h"

namespace lumen::fuzz {

// A copy of the bytes in movable global memory, as the stream and byte-array objects over memory
// take them; null when it cannot be had.
inline HGLOBAL CopyToGlobal(const uint8_t* data, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (memory) {
    if (size) std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
  }
  return memory;
}

// The bytes as an object over global memory (a stream or a byte array) of exactly their size, made
// by `create` (CreateStreamOnHGlobal or CreateILockBytesOnHGlobal); null when it cannot be had.
template <class Interface>
lumen::ComPtr<Interface> OnGlobalMemory(const uint8_t* data, size_t size,
                                        HRESULT (*create)(HGLOBAL, BOOL, Interface**)) {
  lumen::ComPtr<Interface> object;
  HGLOBAL memory = CopyToGlobal(data, size);
  if (!memory || FAILED(create(memory, TRUE, object.put()))) return nullptr;
  ULARGE_INTEGER length{};
  length.QuadPart = size;
  object->SetSize(length);
  return object;
}

// The bytes written to a file of this process's own, for readers that open a path.
class ScratchFile {
 public:
  explicit ScratchFile(const char* extension) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-fuzz-" + std::to_string(getpid()) + extension;
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  const std::string& Write(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (file) {
      if (size) std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
    return path_;
  }

 private:
  std::string path_;
};

// A registry of the process's own in a fresh folder, for targets whose objects read preferences; a
// registry given by the environment is kept.
inline void UseScratchRegistry() {
  if (std::getenv("LUMEN_REGISTRY_ROOT")) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-fuzz-registry-XXXXXX";
  if (mkdtemp(folder.data())) setenv("LUMEN_REGISTRY_ROOT", folder.c_str(), 1);
}

}  // namespace lumen::fuzz
