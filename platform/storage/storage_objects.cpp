// The storage and stream objects of an open compound file, and their element enumerator.
#include <algorithm>
#include <cstring>
#include <new>

#include "com/snapshot_enumerator.h"
#include "com/task_memory.h"
#include "kernel/unicode.h"
#include "storage/storage_impl.h"

namespace lumen::storage {

using cfb::CfbDirEntry;

namespace {

// The library's handle mode for an element opened with these flags.
int32_t CoreMode(DWORD mode) { return CanWrite(mode) ? CFB_MODE_READWRITE : CFB_MODE_READ; }

FILETIME ToFileTime(uint64_t v) {
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}
uint64_t FromFileTime(const FILETIME& t) {
  return static_cast<uint64_t>(t.dwLowDateTime) | (static_cast<uint64_t>(t.dwHighDateTime) << 32);
}

}  // namespace

// ---- Element enumerator ----------------------------------------------------------------------------

namespace {

struct ListedElement {
  STATSTG stat;  // name left null
  std::u16string name;
};

struct ElementItems : ArrayWhenCountedArguments<STG_E_INVALIDPOINTER> {
  using Item = STATSTG;
  using Stored = ListedElement;
  static HRESULT Hand(const Stored& e, Item* out) {
    *out = e.stat;
    out->pwcsName = TaskMemCopy(e.name);
    return out->pwcsName ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }
  static void Take(Item& item) {
    CoTaskMemFree(item.pwcsName);
    item.pwcsName = nullptr;
  }
};
using ElementEnum = SnapshotEnumerator<IEnumSTATSTG, ElementItems>;

STATSTG StatOfEntry(const CfbFile* file, const CfbDirEntry& e, DWORD mode) {
  STATSTG st{};
  st.type = e.type == cfb::kTypeRoot ? STGTY_STORAGE : e.type;
  st.cbSize.QuadPart = e.type == cfb::kTypeStream ? (e.share ? e.share->size : e.size) : 0;
  st.mtime = ToFileTime(e.modification_time);
  st.ctime = ToFileTime(e.creation_time);
  st.grfMode = mode;
  st.clsid = e.clsid;
  st.grfStateBits = e.state_bits;
  (void)file;
  return st;
}

// ---- Stream object ---------------------------------------------------------------------------------

class StreamImpl final : public ComObject<IStream> {
 public:
  StreamImpl(std::shared_ptr<Docfile> doc, CfbStream* handle, ComPtr<IStorage> parent, DWORD mode)
      : doc_(std::move(doc)), parent_(std::move(parent)), handle_(handle), mode_(mode), generation_(doc_->generation) {}

  ~StreamImpl() override {
    std::lock_guard lock(doc_->mutex);
    if (Valid()) cfb::CloseStreamHandle(handle_);
  }

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    if (!CanRead(mode_)) return STG_E_ACCESSDENIED;
    return HresultOf(MoveAtPosition(pcbRead, [&](uint32_t* done) {
      return cfb::ReadShare(doc_->file, handle_->share, handle_->position, pv, cb, done);
    }));
  }

  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    return WriteHresultOf(MoveAtPosition(pcbWritten, [&](uint32_t* done) {
      return cfb::WriteShare(doc_->file, handle_->share, handle_->position, pv, cb, done);
    }));
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override {
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    return SeekStream(move, origin, newpos, &handle_->position,
                      [&] { return static_cast<int64_t>(handle_->share->size); });
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    try {
      return WriteHresultOf(cfb::SetShareSize(doc_->file, handle_->share, size.QuadPart));
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
  }

  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
    return CopyStreamRange(this, pstm, cb, pcbRead, pcbWritten);
  }

