// The library's plain functions: argument and mode checks with their result codes, over the handles
// and the core operations.
#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/unicode.h"
#include "storage/cfb_internal.h"

using namespace lumen::cfb;

namespace lumen::cfb {

// Makes a storage handle and hangs it in the parent's child list, through which CloseStorageHandle
// later finds it. The parent must not be null. On failure *out is left alone, and the entry's open
// count has not yet been raised.
int32_t OpenStorageHandle(CfbStorage* parent, int32_t entry, int32_t mode, CfbStorage** out) {
  auto* s = new CfbStorage;
  s->file = parent->file;
  s->entry = entry;
  s->parent = parent;
  s->mode = mode;
  try {
    parent->children.push_back({false, s});
  } catch (const std::bad_alloc&) {
    delete s;
    return CFB_ERR_MEMORY;
  }
  ++parent->file->entries[entry].open_handles;
  *out = s;
  return CFB_OK;
}

namespace {

// Searches from the back because CloseStorageHandle closes its newest child first, so the match is
// then the last element. A handle without a parent is in no list, and nothing happens.
void Unlink(CfbStorage* parent, void* handle) {
  if (!parent) return;
  auto& list = parent->children;
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i].handle == handle) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace

// Handles on the same entry work on one CfbStreamShare, while position and mode belong to the
// handle. move_out asks for a small stream to be taken out of the mini stream at once, which
// happens just for a read-write handle that is the sole user of the share.
int32_t OpenStreamHandle(CfbStorage* parent, int32_t entry, int32_t mode, bool move_out, CfbStream** out) {
  CfbFile* file = parent->file;
  CfbStreamShare* share = nullptr;
  if (int32_t rc = OpenShare(file, entry, &share); rc != CFB_OK) return rc;
  auto* s = new CfbStream;
  s->file = file;
  s->entry = entry;
  s->parent = parent;
  s->mode = mode;
  s->share = share;
  try {
    parent->children.push_back({true, s});
  } catch (const std::bad_alloc&) {
    // The share was obtained before the handle was registered, so it must be given back here or
    // its use count would stay too high.
    ReleaseShare(file, share);
    delete s;
    return CFB_ERR_MEMORY;
  }
  // Raised before the move below, because CloseStreamHandle lowers it again when the move fails.
  ++file->entries[entry].open_handles;
  if (move_out && mode == CFB_MODE_READWRITE && share->uses == 1 && share->in_mini) {
    if (int32_t rc = MoveOutOfMini(file, share); rc != CFB_OK) {
      // By now the handle is fully registered, so an ordinary close undoes the list entry, the
      // open count and the share together.
      CloseStreamHandle(s);
      return rc;
    }
  }
  *out = s;
  return CFB_OK;
}

// Frees the handle whatever the result: an error from moving the data is returned, but the pointer
// is dead afterwards. The share is released last of the shared state, since the sync and the move
// both still need it.
int32_t CloseStreamHandle(CfbStream* stream) {
  CfbFile* file = stream->file;
  CfbStreamShare* share = stream->share;
  int32_t rc = CFB_OK;
  CfbDirEntry& e = file->entries[stream->entry];
  // A read-only handle neither syncs the entry nor touches its times.
  if (stream->mode != CFB_MODE_READ) {
    SyncEntry(file, share);
    if (file->stamp_stream_times) {
      uint64_t now = UnixToFileTime(CurrentTime());
      e.creation_time = e.modification_time = now;
    }
  }
  // The last handle puts a small stream back into the mini stream, whatever its own mode: another
  // handle may have written it.
  if (share->uses == 1 && !share->in_mini && IsSmall(file, stream->entry, share->size)) {
    // The exception is caught here rather than left to the caller, so that the unlinking and
    // release below still run.
    try {
      rc = MoveIntoMini(file, share);
    } catch (const std::bad_alloc&) {
      rc = CFB_ERR_MEMORY;
    }
  }
  Unlink(stream->parent, stream);
  --e.open_handles;
  ReleaseShare(file, share);
  delete stream;
  return rc;
}

// Closes the whole subtree below the handle, depth first, then the handle itself. The first error
// met is the one returned, and later ones do not stop the closing.
int32_t CloseStorageHandle(CfbStorage* storage) {
  int32_t rc = CFB_OK;
  // The loop ends because closing a child erases it from this list through Unlink. The reference
  // is copied out first, since that erasure destroys the list element.
  while (!storage->children.empty()) {
    CfbHandleRef last = storage->children.back();
    int32_t child_rc = last.is_stream ? CloseStreamHandle(static_cast<CfbStream*>(last.handle))
                                      : CloseStorageHandle(static_cast<CfbStorage*>(last.handle));
    if (rc == CFB_OK) rc = child_rc;
  }
  CfbFile* file = storage->file;
  // The modified flag belongs to the file, so a writable storage handle gets a new time when
  // anything in the file has changed, not just its own children.
  if (storage->mode != CFB_MODE_READ && file->modified)
    file->entries[storage->entry].modification_time = UnixToFileTime(CurrentTime());
  Unlink(storage->parent, storage);
  --file->entries[storage->entry].open_handles;
  delete storage;
  return rc;
}

}  // namespace lumen::cfb

