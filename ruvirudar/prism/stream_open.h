// Streams and storages of a compound-file storage, opened exclusively (read-write when created), and a
// whole compound file kept inside one stream of another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/storage.h"

namespace prism {

// OpenStream (or OpenStorage); when `create` is set and that fails, CreateStream (CreateStorage)
// with the same mode. Null for a null storage or when neither answers.
IStream* GOpenStream(IStorage* storage, const OLECHAR* name, bool create);
IStorage* GOpenStorage(IStorage* storage, const OLECHAR* name, bool create);
// 1 when the stream opens, else 0.
int GStreamExists(IStorage* storage, const OLECHAR* name);
// The elements of a storage as its enumeration gives them: name and type (STGTY_*). None for a null
// storage or one that cannot be enumerated.
struct StorageElement {
  std::u16string name;
  DWORD type = 0;
};
std::vector<StorageElement> GStorageElements(IStorage* storage);
// DestroyElement; a null storage or name answers 0 without a call.
HRESULT GDestroyElement(IStorage* storage, const OLECHAR* name);
HRESULT GDestroyElement(IStorage* storage, const char* name);
// The compound file in the stream `name` through a GLockBytes: created when `mode` holds STGM_CREATE,
// else opened. The result is that of the compound-file call.
HRESULT GOpenNestedStorage(IStorage* storage, const OLECHAR* name, DWORD mode, IStorage** out);
// The current UTC time as a FILETIME value.
uint64_t GCurrentFileTime();

}  // namespace prism
