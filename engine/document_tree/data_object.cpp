/*
 * Binds one document source at a time and answers questions about it: the storage object, its
 * name, scheme, size and times. AttachToStorage takes an object the caller already has,
 * BindToStorage opens a path or URL for reading, and BindToStorageWrite creates a file to write
 * to. All three do their fallible work in local variables first, then call ResetStorage and fill
 * the fields, so a failed bind leaves the former source in place. The getters read those fields
 * and hand out 64-bit values as two 32-bit halves.
 */
#include "data_object.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "com/class_factory.h"
#include "oleauto/dispatch_table.h"
#include "file_stream.h"
#include "kernel/ascii_text.h"
#include "kernel/paths.h"
#include "kernel/system_time.h"
#include "kernel/unicode.h"
#include "net/urlmon.h"
#include "oleauto/bstr.h"
#include "storage/storage.h"

namespace lumen::engine {
namespace {

// The path part of a file URL: "file:///x/y" and "file://localhost/x/y" give "/x/y"; "%xx" escapes
// are decoded.
std::string PathOfFileUrl(std::string_view url) {
  std::string_view rest = url.substr(std::strlen("file://"));
  if (StartsWithAsciiNoCase(rest, "localhost/")) rest.remove_prefix(std::strlen("localhost"));
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    auto hex = [](char c) -> int {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    // An escape counts only with two hex digits after it: "%2F" gives 2 * 16 + 15 = 47, a slash. A
    // cut-off or malformed one such as "%4" or "%zz" is copied as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2])));
      i += 2;
    } else {
      out.push_back(rest[i]);
    }
  }
  // "file:///C:/dir" names a Windows path.
  if (out.size() >= 3 && out[0] == '/' && out[2] == ':') out.erase(0, 1);
  return out;
}

// Size in bytes and the three times of the bound source. All zeros mean that nothing was read for
// it, which is also the state after a reset.
struct FileTimes {
  uint64_t size = 0;
  FILETIME creation{}, access{}, write{};
};

// LONG holds 32 bits, so a caller asks twice and joins the halves. For 0x100000002 the high half
// is 1 and the low half 2. The low half keeps its bit pattern, so a size of 0xC0000000 arrives as
// a negative number and must be read back as unsigned.
LONG Half(uint64_t value, VARIANT_BOOL high) {
  return static_cast<LONG>(static_cast<uint32_t>(high != VARIANT_FALSE ? value >> 32 : value & 0xFFFFFFFFu));
}

// Joins the two halves of a FILETIME into one count of 100-nanosecond units, the form that Half
// splits again.
uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Holds a single binding. The fields from storage_ to times_ describe the same source and change
// together, which is why each bind starts from ResetStorage before setting them.
class KvDataObject final : public ComObject<DispatchImpl<KvDataObject, IKvDataObject>> {
 public:
  // The dual interface's members by their DISPIDs.
  static const DispatchTable<KvDataObject>& GetDispatchTable() {
    // Built once, on first use, and shared by all instances. The two enumeration properties and
    // BindToStorageWrite go through the int32_t wrappers below instead of the interface methods.
    static const DispatchTable<KvDataObject> table("IKvDataObject", {
        ComMethod("AttachToStorage", 1, &KvDataObject::AttachToStorage, {"Storage"}),
        ComMethod("BindToStorage", 2, &KvDataObject::BindToStorage,
                  {"DisplayName", ParamSpec("AllowTempFile").As(VT_BOOL)}),
        ComMethod("ResetStorage", 4, &KvDataObject::ResetStorage),
        ComPropGet("Storage", 10, &KvDataObject::get_Storage),
        ComPropGet("StorageName", 11, &KvDataObject::get_StorageName),
        ComPropGet("TemporaryName", 12, &KvDataObject::get_TemporaryName),
        ComPropGet("StorageType", 13, &KvDataObject::StorageTypeValue),
        ComPropGet("StorageScheme", 14, &KvDataObject::StorageSchemeValue),
        ComPropGet("FileSize", 15, &KvDataObject::get_FileSize, {ParamSpec("HighVal").As(VT_BOOL)}),
        ComPropGet("CreationTime", 16, &KvDataObject::get_CreationTime, {ParamSpec("HighVal").As(VT_BOOL)}),
        ComPropGet("LastAccessTime", 17, &KvDataObject::get_LastAccessTime, {ParamSpec("HighVal").As(VT_BOOL)}),
        ComPropGet("LastWriteTime", 18, &KvDataObject::get_LastWriteTime, {ParamSpec("HighVal").As(VT_BOOL)}),
        ComMethod("BindToStorageWrite", 3, &KvDataObject::BindToStorageWriteValue, {"DisplayName", "eStorageType"}),
    });
    return table;
  }