namespace {

bool ReadableMode(int32_t mode) { return mode == CFB_MODE_READ || mode == CFB_MODE_READWRITE; }
bool WritableMode(int32_t mode) { return mode == CFB_MODE_WRITE || mode == CFB_MODE_READWRITE; }

bool EmptyName(const char16_t* name) { return !name || name[0] == 0; }


// Keeps allocation failures from crossing the plain function boundary as exceptions. A container
// asked for an impossible length counts as out of memory too; other exceptions pass through.
template <class F>
int32_t Guarded(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  } catch (const std::length_error&) {
    return CFB_ERR_MEMORY;
  }
}

}  // namespace

// The output is cleared before the mode is checked, so after any error past the argument check the
// caller holds null. A path that converts to an empty string is reported as a failure to open.
int32_t cfb_open_file(const char16_t* path, int32_t mode, CfbFile** file) {
  if (EmptyName(path) || !file) return CFB_ERR_ARGUMENT;
  *file = nullptr;
  if (mode != CFB_MODE_READ && mode != CFB_MODE_READWRITE) return CFB_ERR_MODE;
  return Guarded([&] {
    std::string native = FilePath(path);
    auto io = native.empty() ? nullptr
                             : OpenFileIo(native, mode == CFB_MODE_READ ? FileOpenMode::kRead : FileOpenMode::kReadWrite,
                                          nullptr);
    if (!io) return CFB_ERR_OPEN;
    return OpenOnIo(std::move(io), mode, file);
  });
}

int32_t cfb_create_file(const char16_t* path, int32_t mode, CfbFile** file, uint32_t sector_size) {
  if (EmptyName(path) || !file) return CFB_ERR_ARGUMENT;
  *file = nullptr;
  // Clearing the lowest set bit leaves zero just for powers of two: 1000 & 999 is 992, so 1000 is
  // refused here, before the mode is looked at. 1024 passes and is refused after the mode check.
  // Zero is let through to CreateOnIo.
  if (sector_size != 0 && (sector_size & (sector_size - 1)) != 0) return CFB_ERR_ARGUMENT;
  if (mode != CFB_MODE_WRITE && mode != CFB_MODE_READWRITE) return CFB_ERR_MODE;
  // The format knows two sector sizes; any other would make a file no reader opens.
  if (sector_size != 0 && sector_size != 512 && sector_size != 4096) return CFB_ERR_ARGUMENT;
  return Guarded([&] {
    std::string native = FilePath(path);
    if (native.empty()) return CFB_ERR_IO;
    // Over an existing file the new one is made beside it and takes its place at close.
    std::string replace, temp;
    auto io = CreateFileIo(native, &temp, &replace, nullptr);
    if (!io) return CFB_ERR_IO;
    int32_t rc = CreateOnIo(std::move(io), mode, sector_size, file);
    // The temporary file is removed here because no CfbFile exists yet to remember its path. On
    // success both paths go into the new file object.
    if (rc != CFB_OK) {
      if (!temp.empty()) RemoveFile(temp);
      return rc;
    }
    (*file)->temp_path = temp;
    (*file)->replace_path = replace;
    return CFB_OK;
  });
}

// The caller's pointer is cleared even when closing reports an error, so a failed close cannot be
// tried again.
int32_t cfb_close_file(CfbFile** file) {
  if (!file || !*file) return CFB_ERR_ARGUMENT;
  int32_t rc = CloseFile(*file);
  *file = nullptr;
  return rc;
}

