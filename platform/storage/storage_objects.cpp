// The storage and stream objects of compound files, their element enumerator, and the functions that
// open and create compound files on paths and byte arrays.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <tuple>

#include "com/snapshot_enumerator.h"
#include "kernel/unicode.h"
#include "storage/storage_impl.h"

namespace lumen::storage {

using cfb::CfbDirEntry;

HRESULT HresultOf(int32_t code) {
  switch (code) {
    case CFB_OK:
      return S_OK;
    case CFB_ERR_OPEN:
    case CFB_ERR_NOT_STORAGE:
    case CFB_ERR_NOT_STREAM:
    case CFB_ERR_NOT_FOUND:
      return STG_E_FILENOTFOUND;
    case CFB_ERR_MODE:
      return STG_E_MEDIUMFULL;
    case CFB_ERR_NOT_COMPOUND:
      return STG_E_FILEALREADYEXISTS;
    case CFB_ERR_IO:
    case CFB_ERR_END_OF_STREAM:
      return STG_E_READFAULT;
    case CFB_ERR_MEMORY:
      return STG_E_INSUFFICIENTMEMORY;
    case CFB_ERR_DAMAGED:
      return STG_E_DOCFILECORRUPT;
    default:
      return STG_E_INVALIDPARAMETER;
  }
}

HRESULT OpenErrorOf(cfb::IoOpenError e) {
  switch (e) {
    case cfb::IoOpenError::kNotFound:
      return STG_E_FILENOTFOUND;
    case cfb::IoOpenError::kPathNotFound:
      return STG_E_PATHNOTFOUND;
    case cfb::IoOpenError::kAccessDenied:
      return STG_E_ACCESSDENIED;
    case cfb::IoOpenError::kExists:
      return STG_E_FILEALREADYEXISTS;
    case cfb::IoOpenError::kTooManyFiles:
      return STG_E_TOOMANYOPENFILES;
    default:
      return STG_E_FILENOTFOUND;
  }
}

namespace {

HRESULT WriteHresultOf(int32_t code) { return code == CFB_ERR_IO ? STG_E_WRITEFAULT : HresultOf(code); }

bool ValidMode(DWORD mode) {
  if ((mode & 3) == 3) return false;
  if ((mode & 0x70) > STGM_SHARE_DENY_NONE) return false;
  if ((mode & STGM_CREATE) && (mode & STGM_CONVERT)) return false;
  return true;
}
bool CanRead(DWORD mode) { return (mode & 3) != STGM_WRITE; }
bool CanWrite(DWORD mode) { return (mode & 3) != STGM_READ; }
// The library's handle mode for an element opened with these flags.
int32_t CoreMode(DWORD mode) { return CanWrite(mode) ? CFB_MODE_READWRITE : CFB_MODE_READ; }

FILETIME ToFileTime(uint64_t v) {
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}
uint64_t FromFileTime(const FILETIME& t) {
  return static_cast<uint64_t>(t.dwLowDateTime) | (static_cast<uint64_t>(t.dwHighDateTime) << 32);
}

LPOLESTR CopyName(const std::u16string& name) {
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
  if (!out) return nullptr;
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
  return out;
}

std::u16string NameOf(const OLECHAR* name) {
  size_t n = 0;
  while (name[n] && n <= cfb::kMaxNameUnits) ++n;
  return std::u16string(name, n);
}

// Which files are open in this process, and how, so that opens that Windows would refuse for their
// sharing are refused here too.
struct ShareUse {
  DWORD access;
  DWORD share;
};
std::mutex g_share_mutex;
std::map<std::pair<uint64_t, uint64_t>, std::vector<ShareUse>> g_shares;

bool Denies(DWORD share, bool read, bool write) {
  switch (share & 0x70) {
    case STGM_SHARE_EXCLUSIVE:
      return read || write;
    case STGM_SHARE_DENY_WRITE:
      return write;
    case STGM_SHARE_DENY_READ:
      return read;
    default:
      return false;
  }
}

HRESULT RegisterShare(Docfile* doc, const std::string& path) {
  uint64_t dev, ino;
  if (!cfb::FileIdentity(path, &dev, &ino)) return S_OK;
  DWORD access = doc->mode & 3;
  DWORD share = doc->mode & 0x70;
  bool read = CanRead(access), write = CanWrite(access);
  std::lock_guard lock(g_share_mutex);
  auto& uses = g_shares[{dev, ino}];
  for (const ShareUse& u : uses) {
    if (Denies(u.share, read, write) || Denies(share, CanRead(u.access), CanWrite(u.access)))
      return STG_E_SHAREVIOLATION;
  }
  uses.push_back({access, share});
  doc->share_registered = true;
  doc->share_key_device = dev;
  doc->share_key_inode = ino;
  doc->share_access = access;
  doc->share_mode = share;
  return S_OK;
}

void UnregisterShare(Docfile* doc) {
  if (!doc->share_registered) return;
  std::lock_guard lock(g_share_mutex);
  auto it = g_shares.find({doc->share_key_device, doc->share_key_inode});
  if (it == g_shares.end()) return;
  auto& uses = it->second;
  for (size_t i = 0; i < uses.size(); ++i) {
    if (uses[i].access == doc->share_access && uses[i].share == doc->share_mode) {
      uses.erase(uses.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (uses.empty()) g_shares.erase(it);
  doc->share_registered = false;
}


// The bytes of a target, for a transacted copy. Bounded by what the target holds.
HRESULT LoadTarget(const Target& target, std::vector<uint8_t>* out) {
  std::unique_ptr<cfb::CfbIo> io;
  if (target.bytes) {
    io = cfb::LockBytesIo(target.bytes.get());
  } else {
    cfb::IoOpenError error;
    io = cfb::OpenFileIo(target.path, cfb::FileOpenMode::kRead, &error);
    if (!io) return OpenErrorOf(error);
  }
  int64_t size = io->Size();
  if (size < 0) return STG_E_READFAULT;
  try {
    out->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  if (size > 0 && io->ReadAt(0, out->data(), out->size()) != size) return STG_E_READFAULT;
  return S_OK;
}

HRESULT StoreTarget(const Target& target, const std::vector<uint8_t>& bytes) {
  if (target.bytes) {
    auto io = cfb::LockBytesIo(target.bytes.get());
    if (!io->WriteAt(0, bytes.data(), bytes.size()) || !io->SetSize(bytes.size()) || !io->Flush())
      return STG_E_WRITEFAULT;
    return S_OK;
  }
  // A new file beside the old one, then one rename: a failure leaves the old file whole.
  std::string temp;
  auto io = cfb::CreateTempFileIo(target.path, &temp);
  if (!io) return STG_E_ACCESSDENIED;
  bool ok = io->WriteAt(0, bytes.data(), bytes.size()) && io->Flush();
  io.reset();
  if (!ok || !cfb::ReplaceFile(temp, target.path)) {
    cfb::RemoveFile(temp);
    return STG_E_WRITEFAULT;
  }
  return S_OK;
}

}  // namespace

bool ValidElementName(const OLECHAR* name, std::u16string* out) {
  if (!name) return false;
  std::u16string n = NameOf(name);
  if (n.empty() || n.size() > cfb::kMaxNameUnits) return false;
  for (char16_t c : n)
    if (c == u'\\' || c == u'/' || c == u':' || c == u'!') return false;
  *out = std::move(n);
  return true;
}

// ---- Docfile ---------------------------------------------------------------------------------------

Docfile::~Docfile() {
  std::lock_guard lock(mutex);
  // Direct files write back here; a transacted copy that was never committed is dropped.
  if (file) cfb::CloseFile(file);
  file = nullptr;
  if (delete_on_release && !target.path.empty()) cfb::RemoveFile(target.path);
  UnregisterShare(this);
}

HRESULT Docfile::Commit() {
  std::lock_guard lock(mutex);
  if (!file) return STG_E_REVERTED;
  if (!CanWrite(mode)) return S_OK;
  if (int32_t rc = cfb::FlushFile(file); rc != CFB_OK) return WriteHresultOf(rc);
  if (transacted) {
    std::vector<uint8_t> copy;
    {
      std::lock_guard bytes_lock(working->mutex);
      copy = working->data;
    }
    return StoreTarget(target, copy);
  }
  return file->io->Flush() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT Docfile::Revert() {
  std::lock_guard lock(mutex);
  if (!transacted) return S_OK;
  auto bytes = std::make_shared<MemoryBytes>();
  if (HRESULT hr = LoadTarget(target, &bytes->data); FAILED(hr)) return hr;
  CfbFile* reopened = nullptr;
  if (int32_t rc = cfb::OpenOnIo(MemoryIoOn(bytes), CFB_MODE_READWRITE, &reopened); rc != CFB_OK)
    return HresultOf(rc);
  reopened->stamp_stream_times = false;
  if (file) cfb::CloseFile(file);
  file = reopened;
  working = bytes;
  ++generation;
  return S_OK;
}

// A new empty compound file on the target. Over an existing file it is written beside it, and takes
// its place at the first commit or at the close, so that the old file stays whole until then.
HRESULT CreateOnTarget(Docfile* doc, CfbFile** file) {
  const Target& t = doc->target;
  std::unique_ptr<cfb::CfbIo> io;
  std::string temp, replace;
  if (t.bytes) {
    io = cfb::LockBytesIo(t.bytes.get());
  } else {
    cfb::IoOpenError error = cfb::IoOpenError::kOther;
    io = cfb::CreateFileIo(t.path, &temp, &replace, &error);
    if (!io) return OpenErrorOf(error);
  }
  HRESULT hr = t.path.empty() ? S_OK : RegisterShare(doc, t.path);
  if (SUCCEEDED(hr)) {
    if (int32_t rc = cfb::CreateOnIo(std::move(io), CFB_MODE_READWRITE, 0, file); rc != CFB_OK) hr = WriteHresultOf(rc);
  }
  if (FAILED(hr)) {
    if (!temp.empty()) cfb::RemoveFile(temp);
    return hr;
  }
  (*file)->temp_path = temp;
  (*file)->replace_path = replace;
  return S_OK;
}

HRESULT OpenDocfile(Target target, DWORD mode, bool create, std::shared_ptr<Docfile>* out) {
  auto doc = std::make_shared<Docfile>();
  doc->target = std::move(target);
  doc->mode = mode;
  doc->transacted = (mode & STGM_TRANSACTED) && CanWrite(mode);
  const Target& t = doc->target;
  auto open_io = [&](cfb::FileOpenMode how, std::unique_ptr<cfb::CfbIo>* io) -> HRESULT {
    if (t.bytes) {
      *io = cfb::LockBytesIo(t.bytes.get());
      return S_OK;
    }
    cfb::IoOpenError error;
    *io = cfb::OpenFileIo(t.path, how, &error);
    return *io ? S_OK : OpenErrorOf(error);
  };
  if (!t.path.empty() && !create) {
    // The share check needs the file's identity: a missing file fails here with its own code.
    if (!cfb::PathExists(t.path)) {
      std::unique_ptr<cfb::CfbIo> probe;
      return open_io(cfb::FileOpenMode::kRead, &probe);
    }
  }
  if (create) {
    CfbFile* file = nullptr;
    if (HRESULT hr = CreateOnTarget(doc.get(), &file); FAILED(hr)) return hr;
    if (doc->transacted) {
      // The empty file goes to the target at once, as the create asked (over an old file it takes
      // that file's place in one step); later changes wait for Commit.
      if (int32_t rc = cfb::CloseFile(file); rc != CFB_OK) return WriteHresultOf(rc);
    } else {
      file->stamp_stream_times = false;
      doc->file = file;
      *out = std::move(doc);
      return S_OK;
    }
  } else if (!t.path.empty()) {
    if (HRESULT hr = RegisterShare(doc.get(), t.path); FAILED(hr)) return hr;
  }
  CfbFile* file = nullptr;
  int32_t rc;
  if (doc->transacted) {
    doc->working = std::make_shared<MemoryBytes>();
    if (HRESULT hr = LoadTarget(t, &doc->working->data); FAILED(hr)) return hr;
    rc = cfb::OpenOnIo(MemoryIoOn(doc->working), CFB_MODE_READWRITE, &file);
  } else {
    std::unique_ptr<cfb::CfbIo> io;
    bool write = CanWrite(mode);
    if (HRESULT hr = open_io(write ? cfb::FileOpenMode::kReadWrite : cfb::FileOpenMode::kRead, &io); FAILED(hr))
      return hr;
    rc = cfb::OpenOnIo(std::move(io), write ? CFB_MODE_READWRITE : CFB_MODE_READ, &file);
  }
  if (rc != CFB_OK) return rc == CFB_ERR_IO ? STG_E_FILEALREADYEXISTS : HresultOf(rc);
  file->stamp_stream_times = false;
  doc->file = file;
  *out = std::move(doc);
  return S_OK;
}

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
    out->pwcsName = CopyName(e.name);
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
      st->pwcsName = CopyName(e.name);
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
        st->pwcsName = CopyName(name);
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

  int32_t Find(const OLECHAR* name) const { return cfb::FindChild(doc_->file, handle_->entry, NameOf(name)); }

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
      if (cfb::NamesEqual(NameOf(*p), name)) return true;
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

// ---- Byte arrays as the library's store -------------------------------------------------------------

class LockBytesStore final : public cfb::CfbIo {
 public:
  explicit LockBytesStore(ILockBytes* bytes) : bytes_(bytes) {}
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
      ULONG want = static_cast<ULONG>(std::min<size_t>(count - done, 0x40000000));
      ULONG got = 0;
      ULARGE_INTEGER at;
      at.QuadPart = offset + done;
      if (FAILED(bytes_->ReadAt(at, p + done, want, &got))) return done ? static_cast<int64_t>(done) : -1;
      if (got == 0) break;
      done += std::min<size_t>(got, want);
    }
    return static_cast<int64_t>(done);
  }
  bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    size_t done = 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (done < count) {
      ULONG want = static_cast<ULONG>(std::min<size_t>(count - done, 0x40000000));
      ULONG put = 0;
      ULARGE_INTEGER at;
      at.QuadPart = offset + done;
      if (FAILED(bytes_->WriteAt(at, p + done, want, &put)) || put == 0) return false;
      done += std::min<size_t>(put, want);
    }
    return true;
  }
  int64_t Size() override {
    STATSTG st{};
    if (FAILED(bytes_->Stat(&st, STATFLAG_NONAME))) return -1;
    CoTaskMemFree(st.pwcsName);
    return st.cbSize.QuadPart > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(st.cbSize.QuadPart);
  }
  bool SetSize(uint64_t size) override {
    ULARGE_INTEGER s;
    s.QuadPart = size;
    return SUCCEEDED(bytes_->SetSize(s));
  }
  bool Flush() override { return SUCCEEDED(bytes_->Flush()); }

 private:
  ComPtr<ILockBytes> bytes_;
};

std::string NativePath(const OLECHAR* name) { return cfb::FilePath(std::u16string_view(name)); }

HRESULT CheckOpenArguments(DWORD mode, DWORD reserved, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (reserved) return STG_E_INVALIDPARAMETER;
  if (!ValidMode(mode) || (mode & (STGM_CREATE | STGM_CONVERT))) return STG_E_INVALIDFLAG;
  return S_OK;
}

HRESULT CheckCreateArguments(DWORD mode, DWORD reserved, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (reserved) return STG_E_INVALIDPARAMETER;
  if (!ValidMode(mode) || !CanWrite(mode)) return STG_E_INVALIDFLAG;
  // Converting a flat file into a compound file is not offered.
  if (mode & STGM_CONVERT) return STG_E_INVALIDFLAG;
  return S_OK;
}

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

namespace lumen::cfb {
std::unique_ptr<CfbIo> LockBytesIo(ILockBytes* bytes) { return std::make_unique<storage::LockBytesStore>(bytes); }
}  // namespace lumen::cfb

using namespace lumen::storage;

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
  if (HRESULT hr = CheckCreateArguments(grfMode, reserved, ppstgOpen); FAILED(hr)) return hr;
  Target target;
  bool delete_on_release = (grfMode & STGM_DELETEONRELEASE) != 0;
  if (!pwcsName) {
    std::string path;
    if (!lumen::cfb::CreateTempFileIo("", &path)) return STG_E_ACCESSDENIED;
    target.path = path;
    grfMode |= STGM_CREATE;
  } else {
    if (!pwcsName[0]) return STG_E_INVALIDNAME;
    target.path = NativePath(pwcsName);
    if (target.path.empty()) return STG_E_PATHNOTFOUND;
    if (!(grfMode & STGM_CREATE) && lumen::cfb::PathExists(target.path)) return STG_E_FILEALREADYEXISTS;
  }
  std::shared_ptr<Docfile> doc;
  try {
    if (HRESULT hr = OpenDocfile(std::move(target), grfMode, true, &doc); FAILED(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  doc->delete_on_release = delete_on_release;
  return MakeRootStorage(doc, ppstgOpen);
}

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB, DWORD reserved,
                       IStorage** ppstgOpen) {
  if (HRESULT hr = CheckOpenArguments(grfMode, reserved, ppstgOpen); FAILED(hr)) return hr;
  if (!pwcsName || !pwcsName[0]) return STG_E_INVALIDNAME;
  if (pstgPriority) return STG_E_INVALIDPARAMETER;
  Target target;
  target.path = NativePath(pwcsName);
  if (target.path.empty()) return STG_E_PATHNOTFOUND;
  std::shared_ptr<Docfile> doc;
  try {
    if (HRESULT hr = OpenDocfile(std::move(target), grfMode, false, &doc); FAILED(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  doc->delete_on_release = (grfMode & STGM_DELETEONRELEASE) != 0;
  return MakeRootStorage(doc, ppstgOpen);
}

HRESULT StgIsStorageFile(const OLECHAR* pwcsName) {
  if (!pwcsName || !pwcsName[0]) return STG_E_INVALIDNAME;
  lumen::cfb::IoOpenError error;
  std::string native = NativePath(pwcsName);
  if (native.empty()) return STG_E_PATHNOTFOUND;
  auto io = lumen::cfb::OpenFileIo(native, lumen::cfb::FileOpenMode::kRead, &error);
  if (!io) return error == lumen::cfb::IoOpenError::kNotFound      ? STG_E_FILENOTFOUND
                  : error == lumen::cfb::IoOpenError::kPathNotFound ? STG_E_PATHNOTFOUND
                                                                    : STG_E_ACCESSDENIED;
  uint8_t header[512];
  if (io->ReadAt(0, header, sizeof header) != static_cast<int64_t>(sizeof header)) return S_FALSE;
  return std::memcmp(header, lumen::cfb::kSignature, 8) == 0 ? S_OK : S_FALSE;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
  if (HRESULT hr = CheckCreateArguments(grfMode, reserved, ppstgOpen); FAILED(hr)) return hr;
  if (!plkbyt) return STG_E_INVALIDPOINTER;
  Target target;
  target.bytes = lumen::ComPtr<ILockBytes>(plkbyt);
  std::shared_ptr<Docfile> doc;
  try {
    if (HRESULT hr = OpenDocfile(std::move(target), grfMode, true, &doc); FAILED(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return MakeRootStorage(doc, ppstgOpen);
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB, DWORD reserved,
                                   IStorage** ppstgOpen) {
  if (HRESULT hr = CheckOpenArguments(grfMode, reserved, ppstgOpen); FAILED(hr)) return hr;
  if (!plkbyt) return STG_E_INVALIDPOINTER;
  if (pstgPriority) return STG_E_INVALIDPARAMETER;
  Target target;
  target.bytes = lumen::ComPtr<ILockBytes>(plkbyt);
  std::shared_ptr<Docfile> doc;
  try {
    if (HRESULT hr = OpenDocfile(std::move(target), grfMode, false, &doc); FAILED(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return MakeRootStorage(doc, ppstgOpen);
}

HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt) {
  if (!plkbyt) return STG_E_INVALIDPOINTER;
  uint8_t header[8];
  ULONG got = 0;
  ULARGE_INTEGER at;
  at.QuadPart = 0;
  if (FAILED(plkbyt->ReadAt(at, header, 8, &got)) || got != 8) return S_FALSE;
  return std::memcmp(header, lumen::cfb::kSignature, 8) == 0 ? S_OK : S_FALSE;
}

HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid) {
  if (!pStg || !pclsid) return E_INVALIDARG;
  STATSTG st{};
  HRESULT hr = pStg->Stat(&st, STATFLAG_NONAME);
  if (FAILED(hr)) return hr;
  CoTaskMemFree(st.pwcsName);
  *pclsid = st.clsid;
  return S_OK;
}

HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid) {
  if (!pStg) return E_INVALIDARG;
  return pStg->SetClass(rclsid);
}

HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid) {
  if (!pStm || !pclsid) return E_INVALIDARG;
  uint8_t bytes[16];
  ULONG got = 0;
  HRESULT hr = pStm->Read(bytes, 16, &got);
  if (FAILED(hr)) return hr;
  if (got != 16) return STG_E_READFAULT;
  *pclsid = lumen::cfb::GetGuid(bytes);
  return S_OK;
}

HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid) {
  if (!pStm) return E_INVALIDARG;
  uint8_t bytes[16];
  lumen::cfb::PutGuid(bytes, rclsid);
  ULONG put = 0;
  HRESULT hr = pStm->Write(bytes, 16, &put);
  if (FAILED(hr)) return hr;
  return put == 16 ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT GetClassFile(const OLECHAR* szFilename, CLSID* pclsid) {
  if (!szFilename || !pclsid) return E_INVALIDARG;
  *pclsid = GUID_NULL;
  HRESULT is = StgIsStorageFile(szFilename);
  if (FAILED(is)) return MK_E_CANTOPENFILE;
  // Only compound files name their class; recognising flat files by pattern or extension is not
  // offered.
  if (is != S_OK) return MK_E_INVALIDEXTENSION;
  lumen::ComPtr<IStorage> stg;
  if (FAILED(StgOpenStorage(szFilename, nullptr, STGM_READ | STGM_SHARE_DENY_NONE | STGM_TRANSACTED, nullptr, 0,
                            stg.put())))
    return MK_E_CANTOPENFILE;
  return ReadClassStg(stg.get(), pclsid);
}