  HRESULT AttachToStorage(IUnknown* storage) override {
    if (!storage) return E_POINTER;
    ComPtr<IStorage> structured;
    ComPtr<IStream> stream;
    KV_STORAGE_TYPE type = KV_STORAGE_NONE;
    STATSTG stat{};
    HRESULT statResult = E_FAIL;
    // The compound-file interface is tried first, so an object that offers both is bound as
    // structured storage.
    if (SUCCEEDED(storage->QueryInterface(IStorage::kIid, structured.put_void())) && structured) {
      type = KV_STORAGE_STRUCTURED;
      statResult = structured->Stat(&stat, STATFLAG_DEFAULT);
    } else if (SUCCEEDED(storage->QueryInterface(IStream::kIid, stream.put_void())) && stream) {
      type = KV_STORAGE_STREAM;
      statResult = stream->Stat(&stat, STATFLAG_DEFAULT);
    } else {
      return E_NOINTERFACE;
    }
    // The local pointers already hold their own references here, so attaching the very object that
    // is bound now does not lose it when the reset lets go of storage_.
    ResetStorage();
    storage_ = structured ? ComPtr<IUnknown>(structured.get()) : ComPtr<IUnknown>(stream.get());
    type_ = type;
    scheme_ = KV_STORAGE_SCHEME_UNKNOWN;
    // A failing Stat does not fail the attach: the storage stays bound, with no name, an unknown
    // scheme, and zero size and times.
    if (SUCCEEDED(statResult)) {
      if (stat.pwcsName) {
        name_ = Utf16ToUtf8(std::u16string_view(stat.pwcsName, Utf16Length(stat.pwcsName)));
        // Stat without STATFLAG_NONAME allocates the name with the COM task allocator, and the
        // caller owns it, so it is freed once copied.
        CoTaskMemFree(stat.pwcsName);
        scheme_ = KV_STORAGE_SCHEME_FILE;
      }
      times_.size = stat.cbSize.QuadPart;
      times_.creation = stat.ctime;
      times_.access = stat.atime;
      times_.write = stat.mtime;
    }
    return S_OK;
  }