int32_t cfb_abandon_file(CfbFile** file) {
  if (!file || !*file) return CFB_ERR_ARGUMENT;
  AbandonFile(*file);
  *file = nullptr;
  return CFB_OK;
}

// Hands out the file's own root handle; no new handle is made and no open count is raised.
int32_t cfb_get_root_storage(CfbFile* file, CfbStorage** storage) {
  if (!file || !storage) return CFB_ERR_ARGUMENT;
  if (!file->root) return CFB_ERR_NOT_FOUND;
  *storage = file->root;
  return CFB_OK;
}

// The new handle takes over the parent's mode, so a subtree opened from a read-only storage is
// read-only throughout.
int32_t cfb_open_storage(CfbStorage* parent, const char16_t* name, CfbStorage** storage) {
  if (!parent || EmptyName(name) || !storage) return CFB_ERR_ARGUMENT;
  *storage = nullptr;
  if (!ReadableMode(parent->mode)) return CFB_ERR_ARGUMENT;
  return Guarded([&] {
    CfbFile* file = parent->file;
    int32_t n = FindChild(file, parent->entry, ElementName(name));
    if (n < 0) return CFB_ERR_NOT_FOUND;
    uint8_t type = file->entries[n].type;
    if (type != kTypeStorage && type != kTypeRoot) return CFB_ERR_NOT_STORAGE;
    return OpenStorageHandle(parent, n, parent->mode, storage);
  });
}

// Creates the entry and opens it in one step. If the handle cannot be made, the entry is destroyed
// again, so a failed call leaves no nameless half-result in the directory.
int32_t cfb_create_storage(CfbStorage* parent, const char16_t* name, CfbStorage** storage) {
  if (!parent || EmptyName(name) || !storage) return CFB_ERR_ARGUMENT;
  *storage = nullptr;
  if (!WritableMode(parent->mode)) return CFB_ERR_ARGUMENT;
  std::u16string wide = ElementName(name);
  if (wide.size() > kMaxNameUnits) return CFB_ERR_ARGUMENT;
  return Guarded([&] {
    CfbFile* file = parent->file;
    // A name already taken, in any ASCII letter case and by a stream as well as a storage, is
    // answered with CFB_ERR_MODE before BeginChange is reached.
    if (FindChild(file, parent->entry, wide) >= 0) return CFB_ERR_MODE;
    BeginChange(file);
    int32_t n;
    if (int32_t rc = CreateEntry(file, parent->entry, wide, kTypeStorage, &n); rc != CFB_OK) return rc;
    file->entries[n].creation_time = UnixToFileTime(CurrentTime());
    int32_t rc = OpenStorageHandle(parent, n, parent->mode, storage);
    if (rc != CFB_OK) DestroyEntry(file, parent->entry, n);
    return rc;
  });
}

int32_t cfb_close_storage(CfbStorage** storage) {
  if (!storage || !*storage) return CFB_ERR_ARGUMENT;
  // A storage without a parent is refused.
  if (!(*storage)->parent) return CFB_ERR_ARGUMENT;
  int32_t rc = CloseStorageHandle(*storage);
  *storage = nullptr;
  return rc;
}

// Counts direct children only; the contents of nested storages are not included.
int32_t cfb_count_entries(CfbStorage* storage, int32_t* count) {
  if (!storage || !count) return CFB_ERR_ARGUMENT;
  return Guarded([&] {
    *count = static_cast<int32_t>(ChildrenPreOrder(storage->file, storage->entry).size());
    return CFB_OK;
  });
}

