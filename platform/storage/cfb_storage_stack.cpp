// The storage stack: the toolkit's way through a compound file, one storage level and one stream at
// a time.
#include <cstring>
#include <new>
#include <string>

#include "kernel/unicode.h"
#include "storage/cfb_internal.h"

namespace {

// Names in the 8-bit code page, widened as the system's code page does.
std::u16string Widen(const char* name) { return name ? lumen::Cp1252ToUtf16(name) : std::u16string(); }

}  // namespace

// Closes nothing by itself; a stack is to be ended through Destroy, which closes the file and
// frees the listing first.
CfbStorageStack::~CfbStorageStack() = default;

// Slot 0 holds the root and slot depth_ - 1 the current storage. CreateStorage and OpenStorage
// test the depth before they obtain a storage, so that none is left without a slot here.
bool CfbStorageStack::Push(CfbStorage* storage) {
  if (depth_ >= kMaxDepth) return false;
  storages_[depth_++] = storage;
  return true;
}

// A count of -1 marks that no listing is loaded, which makes NextEntry fetch one.
void CfbStorageStack::FreeListing() {
  if (listing_) cfb_free_entry_list(&listing_, listing_count_);
  listing_ = nullptr;
  listing_count_ = -1;
}

void CfbStorageStack::Destroy() {
  while (depth_ > 0) CloseStorage();
  // Needed when the file was opened but its root never pushed, as when cfb_stack_open cannot get
  // the root; otherwise closing the last storage has closed the file.
  if (file_) cfb_close_file(&file_);
  FreeListing();
  // The object must come from new, and the caller's pointer is invalid after this.
  delete this;
}

// Closes the stream and every storage above the root; the root goes with the file.
void CfbStorageStack::CloseStoragesAboveRoot() {
  CloseStream();
  while (depth_ > 1) CloseStorage();
  // The root is popped by hand because CloseStorage at depth 1 would close the file, while
  // AbandonFile still needs it for cfb_abandon_file.
  if (depth_ == 1) storages_[--depth_] = nullptr;
  stream_ = nullptr;
  FreeListing();
  open_ = false;
}

bool CfbStorageStack::CloseFile() {
  CloseStoragesAboveRoot();
  return !file_ || cfb_close_file(&file_) == CFB_OK;
}

void CfbStorageStack::AbandonFile() {
  CloseStoragesAboveRoot();
  if (file_) cfb_abandon_file(&file_);
}

bool CfbStorageStack::IsOpen() { return open_; }

bool CfbStorageStack::CreateStorage(const char16_t* name) {
  if (!writable_ || depth_ == 0) return false;
  // A full stack refuses before anything is made in the file.
  if (depth_ >= kMaxDepth) return false;
  CfbStorage* storage = nullptr;
  if (cfb_create_storage(storages_[depth_ - 1], name, &storage) != CFB_OK) return false;
  // The listing belongs to the storage that was on top until now; kept, it would make NextEntry
  // report the wrong level.
  FreeListing();
  return Push(storage);
}

bool CfbStorageStack::CreateStorageA(const char* name) { return CreateStorage(Widen(name).c_str()); }

// Works on a read-only stack too. On success the opened storage becomes the one that later calls
// act on; on failure the level and its listing stay as they were.
bool CfbStorageStack::OpenStorage(const char16_t* name) {
  if (depth_ == 0 || depth_ >= kMaxDepth) return false;
  CfbStorage* storage = nullptr;
  if (cfb_open_storage(storages_[depth_ - 1], name, &storage) != CFB_OK) return false;
  FreeListing();
  return Push(storage);
}

bool CfbStorageStack::OpenStorageA(const char* name) { return OpenStorage(Widen(name).c_str()); }

bool CfbStorageStack::CloseStorage() {
  if (depth_ == 0) return false;
  FreeListing();
  // The level is popped before anything is closed, so it is gone even when the close fails, and
  // the loop in Destroy is sure to end.
  --depth_;
  CfbStorage* top = storages_[depth_];
  storages_[depth_] = nullptr;
  if (depth_ == 0) {
    // The file closes everything under it, the current stream included.
    stream_ = nullptr;
    open_ = false;
    int32_t rc = file_ ? cfb_close_file(&file_) : CFB_OK;
    return rc == CFB_OK;
  }
  // The current stream may live under the storage that closes.
  if (stream_ && stream_->parent == top) stream_ = nullptr;
  return cfb_close_storage(&top) == CFB_OK;
}

