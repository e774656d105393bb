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
#include <utility>
#include <vector>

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

// What a drawing leaves in the caller's device context, which every drawing target checks is as it
// was: a mapping, clip or object carried into the next input would make findings depend on what ran
// before. The text settings (alignment, colours, background mode) are not among them: text blocks
// leave them as their records set them.
class DcState {
 public:
  explicit DcState(HDC dc) {
    XFORM x{};
    GetWorldTransform(dc, &x);
    RECT clip{};
    const int clip_kind = GetClipBox(dc, &clip);
    POINT viewport{}, window{};
    GetViewportOrgEx(dc, &viewport);
    GetWindowOrgEx(dc, &window);
    const int level = SaveDC(dc);
    RestoreDC(dc, -1);
    fields_ = {
        {"map mode", GetMapMode(dc)},
        {"graphics mode", GetGraphicsMode(dc)},
        {"transform m11", Bits(x.eM11)},
        {"transform m12", Bits(x.eM12)},
        {"transform m21", Bits(x.eM21)},
        {"transform m22", Bits(x.eM22)},
        {"transform dx", Bits(x.eDx)},
        {"transform dy", Bits(x.eDy)},
        {"clip kind", clip_kind},
        {"clip left", clip.left},
        {"clip top", clip.top},
        {"clip right", clip.right},
        {"clip bottom", clip.bottom},
        {"viewport x", viewport.x},
        {"viewport y", viewport.y},
        {"window x", window.x},
        {"window y", window.y},
        {"save level", level},
        {"raster operation", GetROP2(dc)},
        {"stretch mode", GetStretchBltMode(dc)},
        {"pen", int64_t(reinterpret_cast<intptr_t>(GetCurrentObject(dc, OBJ_PEN)))},
        {"brush", int64_t(reinterpret_cast<intptr_t>(GetCurrentObject(dc, OBJ_BRUSH)))},
        {"font", int64_t(reinterpret_cast<intptr_t>(GetCurrentObject(dc, OBJ_FONT)))},
    };
  }
  // The names of the fields that differ, separated by commas; empty when none does.
  std::string Differences(const DcState& other) const {
    std::string names;
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].second == other.fields_[i].second) continue;
      if (!names.empty()) names += ", ";
      names += fields_[i].first;
    }
    return names;
  }

 private:
  static int64_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  std::vector<std::pair<const char*, int64_t>> fields_;
};

// Aborts (a finding) when the drawing run by `draw` leaves the device context changed.
template <class Draw>
void DrawKeepingState(HDC dc, Draw&& draw) {
  const DcState before(dc);
  draw();
  const std::string changed = DcState(dc).Differences(before);
  if (!changed.empty()) {
    std::fprintf(stderr, "the drawing left the device context changed: %s\n", changed.c_str());
    std::abort();
  }
}

// A registry of the process's own in a fresh folder, for targets whose objects read preferences; a
// registry given by the environment is kept.
inline void UseScratchRegistry() {
  if (std::getenv("LUMEN_REGISTRY_ROOT")) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-fuzz-registry-XXXXXX";
  if (mkdtemp(folder.data())) setenv("LUMEN_REGISTRY_ROOT", folder.c_str(), 1);
}

}  // namespace lumen::fuzz
