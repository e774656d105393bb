// Property sets: the bytes become the summary-information stream of a compound file in memory, and
// every set the storage lists is opened, enumerated and read property by property, names included.
#include <cstdint>
#include <cstring>
#include <vector>

#include "com/task_memory.h"
#include "storage/property_storage.h"
#include "storage/storage.h"

using lumen::ComPtr;

namespace {

void ReadSet(IPropertySetStorage* sets, const FMTID& fmtid) {
  ComPtr<IPropertyStorage> properties;
  if (FAILED(sets->Open(fmtid, STGM_READ | STGM_SHARE_EXCLUSIVE, properties.put()))) return;
  STATPROPSETSTG set{};
  properties->Stat(&set);
  ComPtr<IEnumSTATPROPSTG> list;
  if (FAILED(properties->Enum(list.put()))) return;
  STATPROPSTG stat{};
  ULONG fetched = 0;
  for (int guard = 0; guard < 100000 && list->Next(1, &stat, &fetched) == S_OK && fetched == 1; ++guard) {
    PROPSPEC spec{};
    spec.ulKind = PRSPEC_PROPID;
    spec.propid = stat.propid;
    PROPVARIANT value{};
    if (SUCCEEDED(properties->ReadMultiple(1, &spec, &value))) PropVariantClear(&value);
    LPOLESTR name = nullptr;
    if (properties->ReadPropertyNames(1, &stat.propid, &name) == S_OK) CoTaskMemFree(name);
    CoTaskMemFree(stat.lpwstrName);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<ILockBytes> bytes;
  if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()))) return 0;
  ComPtr<IStorage> root;
  if (FAILED(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                          root.put())))
    return 0;
  {
    ComPtr<IStream> stream;
    if (FAILED(root->CreateStream(u"\005SummaryInformation", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                  0, 0, stream.put())))
      return 0;
    ULONG written = 0;
    stream->Write(data, static_cast<ULONG>(size), &written);
  }
  ComPtr<IPropertySetStorage> sets;
  if (FAILED(StgCreatePropSetStg(root.get(), 0, sets.put()))) return 0;
  ReadSet(sets.get(), FMTID_SummaryInformation);
  ComPtr<IEnumSTATPROPSETSTG> list;
  if (SUCCEEDED(sets->Enum(list.put()))) {
    STATPROPSETSTG set{};
    ULONG fetched = 0;
    while (list->Next(1, &set, &fetched) == S_OK && fetched == 1) ReadSet(sets.get(), set.fmtid);
  }
  return 0;
}