  HRESULT Commit(DWORD) override {
    std::lock_guard lock(doc_->mutex);
    return Valid() ? S_OK : STG_E_REVERTED;
  }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* st, DWORD flag) override {
    if (!st) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    const CfbDirEntry& e = doc_->file->entries[handle_->entry];
    *st = StatOfEntry(doc_->file, e, mode_);
    if (!(flag & STATFLAG_NONAME)) {
      st->pwcsName = TaskMemCopy(e.name);
      if (!st->pwcsName) return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    CfbStream* h = nullptr;
    try {
      if (int32_t rc = cfb::OpenStreamHandle(handle_->parent, handle_->entry, handle_->mode, false, &h); rc != CFB_OK)
        return HresultOf(rc);
      auto* clone = new StreamImpl(doc_, h, parent_, mode_);
      h->position = handle_->position;
      *out = clone;
    } catch (const std::bad_alloc&) {
      if (h) cfb::CloseStreamHandle(h);
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

 private:
  bool Valid() const { return doc_->file && generation_ == doc_->generation; }
  // Reads or writes at the stream's position through `move`, which reports what it moved; a failed
  // allocation is the file's out-of-memory code. The position and the caller's count step over what moved.
  template <typename Move>
  int32_t MoveAtPosition(ULONG* moved, Move move) {
    uint32_t done = 0;
    int32_t rc;
    try {
      rc = move(&done);
    } catch (const std::bad_alloc&) {
      rc = CFB_ERR_MEMORY;
    }
    handle_->position += done;
    if (moved) *moved = done;
    return rc;
  }

  std::shared_ptr<Docfile> doc_;
  ComPtr<IStorage> parent_;  // kept so that the storage's handle outlives this one
  CfbStream* handle_;
  DWORD mode_;
  uint32_t generation_;
};

// ---- Storage object --------------------------------------------------------------------------------

class StorageImpl final : public ComObject<IStorage, IPropertySetStorage> {
 public:
  StorageImpl(std::shared_ptr<Docfile> doc, CfbStorage* handle, ComPtr<IStorage> parent, DWORD mode)
      : doc_(std::move(doc)),
        parent_(std::move(parent)),
        handle_(handle),
        mode_(mode),
        generation_(doc_->generation),
        is_root_(!parent_) {}

  ~StorageImpl() override {
    std::lock_guard lock(doc_->mutex);
    if (!is_root_ && Valid()) cfb::CloseStorageHandle(handle_);
  }

  HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!name) return STG_E_INVALIDNAME;
    if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
    if (!ValidMode(mode) || (mode & STGM_CONVERT)) return STG_E_INVALIDFLAG;
    std::lock_guard lock(doc_->mutex);
    if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
    if (CanWrite(mode) && !CanWrite(mode_)) return STG_E_ACCESSDENIED;
    std::u16string n;
    if (!ValidElementName(name, &n)) return STG_E_INVALIDNAME;
    int32_t entry;
    if (HRESULT hr = MakeEntry(n, cfb::kTypeStream, mode, &entry); FAILED(hr)) return hr;
    return WrapStream(entry, mode, out);
  }

  HRESULT OpenStream(const OLECHAR* name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!name) return STG_E_INVALIDNAME;
    if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
    if (!ValidMode(mode) || (mode & (STGM_CREATE | STGM_CONVERT))) return STG_E_INVALIDFLAG;
    std::lock_guard lock(doc_->mutex);
    int32_t entry;
    if (HRESULT hr = ChildToOpen(name, mode, cfb::kTypeStream, &entry); FAILED(hr)) return hr;
    return WrapStream(entry, mode, out);
  }

  HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2, IStorage** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!name) return STG_E_INVALIDNAME;
    if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
    if (!ValidMode(mode) || (mode & STGM_CONVERT)) return STG_E_INVALIDFLAG;
    std::lock_guard lock(doc_->mutex);
    if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
    std::u16string n;
    if (!ValidElementName(name, &n)) return STG_E_INVALIDNAME;
    int32_t entry;
    if (HRESULT hr = MakeEntry(n, cfb::kTypeStorage, mode, &entry); FAILED(hr)) return hr;
    uint64_t now = cfb::CurrentFileTime();
    doc_->file->entries[entry].creation_time = doc_->file->entries[entry].modification_time = now;
    return WrapStorage(entry, mode, out);
  }

  HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB, DWORD reserved,
                      IStorage** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!name) return STG_E_INVALIDNAME;
    if (priority || reserved) return STG_E_INVALIDPARAMETER;
    if (!ValidMode(mode) || (mode & (STGM_CREATE | STGM_CONVERT))) return STG_E_INVALIDFLAG;
    std::lock_guard lock(doc_->mutex);
    int32_t entry;
    if (HRESULT hr = ChildToOpen(name, mode, cfb::kTypeStorage, &entry); FAILED(hr)) return hr;
    return WrapStorage(entry, mode, out);
  }

  HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* dest) override {
    if (!dest) return STG_E_INVALIDPOINTER;
    if (ciidExclude && !rgiidExclude) return STG_E_INVALIDPOINTER;
    bool skip_storages = false, skip_streams = false;
    for (DWORD i = 0; i < ciidExclude; ++i) {
      if (rgiidExclude[i] == IID_IStorage) skip_storages = true;
      if (rgiidExclude[i] == IID_IStream) skip_streams = true;
    }
    std::vector<std::pair<std::u16string, uint8_t>> children;
    CLSID clsid;
    DWORD bits;
    {
      std::lock_guard lock(doc_->mutex);
      if (!Valid()) return STG_E_REVERTED;
      if (!CanRead(mode_)) return STG_E_ACCESSDENIED;
      if (IsSelfOrDescendant(dest)) return STG_E_ACCESSDENIED;
      for (int32_t c : cfb::ChildrenInOrder(doc_->file, handle_->entry))
        children.emplace_back(doc_->file->entries[c].name, doc_->file->entries[c].type);
      clsid = doc_->file->entries[handle_->entry].clsid;
      bits = doc_->file->entries[handle_->entry].state_bits;
    }
    for (const auto& [name, type] : children) {
      if (Excluded(snbExclude, name)) continue;
      if (type == cfb::kTypeStream && !skip_streams) {
        if (HRESULT hr = CopyStreamTo(name.c_str(), dest, name.c_str()); FAILED(hr)) return hr;
      } else if (type == cfb::kTypeStorage && !skip_storages) {
        if (HRESULT hr = CopyStorageTo(name.c_str(), dest, name.c_str(), true); FAILED(hr)) return hr;
      }
    }
    dest->SetClass(clsid);
    dest->SetStateBits(bits, 0xFFFFFFFF);
    return S_OK;
  }

  HRESULT MoveElementTo(const OLECHAR* name, IStorage* dest, const OLECHAR* new_name, DWORD flags) override {
    if (!name || !new_name) return STG_E_INVALIDNAME;
    if (!dest) return STG_E_INVALIDPOINTER;
    if (flags != STGMOVE_MOVE && flags != STGMOVE_COPY) return STG_E_INVALIDFLAG;
    uint8_t type;
    {
      std::lock_guard lock(doc_->mutex);
      if (!Valid()) return STG_E_REVERTED;
      if (flags == STGMOVE_MOVE && !CanWrite(mode_)) return STG_E_ACCESSDENIED;
      int32_t entry = Find(name);
      if (entry < 0) return STG_E_FILENOTFOUND;
      type = doc_->file->entries[entry].type;
      if (type == cfb::kTypeStorage && IsSelfOrDescendant(dest)) return STG_E_ACCESSDENIED;
    }
    HRESULT hr = type == cfb::kTypeStream ? CopyStreamTo(name, dest, new_name) : CopyStorageTo(name, dest, new_name, false);
    if (FAILED(hr)) return hr;
    return flags == STGMOVE_MOVE ? DestroyElement(name) : S_OK;
  }

  HRESULT Commit(DWORD) override {
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    return is_root_ ? doc_->Commit() : S_OK;
  }

  HRESULT Revert() override {
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    if (!is_root_) return S_OK;
    HRESULT hr = doc_->Revert();
    if (SUCCEEDED(hr)) {
      handle_ = doc_->file->root;
      generation_ = doc_->generation;
    }
    return hr;
  }

  HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (reserved1 || reserved2 || reserved3) return STG_E_INVALIDPARAMETER;
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    if (!CanRead(mode_)) return STG_E_ACCESSDENIED;
    try {
      ElementEnum::List listing;
      for (int32_t c : cfb::ChildrenInOrder(doc_->file, handle_->entry)) {
        const CfbDirEntry& e = doc_->file->entries[c];
        listing.push_back(ListedElement{StatOfEntry(doc_->file, e, 0), e.name});
      }
      *out = ElementEnum::Create(std::move(listing));
    } catch (const std::bad_alloc&) {
      *out = nullptr;
    }
    return *out ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }

  HRESULT DestroyElement(const OLECHAR* name) override {
    if (!name) return STG_E_INVALIDNAME;
    std::lock_guard lock(doc_->mutex);
    if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
    int32_t entry = Find(name);
    if (entry < 0) return STG_E_FILENOTFOUND;
    try {
      int32_t rc = cfb::DestroyEntry(doc_->file, handle_->entry, entry);
      return rc == CFB_ERR_ARGUMENT ? STG_E_ACCESSDENIED : WriteHresultOf(rc);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
  }

  HRESULT RenameElement(const OLECHAR* old_name, const OLECHAR* new_name) override {
    if (!old_name || !new_name) return STG_E_INVALIDNAME;
    std::lock_guard lock(doc_->mutex);
    if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
    int32_t entry = Find(old_name);
    if (entry < 0) return STG_E_FILENOTFOUND;
    std::u16string n;
    if (!ValidElementName(new_name, &n)) return STG_E_INVALIDNAME;
    int32_t other = cfb::FindChild(doc_->file, handle_->entry, n);
    if (other >= 0 && other != entry) return STG_E_FILEALREADYEXISTS;
    const CfbDirEntry& e = doc_->file->entries[entry];
    if (e.open_handles > 0 || e.share) return STG_E_ACCESSDENIED;
    try {
      return HresultOf(cfb::RenameEntry(doc_->file, handle_->entry, entry, n));
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
  }

  HRESULT SetElementTimes(const OLECHAR* name, const FILETIME* ctime, const FILETIME* atime,
                          const FILETIME* mtime) override {
    std::lock_guard lock(doc_->mutex);
    if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
    int32_t entry = name ? Find(name) : handle_->entry;
    if (entry < 0) return STG_E_FILENOTFOUND;
    (void)atime;  // the format keeps no access time
    cfb::BeginChange(doc_->file);
    CfbDirEntry& e = doc_->file->entries[entry];
    if (ctime) e.creation_time = FromFileTime(*ctime);
    if (mtime) e.modification_time = FromFileTime(*mtime);
    return S_OK;
  }

  HRESULT SetClass(REFCLSID clsid) override {
    std::lock_guard lock(doc_->mutex);
    if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
    cfb::BeginChange(doc_->file);
    doc_->file->entries[handle_->entry].clsid = clsid;
    return S_OK;
  }

  HRESULT SetStateBits(DWORD bits, DWORD mask) override {
    std::lock_guard lock(doc_->mutex);
    if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
    cfb::BeginChange(doc_->file);
    CfbDirEntry& e = doc_->file->entries[handle_->entry];
    e.state_bits = (e.state_bits & ~mask) | (bits & mask);
    return S_OK;
  }

  HRESULT Stat(STATSTG* st, DWORD flag) override {
    if (!st) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(doc_->mutex);
    if (!Valid()) return STG_E_REVERTED;
    const CfbDirEntry& e = doc_->file->entries[handle_->entry];
    *st = StatOfEntry(doc_->file, e, mode_);
    if (!(flag & STATFLAG_NONAME)) {
      // The root of a file is named by the file's full path, an element by its own name.
      std::u16string name = is_root_ ? (doc_->target.path.empty() ? std::u16string() : Utf8ToUtf16(doc_->target.path))
                                     : e.name;
      if (!is_root_ || !doc_->target.path.empty()) {
        st->pwcsName = TaskMemCopy(name);
        if (!st->pwcsName) return STG_E_INSUFFICIENTMEMORY;
      }
    }
    return S_OK;
  }

  // IPropertySetStorage: the sets are streams of this storage.
  HRESULT Create(REFFMTID rfmtid, const CLSID* pclsid, DWORD flags, DWORD mode, IPropertyStorage** out) override {
    return PropertySetCreate(this, rfmtid, pclsid, flags, mode, out);
  }
  HRESULT Open(REFFMTID rfmtid, DWORD mode, IPropertyStorage** out) override {
    return PropertySetOpen(this, rfmtid, mode, out);
  }
  HRESULT Delete(REFFMTID rfmtid) override { return PropertySetDelete(this, rfmtid); }
  HRESULT Enum(IEnumSTATPROPSETSTG** out) override { return PropertySetEnum(this, out); }

  const std::shared_ptr<Docfile>& doc() const { return doc_; }
  CfbStorage* handle() const { return handle_; }

 private:
  bool Valid() const { return doc_->file && generation_ == doc_->generation; }

  HRESULT CheckWritable() const {
    if (!Valid()) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    return S_OK;
  }

  int32_t Find(const OLECHAR* name) const { return cfb::FindChild(doc_->file, handle_->entry, ElementName(name)); }

  // Under the lock: the child `name` of `type`, to be opened with `mode`.
  HRESULT ChildToOpen(const OLECHAR* name, DWORD mode, uint8_t type, int32_t* entry) const {
    if (!Valid()) return STG_E_REVERTED;
    if (CanWrite(mode) && !CanWrite(mode_)) return STG_E_ACCESSDENIED;
    *entry = Find(name);
    if (*entry < 0 || doc_->file->entries[*entry].type != type) return STG_E_FILENOTFOUND;
    return S_OK;
  }

  static bool Excluded(SNB snb, const std::u16string& name) {
    if (!snb) return false;
    for (OLECHAR** p = snb; *p; ++p)
      if (cfb::NamesEqual(ElementName(*p), name)) return true;
    return false;
  }

  // Whether dest is this storage or one under it, where a copy would never end.
  bool IsSelfOrDescendant(IStorage* dest) const {
    auto* other = dynamic_cast<StorageImpl*>(dest);
    if (!other || other->doc_ != doc_ || !other->Valid()) return false;
    for (const CfbStorage* h = other->handle_; h; h = h->parent)
      if (h->entry == handle_->entry) return true;
    return false;
  }

  HRESULT MakeEntry(const std::u16string& name, uint8_t type, DWORD mode, int32_t* entry) {
    CfbFile* file = doc_->file;
    try {
      int32_t existing = cfb::FindChild(file, handle_->entry, name);
      if (existing >= 0) {
        if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        int32_t rc = cfb::DestroyEntry(file, handle_->entry, existing);
        if (rc != CFB_OK) return rc == CFB_ERR_ARGUMENT ? STG_E_ACCESSDENIED : WriteHresultOf(rc);
      }
      cfb::BeginChange(file);
      return WriteHresultOf(cfb::CreateEntry(file, handle_->entry, name, type, entry));
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
  }

  HRESULT WrapStream(int32_t entry, DWORD mode, IStream** out) {
    CfbStream* h = nullptr;
    try {
      if (int32_t rc = cfb::OpenStreamHandle(handle_, entry, CoreMode(mode), false, &h); rc != CFB_OK)
        return HresultOf(rc);
      *out = new StreamImpl(doc_, h, ComPtr<IStorage>(this), mode);
    } catch (const std::bad_alloc&) {
      if (h) cfb::CloseStreamHandle(h);
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  HRESULT WrapStorage(int32_t entry, DWORD mode, IStorage** out) {
    CfbStorage* h = nullptr;
    try {
      if (int32_t rc = cfb::OpenStorageHandle(handle_, entry, CoreMode(mode), &h); rc != CFB_OK)
        return HresultOf(rc);
      *out = static_cast<IStorage*>(new StorageImpl(doc_, h, ComPtr<IStorage>(this), mode));
    } catch (const std::bad_alloc&) {
      if (h) cfb::CloseStorageHandle(h);
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  HRESULT CopyStreamTo(const OLECHAR* name, IStorage* dest, const OLECHAR* new_name) {
    ComPtr<IStream> from, to;
    if (HRESULT hr = OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, from.put()); FAILED(hr)) return hr;
    if (HRESULT hr = dest->CreateStream(new_name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, to.put());
        FAILED(hr))
      return hr;
    ULARGE_INTEGER all;
    all.QuadPart = ~0ull;
    return from->CopyTo(to.get(), all, nullptr, nullptr);
  }

  HRESULT CopyStorageTo(const OLECHAR* name, IStorage* dest, const OLECHAR* new_name, bool merge) {
    ComPtr<IStorage> from, to;
    if (HRESULT hr = OpenStorage(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, from.put()); FAILED(hr))
      return hr;
    HRESULT hr = merge ? dest->OpenStorage(new_name, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, to.put())
                       : STG_E_FILENOTFOUND;
    if (FAILED(hr)) {
      hr = dest->CreateStorage(new_name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, to.put());
      if (FAILED(hr)) return hr;
    }
    return from->CopyTo(0, nullptr, nullptr, to.get());
  }

  std::shared_ptr<Docfile> doc_;
  ComPtr<IStorage> parent_;  // kept so that the parent's handle outlives this one
  CfbStorage* handle_;
  DWORD mode_;
  uint32_t generation_;
  bool is_root_;
};

}  // namespace

HRESULT MakeRootStorage(const std::shared_ptr<Docfile>& docfile, IStorage** out) {
  try {
    *out = static_cast<IStorage*>(new StorageImpl(docfile, docfile->file->root, nullptr, docfile->mode));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

}  // namespace lumen::storage