// Returns an array the caller gives back through cfb_free_entry_list with the same count. An empty
// storage succeeds with a null array and a count of 0. The outputs are filled in at the very end,
// so an error leaves null and 0.
int32_t cfb_list_entries(CfbStorage* storage, CfbEntryInfo** entries, int32_t* count) {
  if (!storage || !entries || !count) return CFB_ERR_ARGUMENT;
  *entries = nullptr;
  *count = 0;
  CfbFile* file = storage->file;
  std::vector<int32_t> children;
  try {
    children = ChildrenPreOrder(file, storage->entry);
  } catch (const std::bad_alloc&) {
    return CFB_ERR_MEMORY;
  }
  if (children.empty()) return CFB_OK;
  // Types are checked in a pass of their own, so an unexpected one is refused before anything has
  // been allocated.
  for (int32_t n : children) {
    uint8_t type = file->entries[n].type;
    if (type != kTypeStorage && type != kTypeStream && type != kTypeRoot) return CFB_ERR_ARGUMENT;
  }
  auto* list = new (std::nothrow) CfbEntryInfo[children.size()]();
  if (!list) return CFB_ERR_MEMORY;
  for (size_t i = 0; i < children.size(); ++i) {
    const CfbDirEntry& e = file->entries[children[i]];
    CfbEntryInfo& info = list[i];
    info.name = new (std::nothrow) char16_t[e.name.size() + 1];
    if (!info.name) {
      CfbEntryInfo* p = list;
      // Names 0 to i - 1 exist at this point, so i is the count to free: if the third name fails,
      // i is 2 and two names are released with the array.
      cfb_free_entry_list(&p, static_cast<int32_t>(i));
      return CFB_ERR_MEMORY;
    }
    std::copy(e.name.begin(), e.name.end(), info.name);
    info.name[e.name.size()] = 0;
    info.kind = e.type == kTypeStream ? CFB_KIND_STREAM : CFB_KIND_STORAGE;
    info.state_bits = e.state_bits;
    // While a stream is open its current size lives in the share, and the entry's own size may lag
    // behind until a sync.
    info.size = e.type == kTypeStream ? (e.share ? e.share->size : e.size) : 0;
    info.creation_time = static_cast<int32_t>(FileTimeToUnix(e.creation_time));
    info.modification_time = static_cast<int32_t>(FileTimeToUnix(e.modification_time));
    info.mode = file->mode;
    info.clsid = e.clsid;
  }
  *entries = list;
  *count = static_cast<int32_t>(children.size());
  return CFB_OK;
}

// The count must be the one the listing returned, since it decides how many names are freed. A
// null array is accepted, and the pointer is cleared so a second call does no harm.
int32_t cfb_free_entry_list(CfbEntryInfo** entries, int32_t count) {
  if (!entries || count < 0) return CFB_ERR_ARGUMENT;
  if (*entries) {
    for (int32_t i = 0; i < count; ++i) delete[] (*entries)[i].name;
    delete[] *entries;
  }
  *entries = nullptr;
  return CFB_OK;
}

// The handle inherits the storage's mode. In read-write mode the first handle on a small stream
// also moves its data out of the mini stream, so opening alone can fail on that move.
int32_t cfb_open_stream(CfbStorage* storage, const char16_t* name, CfbStream** stream) {
  if (!storage || EmptyName(name) || !stream) return CFB_ERR_ARGUMENT;
  *stream = nullptr;
  if (!ReadableMode(storage->mode)) return CFB_ERR_MODE;
  return Guarded([&] {
    CfbFile* file = storage->file;
    int32_t n = FindChild(file, storage->entry, ElementName(name));
    if (n < 0) return CFB_ERR_NOT_FOUND;
    uint8_t type = file->entries[n].type;
    if (type != kTypeStream && type != kTypeRoot) return CFB_ERR_NOT_STREAM;
    return OpenStreamHandle(storage, n, storage->mode, true, stream);
  });
}

int32_t cfb_create_stream(CfbStorage* storage, const char16_t* name, CfbStream** stream) {
  if (!storage || EmptyName(name) || !stream) return CFB_ERR_ARGUMENT;
  *stream = nullptr;
  if (!WritableMode(storage->mode)) return CFB_ERR_ARGUMENT;
  std::u16string wide = ElementName(name);
  if (wide.size() > kMaxNameUnits) return CFB_ERR_ARGUMENT;
  return Guarded([&] {
    CfbFile* file = storage->file;
    if (FindChild(file, storage->entry, wide) >= 0) return CFB_ERR_MODE;
    BeginChange(file);
    int32_t n;
    if (int32_t rc = CreateEntry(file, storage->entry, wide, kTypeStream, &n); rc != CFB_OK) return rc;
    int32_t rc = OpenStreamHandle(storage, n, storage->mode, true, stream);
    // OpenStreamHandle has already given up its handle and share when it fails; otherwise
    // DestroyEntry would refuse the entry as still open.
    if (rc != CFB_OK) DestroyEntry(file, storage->entry, n);
    return rc;
  });
}