// Steps through the current storage: the caller starts with *index at 0 and calls until 0 comes
// back; 1 is a storage, 2 a stream. The index advances on every call, the last one included.
// Entries come from a listing taken on the first call and kept between calls.
int32_t CfbStorageStack::NextEntry(int32_t* index, char* name, size_t capacity) {
  if (!index) return 0;
  int32_t i = (*index)++;
  if (listing_count_ < 0) {
    if (depth_ == 0) return 0;
    int32_t count = 0;
    CfbEntryInfo* list = nullptr;
    if (cfb_list_entries(storages_[depth_ - 1], &list, &count) != CFB_OK || count == 0) return 0;
    listing_ = list;
    listing_count_ = count;
  }
  // Running off the end frees the listing, so the next enumeration reads the storage afresh.
  if (i < 0 || i >= listing_count_) {
    FreeListing();
    return 0;
  }
  const CfbEntryInfo& e = listing_[i];
  if (name && capacity > 0) {
    std::string narrow = lumen::Utf16ToCp1252(std::u16string_view(e.name));
    // A long name is cut to leave room for the terminator: with a capacity of 8, ten characters
    // become seven and a zero.
    size_t n = std::min(narrow.size(), capacity - 1);
    std::memcpy(name, narrow.data(), n);
    name[n] = 0;
  }
  return e.kind == CFB_KIND_STREAM ? 2 : 1;
}

bool CfbStorageStack::CreateStream(const char16_t* name) {
  if (!writable_ || depth_ == 0) return false;
  // The old stream closes first, so a failed create leaves no current stream.
  CloseStream();
  CfbStream* stream = nullptr;
  if (cfb_create_stream(storages_[depth_ - 1], name, &stream) != CFB_OK) return false;
  stream_ = stream;
  return true;
}

bool CfbStorageStack::CreateStreamA(const char* name) { return CreateStream(Widen(name).c_str()); }

bool CfbStorageStack::OpenStream(const char16_t* name) {
  if (depth_ == 0) return false;
  CloseStream();
  CfbStream* stream = nullptr;
  if (cfb_open_stream(storages_[depth_ - 1], name, &stream) != CFB_OK) return false;
  stream_ = stream;
  return true;
}

bool CfbStorageStack::OpenStreamA(const char* name) { return OpenStream(Widen(name).c_str()); }

bool CfbStorageStack::CloseStream() {
  if (!stream_) return false;
  int32_t rc = cfb_close_stream(&stream_);
  stream_ = nullptr;
  return rc == CFB_OK;
}

// 0 stands for no stream and for a failed query as well as for nothing left.
uint32_t CfbStorageStack::RemainingSize() {
  uint32_t count = 0;
  if (!stream_ || cfb_remaining(stream_, &count) != CFB_OK) return 0;
  return count;
}

bool CfbStorageStack::Seek(int32_t offset) { return stream_ && cfb_seek(stream_, offset, CFB_SEEK_SET) == CFB_OK; }

bool CfbStorageStack::Read(void* buffer, uint32_t length, uint32_t* count) {
  uint32_t n = length;
  int32_t rc = stream_ ? cfb_read(stream_, buffer, &n) : CFB_ERR_ARGUMENT;
  // n still holds the requested length when there is no stream, so it is cleared lest *count claim
  // bytes that were never read. After other errors the count is passed on as cfb_read left it.
  if (rc == CFB_ERR_ARGUMENT) n = 0;
  if (count) *count = n;
  return rc == CFB_OK;
}

bool CfbStorageStack::Write(const void* buffer, uint32_t length) {
  if (!writable_ || !stream_) return false;
  uint32_t n = length;
  // A write that took fewer bytes than asked counts as a failure.
  return cfb_write(stream_, buffer, &n) == CFB_OK && n == length;
}

CfbStorageStack* cfb_stack_open(const char16_t* path, int32_t writable) {
  auto* stack = new (std::nothrow) CfbStorageStack;
  if (!stack) return nullptr;
  CfbStorage* root = nullptr;
  if (cfb_open_file(path, writable ? CFB_MODE_READWRITE : CFB_MODE_READ, &stack->file_) != CFB_OK ||
      cfb_get_root_storage(stack->file_, &root) != CFB_OK) {
    // The root is not on the stack yet, so Destroy finds depth 0 and closes the file itself, if it
    // was opened.
    stack->Destroy();
    return nullptr;
  }
  stack->writable_ = writable != 0;
  stack->open_ = true;
  stack->Push(root);
  return stack;
}

CfbStorageStack* cfb_stack_create(const char16_t* path) {
  auto* stack = new (std::nothrow) CfbStorageStack;
  if (!stack) return nullptr;
  CfbStorage* root = nullptr;
  if (cfb_create_file(path, CFB_MODE_READWRITE, &stack->file_, 0) != CFB_OK ||
      cfb_get_root_storage(stack->file_, &root) != CFB_OK) {
    stack->Destroy();
    return nullptr;
  }
  stack->writable_ = true;
  stack->open_ = true;
  stack->Push(root);
  return stack;
}
