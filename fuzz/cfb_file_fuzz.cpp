// Compound files: opened from memory, every storage walked and every stream read to its end, as a
// document filter walks a file it was given.
#include <cstdint>
#include <cstring>

#include "com/task_memory.h"
#include "fuzz/fuzz_support.h"
#include "storage/storage.h"

using lumen::ComPtr;

namespace {

constexpr int kMaxDepth = 64;

void ReadStream(IStorage* parent, const OLECHAR* name) {
  ComPtr<IStream> stream;
  if (FAILED(parent->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put()))) return;
  STATSTG stat{};
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) (void)stat.cbSize;
  uint8_t buffer[4096];
  ULONG read = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read == sizeof buffer) {
  }
  LARGE_INTEGER middle{};
  middle.QuadPart = 3;
  stream->Seek(middle, STREAM_SEEK_SET, nullptr);
  stream->Read(buffer, 17, &read);
}

void Walk(IStorage* storage, int depth) {
  if (depth > kMaxDepth) return;
  CLSID clsid{};
  ReadClassStg(storage, &clsid);
  ComPtr<IEnumSTATSTG> elements;
  if (FAILED(storage->EnumElements(0, nullptr, 0, elements.put()))) return;
  STATSTG stat{};
  ULONG fetched = 0;
  while (elements->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
    if (stat.type == STGTY_STREAM) {
      ReadStream(storage, stat.pwcsName);
    } else if (stat.type == STGTY_STORAGE) {
      ComPtr<IStorage> child;
      if (SUCCEEDED(storage->OpenStorage(stat.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                         child.put())))
        Walk(child.get(), depth + 1);
    }
    CoTaskMemFree(stat.pwcsName);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<ILockBytes> bytes = lumen::fuzz::OnGlobalMemory(data, size, CreateILockBytesOnHGlobal);
  if (!bytes) return 0;
  ComPtr<IStorage> root;
  if (SUCCEEDED(StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                                           root.put())))
    Walk(root.get(), 0);
  return 0;
}
