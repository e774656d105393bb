// IPropertySetStorage over a storage, the list of its sets, and the stream names of format ids.
#include <new>

#include "com/snapshot_enumerator.h"
#include "storage/property_values.h"

namespace lumen::storage {

namespace {

// Tells the enumerator how to hand out its entries. STATPROPSETSTG holds no pointers or
// references, so plain assignment is a full copy and Take has nothing to do.
struct PropertySetItems : ArrayWhenCountedArguments<STG_E_INVALIDPOINTER> {
  using Item = STATPROPSETSTG;
  using Stored = STATPROPSETSTG;
  static HRESULT Hand(const Stored& stat, Item* out) {
    *out = stat;
    return S_OK;
  }
  static void Take(Item&) {}
};
using PropertySetEnumImpl = SnapshotEnumerator<IEnumSTATPROPSETSTG, PropertySetItems>;

// Forwards each call to the PropertySet functions, and keeps the storage referenced for as long as
// this object lives.
class PropertySetStorageImpl final : public ComObject<IPropertySetStorage> {
 public:
  explicit PropertySetStorageImpl(ComPtr<IStorage> storage) : storage_(std::move(storage)) {}
  HRESULT Create(REFFMTID rfmtid, const CLSID* pclsid, DWORD flags, DWORD mode, IPropertyStorage** out) override {
    return PropertySetCreate(storage_.get(), rfmtid, pclsid, flags, mode, out);
  }
  HRESULT Open(REFFMTID rfmtid, DWORD mode, IPropertyStorage** out) override {
    return PropertySetOpen(storage_.get(), rfmtid, mode, out);
  }
  HRESULT Delete(REFFMTID rfmtid) override { return PropertySetDelete(storage_.get(), rfmtid); }
  HRESULT Enum(IEnumSTATPROPSETSTG** out) override { return PropertySetEnum(storage_.get(), out); }

 private:
  ComPtr<IStorage> storage_;
};

}  // namespace

// Collects the whole list up front, so sets created or deleted later don't show in an enumerator
// already handed out. Streams whose names don't decode, and sets that can't be opened, are left
// out without an error.
HRESULT PropertySetEnum(IStorage* storage, IEnumSTATPROPSETSTG** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  ComPtr<IEnumSTATSTG> elements;
  if (HRESULT hr = storage->EnumElements(0, nullptr, 0, elements.put()); FAILED(hr)) return hr;
  PropertySetEnumImpl::List list;
  STATSTG st;
  while (elements->Next(1, &st, nullptr) == S_OK) {
    FMTID fmtid;
    // Character 5 marks the stream of a property set; testing it first spares other elements the
    // decoding.
    if (st.type == STGTY_STREAM && st.pwcsName && st.pwcsName[0] == 5 &&
        SUCCEEDED(PropStgNameToFmtId(st.pwcsName, &fmtid))) {
      ComPtr<IPropertyStorage> set;
      if (SUCCEEDED(PropertySetOpen(storage, fmtid, STGM_READ | STGM_SHARE_EXCLUSIVE, set.put()))) {
        STATPROPSETSTG stat;
        set->Stat(&stat);
        list.push_back(stat);
      }
    }
    // EnumElements hands each name over in task memory, so it is freed on every round, whether or
    // not the element was a property set.
    CoTaskMemFree(st.pwcsName);
  }
  *out = PropertySetEnumImpl::Create(std::move(list));
  return *out ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

}  // namespace lumen::storage

using namespace lumen::storage;

HRESULT StgCreatePropSetStg(IStorage* pStorage, DWORD dwReserved, IPropertySetStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!pStorage) return STG_E_INVALIDPOINTER;
  if (dwReserved) return STG_E_INVALIDPARAMETER;
  try {
    *out = new PropertySetStorageImpl(lumen::ComPtr<IStorage>(pStorage));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

namespace {
// The 32 characters of the base-32 names of property-set streams.
constexpr char16_t kNameAlphabet[] = u"abcdefghijklmnopqrstuvwxyz012345";
}  // namespace

// The caller's buffer must hold 28 characters: the leading character 5, up to 26 more, and the
// terminator.
HRESULT FmtIdToPropStgName(const FMTID* pfmtid, LPOLESTR oszName) {
  if (!pfmtid || !oszName) return E_INVALIDARG;
  std::u16string name;
  if (*pfmtid == FMTID_SummaryInformation) {
    name = u"\x05SummaryInformation";
  } else if (*pfmtid == FMTID_DocSummaryInformation || *pfmtid == FMTID_UserDefinedProperties) {
    // Both identifiers share one stream, so the way back is not unique: PropStgNameToFmtId answers
    // this name with the DocSummaryInformation identifier.
    name = u"\x05" u"DocumentSummaryInformation";
  } else {
    // The 128 bits of the identifier as stored, five at a time from the lowest bit of the first byte.
    uint8_t bytes[16];
    lumen::cfb::PutGuid(bytes, *pfmtid);
    name = u"\x05";
    // 26 characters of 5 bits cover 130 bits, so the last one carries just the top 3 bits of byte
    // 15. A group may straddle two bytes: with first bytes E0 85, the first character is E0 & 31 =
    // 0, 'a', and the second joins 7 from E0 with the low bits of 85 to give 15, 'p'.
    for (int i = 0; i < 26; ++i) {
      int bit = i * 5;
      uint32_t v = bytes[bit / 8] >> (bit % 8);
      if (bit / 8 + 1 < 16) v |= static_cast<uint32_t>(bytes[bit / 8 + 1]) << (8 - bit % 8);
      name.push_back(kNameAlphabet[v & 31]);
    }
  }
  std::copy(name.begin(), name.end(), oszName);
  oszName[name.size()] = 0;
  return S_OK;
}

HRESULT PropStgNameToFmtId(const LPOLESTR oszName, FMTID* pfmtid) {
  if (!oszName || !pfmtid) return E_INVALIDARG;
  std::u16string name(oszName, WideLength(oszName));
  if (name == u"\x05SummaryInformation") {
    *pfmtid = FMTID_SummaryInformation;
    return S_OK;
  }
  // This must be tested before the general decoding: the name also has 27 characters, all letters
  // after the first, and would otherwise decode to an unrelated identifier.
  if (name == u"\x05" u"DocumentSummaryInformation") {
    *pfmtid = FMTID_DocSummaryInformation;
    return S_OK;
  }
  if (name.size() != 27 || name[0] != 5) return STG_E_INVALIDNAME;
  uint8_t bytes[16] = {};
  for (int i = 0; i < 26; ++i) {
    char16_t c = name[i + 1];
    // Capitals are accepted as their small letters, though the two fixed names above must match
    // exactly.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    const char16_t* at = std::char_traits<char16_t>::find(kNameAlphabet, 32, c);
    if (!at) return STG_E_INVALIDNAME;
    uint32_t v = static_cast<uint32_t>(at - kNameAlphabet);
    int bit = i * 5;
    // Reverses the packing: the low bits go into the current byte and the rest into the next. The
    // second character, value 15 at bit 5, puts E0 into byte 0 and 1 into byte 1. The bound below
    // keeps the last character from writing past byte 15.
    bytes[bit / 8] |= static_cast<uint8_t>(v << (bit % 8));
    if (bit / 8 + 1 < 16) bytes[bit / 8 + 1] |= static_cast<uint8_t>(v >> (8 - bit % 8));
  }
  *pfmtid = lumen::cfb::GetGuid(bytes);
  return S_OK;
}
