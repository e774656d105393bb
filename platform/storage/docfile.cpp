// An open compound file on its target: the share modes of this process's opens, the transacted copy,
// commit and revert, and the results of the library's calls as the storage calls report them.
#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <tuple>

#include "storage/storage_impl.h"

namespace lumen::storage {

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

HRESULT WriteHresultOf(int32_t code) { return code == CFB_ERR_IO ? STG_E_WRITEFAULT : HresultOf(code); }

bool ValidMode(DWORD mode) {
  if ((mode & 3) == 3) return false;
  if ((mode & 0x70) > STGM_SHARE_DENY_NONE) return false;
  if ((mode & STGM_CREATE) && (mode & STGM_CONVERT)) return false;
  return true;
}

namespace {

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
  std::u16string n = ElementName(name);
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

}  // namespace lumen::storage
