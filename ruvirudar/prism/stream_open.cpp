/*
 * Finds, creates, lists and deletes named elements of a compound-file storage, and can treat one
 * stream as the backing bytes of another compound file. The two openers try an existing element
 * first and fall back to creation only on request, and ModeOf gives both attempts the same access
 * mode. No state is kept between calls: interface pointers go to the caller with their reference,
 * while helper objects are released before return.
 */
#include "stream_open.h"

#include <string>

#include "com/unknown.h"
#include "kernel/code_pages.h"
#include "kernel/system_time.h"
#include "lock_bytes.h"

namespace prism {

namespace {
// STGM_READ is zero, so without create the mode is exclusive and read-only.
constexpr DWORD ModeOf(bool create) { return STGM_SHARE_EXCLUSIVE | (create ? STGM_READWRITE : 0); }
}  // namespace

IStream* GOpenStream(IStorage* storage, const OLECHAR* name, bool create) {
  if (!storage) return nullptr;
  IStream* stream = nullptr;
  if (storage->OpenStream(name, nullptr, ModeOf(create), 0, &stream) == S_OK && stream) return stream;
  if (stream) stream->Release();
  stream = nullptr;
  // The mode lacks STGM_CREATE, so an element that exists but could not be opened makes this call
  // fail instead of being overwritten.
  if (create && FAILED(storage->CreateStream(name, ModeOf(create), 0, 0, &stream))) return nullptr;
  return stream;
}

IStorage* GOpenStorage(IStorage* storage, const OLECHAR* name, bool create) {
  if (!storage) return nullptr;
  IStorage* child = nullptr;
  if (storage->OpenStorage(name, nullptr, ModeOf(create), nullptr, 0, &child) == S_OK && child) return child;
  if (child) child->Release();
  child = nullptr;
  if (create && FAILED(storage->CreateStorage(name, ModeOf(create), 0, 0, &child))) return nullptr;
  return child;
}

int GStreamExists(IStorage* storage, const OLECHAR* name) {
  if (!storage) return 0;
  IStream* stream = nullptr;
  if (SUCCEEDED(storage->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, &stream)) && stream) {
    stream->Release();
    return 1;
  }
  return 0;
}

std::vector<StorageElement> GStorageElements(IStorage* storage) {
  std::vector<StorageElement> elements;
  lumen::ComPtr<IEnumSTATSTG> walk;
  if (!storage || FAILED(storage->EnumElements(0, nullptr, 0, walk.put())) || !walk) return elements;
  STATSTG stat{};
  ULONG fetched = 0;
  while (walk->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
    elements.push_back({stat.pwcsName ? std::u16string(stat.pwcsName) : std::u16string(), stat.type});
    // Each Next hands over a newly allocated name, so it is freed every round, after the push has
    // copied it.
    CoTaskMemFree(stat.pwcsName);
  }
  return elements;
}

HRESULT GDestroyElement(IStorage* storage, const OLECHAR* name) {
  if (!storage || !name) return 0;
  return storage->DestroyElement(name);
}

HRESULT GDestroyElement(IStorage* storage, const char* name) {
  if (!storage || !name) return 0;
  std::u16string wide = lumen::MultiByteToUtf16(CP_ACP, name);
  return storage->DestroyElement(wide.c_str());
}

HRESULT GOpenNestedStorage(IStorage* storage, const OLECHAR* name, DWORD mode, IStorage** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Adopt takes over the new object's reference without adding one.
  lumen::ComPtr<ILockBytes> bytes = lumen::ComPtr<ILockBytes>::Adopt(CreateGLockBytes(storage, name, mode));
  if (!bytes) return E_OUTOFMEMORY;
  if (mode & STGM_CREATE) return StgCreateDocfileOnILockBytes(bytes.get(), mode, 0, out);
  return StgOpenStorageOnILockBytes(bytes.get(), nullptr, mode, nullptr, 0, out);
}

uint64_t GCurrentFileTime() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High 1 and
  // low 5 give 4294967301.
  return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace prism