int32_t cfb_close_stream(CfbStream** stream) {
  if (!stream || !*stream) return CFB_ERR_ARGUMENT;
  int32_t rc = CloseStreamHandle(*stream);
  *stream = nullptr;
  return rc;
}

// On return *length holds the bytes really read, and the position moves by that number even when
// an error is returned. A zero length succeeds at once, with a null buffer or at the end of the
// stream.
int32_t cfb_read(CfbStream* stream, void* buffer, uint32_t* length) {
  if (!stream || !length) return CFB_ERR_ARGUMENT;
  if (!ReadableMode(stream->mode)) return CFB_ERR_ARGUMENT;
  if (*length == 0) return CFB_OK;
  if (!buffer) return CFB_ERR_ARGUMENT;
  // The position can lie beyond the size, because seeking there is allowed, hence the comparison
  // with >= rather than ==.
  if (stream->position >= stream->share->size) {
    *length = 0;
    return CFB_ERR_END_OF_STREAM;
  }
  uint32_t done = 0;
  int32_t rc = Guarded([&] { return ReadShare(stream->file, stream->share, stream->position, buffer, *length, &done); });
  stream->position += done;
  *length = done;
  return rc;
}

// Like cfb_read, reports the bytes done in *length and advances by them even on failure, so a
// caller can tell how far a broken write got.
int32_t cfb_write(CfbStream* stream, const void* buffer, uint32_t* length) {
  if (!stream || !length) return CFB_ERR_ARGUMENT;
  if (!WritableMode(stream->mode)) return CFB_ERR_ARGUMENT;
  if (*length == 0) return CFB_OK;
  if (!buffer) return CFB_ERR_ARGUMENT;
  uint32_t done = 0;
  int32_t rc =
      Guarded([&] { return WriteShare(stream->file, stream->share, stream->position, buffer, *length, &done); });
  stream->position += done;
  *length = done;
  return rc;
}

int32_t cfb_seek64(CfbStream* stream, int64_t offset, int32_t origin) {
  if (!stream) return CFB_ERR_ARGUMENT;
  int64_t base;
  switch (origin) {
    case CFB_SEEK_SET:
      base = 0;
      break;
    case CFB_SEEK_CUR:
      base = static_cast<int64_t>(stream->position);
      break;
    case CFB_SEEK_END:
      base = static_cast<int64_t>(stream->share->size);
      break;
    default:
      return CFB_ERR_ARGUMENT;
  }
  int64_t target;
  // In a stream of 100 bytes, an offset of -30 from the end gives 70, while -101 gives -1 and is
  // refused with the position unchanged. Targets past the end are accepted.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return CFB_ERR_ARGUMENT;
  stream->position = static_cast<uint64_t>(target);
  return CFB_OK;
}

int32_t cfb_seek(CfbStream* stream, int32_t offset, int32_t origin) {
  return cfb_seek64(stream, static_cast<int64_t>(offset), origin);
}

// The size comes from the share, so writes through other handles on the stream count. A position
// past the end gives 0 instead of wrapping round.
int32_t cfb_remaining(CfbStream* stream, uint32_t* count) {
  if (!stream || !count) return CFB_ERR_ARGUMENT;
  if (!ReadableMode(stream->mode)) return CFB_ERR_ARGUMENT;
  uint64_t size = stream->share->size;
  *count = stream->position < size ? static_cast<uint32_t>(size - stream->position) : 0;
  return CFB_OK;
}

// Goes through cfb_write, so the mode check and the position advance are the same. The number of
// bytes written is not handed back, just the result code.
int32_t cfb_write_u16(CfbStream* stream, uint16_t value) {
  if (!stream) return CFB_ERR_ARGUMENT;
  uint8_t bytes[2];
  PutU16(bytes, value);
  uint32_t length = 2;
  return cfb_write(stream, bytes, &length);
}

int32_t cfb_write_u32(CfbStream* stream, uint32_t value) {
  if (!stream) return CFB_ERR_ARGUMENT;
  uint8_t bytes[4];
  PutU32(bytes, value);
  uint32_t length = 4;
  return cfb_write(stream, bytes, &length);
}