  HRESULT BindToStorage(BSTR displayName, VARIANT_BOOL allowTempFile) override {
    std::string name = Utf8FromBstr(displayName);
    if (name.empty()) return E_INVALIDARG;
    KV_STORAGE_SCHEME scheme = SchemeOf(name);
    std::string local;
    std::string temporary;
    // The name as given goes to name_, while local is what gets opened. For a URL, local is the
    // cached copy, so the size and times read later describe that copy and not the remote
    // resource.
    if (scheme == KV_STORAGE_SCHEME_FILE) {
      local = StartsWithAsciiNoCase(name, "file://") ? PathOfFileUrl(name) : name;
      DWORD error = 0;
      local = NativePath(local, &error);
      if (local.empty()) return STG_E_PATHNOTFOUND;
    } else {
      // Other schemes are read from a local copy in the URL cache.
      char path[4096] = {};
      HRESULT hr = URLDownloadToCacheFileA(nullptr, name.c_str(), path, sizeof path, 0, nullptr);
      if (FAILED(hr)) return hr;
      local = path;
      temporary = path;
    }
    ComPtr<IUnknown> storage;
    KV_STORAGE_TYPE type = KV_STORAGE_STREAM;
    std::u16string wide = Utf8ToUtf16(local);
    // StgIsStorageFile answers S_FALSE for an ordinary file, which is a success code, so the test
    // has to be for S_OK itself.
    if (StgIsStorageFile(wide.c_str()) == S_OK) {
      ComPtr<IStorage> structured;
      if (SUCCEEDED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                                   structured.put()))) {
        storage = ComPtr<IUnknown>(structured.get());
        type = KV_STORAGE_STRUCTURED;
      }
    }
    // Reached for ordinary files and also for a compound file that would not open; both are then
    // served as plain bytes, and type still says stream.
    if (!storage) {
      ComPtr<IStream> stream;
      if (HRESULT hr = OpenFileStream(local, false, stream.put()); FAILED(hr)) return hr;
      storage = ComPtr<IUnknown>(stream.get());
    }
    // The reset has to come before the assignments and before ReadTimes, since it would wipe the
    // names and times they set.
    ResetStorage();
    storage_ = storage;
    type_ = type;
    scheme_ = scheme;
    name_ = name;
    // A URL is always read from its local copy, whatever the caller allows; the copy is named here.
    temporary_ = temporary;
    ReadTimes(local);
    return S_OK;
  }

  // Returns the object to its unbound state and drops its reference to the storage. Callers who
  // were given the storage earlier keep their own references.
  HRESULT ResetStorage() override {
    storage_ = nullptr;
    type_ = KV_STORAGE_NONE;
    scheme_ = KV_STORAGE_SCHEME_UNKNOWN;
    name_.clear();
    temporary_.clear();
    times_ = FileTimes{};
    return S_OK;
  }

  HRESULT get_Storage(IUnknown** storage) override {
    if (!storage) return E_POINTER;
    *storage = storage_.CopyOut();
    // With nothing bound the result is a null pointer and E_FAIL, so callers can tell an empty
    // object from a bound one.
    return *storage ? S_OK : E_FAIL;
  }
  HRESULT get_StorageName(BSTR* name) override { return Text(name_, name); }
  HRESULT get_TemporaryName(BSTR* name) override { return Text(temporary_, name); }
  HRESULT get_StorageType(KV_STORAGE_TYPE* type) override {
    if (!type) return E_POINTER;
    *type = type_;
    return S_OK;
  }
  HRESULT get_StorageScheme(KV_STORAGE_SCHEME* scheme) override {
    if (!scheme) return E_POINTER;
    *scheme = scheme_;
    return S_OK;
  }
  HRESULT get_FileSize(VARIANT_BOOL high, LONG* size) override { return Value(times_.size, high, size); }
  HRESULT get_CreationTime(VARIANT_BOOL high, LONG* time) override { return Value(Ticks(times_.creation), high, time); }
  HRESULT get_LastAccessTime(VARIANT_BOOL high, LONG* time) override { return Value(Ticks(times_.access), high, time); }
  HRESULT get_LastWriteTime(VARIANT_BOOL high, LONG* time) override { return Value(Ticks(times_.write), high, time); }

  // Creates or empties the target at once, before the first write. Only names that SchemeOf sees
  // as files are accepted, and a storage type other than stream or structured is refused before
  // anything on disk is touched.
  HRESULT BindToStorageWrite(BSTR displayName, KV_STORAGE_TYPE storageType) override {
    std::string name = Utf8FromBstr(displayName);
    if (name.empty()) return E_INVALIDARG;
    if (SchemeOf(name) != KV_STORAGE_SCHEME_FILE) return E_FAIL;
    std::string local = StartsWithAsciiNoCase(name, "file://") ? PathOfFileUrl(name) : name;
    local = NativePath(local);
    if (local.empty()) return STG_E_PATHNOTFOUND;
    ComPtr<IUnknown> storage;
    if (storageType == KV_STORAGE_STREAM) {
      ComPtr<IStream> stream;
      if (HRESULT hr = OpenFileStream(local, true, stream.put()); FAILED(hr)) return hr;
      storage = ComPtr<IUnknown>(stream.get());
    } else if (storageType == KV_STORAGE_STRUCTURED) {
      ComPtr<IStorage> structured;
      std::u16string wide = Utf8ToUtf16(local);
      // STGM_CREATE replaces a file already at that path, and the exclusive share mode keeps
      // others from opening the storage while it is bound.
      if (HRESULT hr = StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                        structured.put());
          FAILED(hr))
        return hr;
      storage = ComPtr<IUnknown>(structured.get());
    } else {
      return E_INVALIDARG;
    }
    ResetStorage();
    storage_ = storage;
    type_ = storageType;
    scheme_ = KV_STORAGE_SCHEME_FILE;
    name_ = name;
    return S_OK;
  }

 private:
  // The enumerations travel as long.
  HRESULT StorageTypeValue(int32_t* type) {
    if (!type) return E_POINTER;
    *type = type_;
    return S_OK;
  }
  HRESULT StorageSchemeValue(int32_t* scheme) {
    if (!scheme) return E_POINTER;
    *scheme = scheme_;
    return S_OK;
  }
  HRESULT BindToStorageWriteValue(BSTR name, int32_t type) {
    return BindToStorageWrite(name, static_cast<KV_STORAGE_TYPE>(type));
  }

  static HRESULT Text(const std::string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = BstrFromUtf8(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT Value(uint64_t value, VARIANT_BOOL high, LONG* out) {
    if (!out) return E_POINTER;
    *out = Half(value, high);
    return S_OK;
  }
  // Needs the zeroed times_ left by ResetStorage: if stat fails, it returns silently and the zeros
  // remain, while the bind still succeeds.
  void ReadTimes(const std::string& local) {
    struct stat st {};
    if (::stat(local.c_str(), &st) != 0) return;
    times_.size = static_cast<uint64_t>(st.st_size);
    // Linux keeps no creation time in stat; the status-change time stands in for it.
    times_.creation = FileTimeOf(st.st_ctim);
    times_.access = FileTimeOf(st.st_atim);
    times_.write = FileTimeOf(st.st_mtim);
  }

  ComPtr<IUnknown> storage_;
  KV_STORAGE_TYPE type_ = KV_STORAGE_NONE;
  KV_STORAGE_SCHEME scheme_ = KV_STORAGE_SCHEME_UNKNOWN;
  std::string name_;
  std::string temporary_;
  FileTimes times_;
};

}  // namespace

KV_STORAGE_SCHEME SchemeOf(std::string_view name) {
  if (StartsWithAsciiNoCase(name, "http://") || StartsWithAsciiNoCase(name, "https://")) return KV_STORAGE_SCHEME_HTTP;
  if (StartsWithAsciiNoCase(name, "ftp://")) return KV_STORAGE_SCHEME_FTP;
  if (StartsWithAsciiNoCase(name, "gopher://")) return KV_STORAGE_SCHEME_GOPHER;
  return KV_STORAGE_SCHEME_FILE;
}

HRESULT CreateDataObject(REFIID riid, void** object) { return CreateComInstance<KvDataObject>(riid, object); }

}  // namespace lumen::engine
