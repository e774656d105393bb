// The compound-file library: Compound File Binary files (major versions 3 and 4) read and written
// through plain functions over opaque handles that return integer result codes, the storage-stack
// object that the DGN toolkit drives, and the summary property-set writer that runs at close.
// The structured-storage interfaces (storage.h) sit on the same core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/guid.h"

struct CfbFile;
struct CfbStorage;
struct CfbStream;
struct CfbPropertySet;

// Result codes: every operation returns one.
inline constexpr int32_t CFB_OK = 0;
inline constexpr int32_t CFB_ERR_OPEN = 1;           // the file could not be opened
inline constexpr int32_t CFB_ERR_MODE = 2;           // bad mode, name already present, sector number limit
inline constexpr int32_t CFB_ERR_NOT_COMPOUND = 3;   // signature or byte-order mark wrong
inline constexpr int32_t CFB_ERR_IO = 4;             // a seek, read or write failed or came short
inline constexpr int32_t CFB_ERR_MEMORY = 5;         // an allocation failed
inline constexpr int32_t CFB_ERR_ARGUMENT = 6;       // bad argument, or not allowed in this mode
inline constexpr int32_t CFB_ERR_DAMAGED = 8;        // a broken chain, table or directory
inline constexpr int32_t CFB_ERR_NOT_STORAGE = 9;
inline constexpr int32_t CFB_ERR_NOT_STREAM = 10;
inline constexpr int32_t CFB_ERR_NOT_FOUND = 11;
inline constexpr int32_t CFB_ERR_PROPERTY_TYPE = 12;  // a property type the writer cannot encode
inline constexpr int32_t CFB_ERR_END_OF_STREAM = 15;

// Modes of a file and of every handle under it.
inline constexpr int32_t CFB_MODE_READ = 0;
inline constexpr int32_t CFB_MODE_WRITE = 1;
inline constexpr int32_t CFB_MODE_READWRITE = 2;

// Seek origins.
inline constexpr int32_t CFB_SEEK_SET = 0;
inline constexpr int32_t CFB_SEEK_CUR = 1;
inline constexpr int32_t CFB_SEEK_END = 2;

// Kinds in CfbEntryInfo.
inline constexpr int32_t CFB_KIND_STORAGE = 0;
inline constexpr int32_t CFB_KIND_STREAM = 1;

// One child of a storage, as cfb_list_entries lists it.
struct CfbEntryInfo {
  char16_t* name;       // zero-terminated, owned by the list
  int32_t kind;         // CFB_KIND_STORAGE (the root included) or CFB_KIND_STREAM
  uint32_t state_bits;  // as stored in the entry
  uint32_t reserved1;
  uint64_t size;
  int32_t creation_time;      // seconds since 1970, 0 when the entry holds none
  int32_t modification_time;  // seconds since 1970, 0 when the entry holds none
  int32_t mode;               // the file's mode
  GUID clsid;
  uint32_t reserved2;
};

// Files. Paths are zero-terminated UTF-16.
int32_t cfb_open_file(const char16_t* path, int32_t mode, CfbFile** file);
// sector_size 0 means 512; any other must be a power of two (4096 makes a version 4 file).
int32_t cfb_create_file(const char16_t* path, int32_t mode, CfbFile** file, uint32_t sector_size);
// Writes a created or changed file back, closes every handle under it and frees it; *file becomes
// null even when the write-back fails.
int32_t cfb_close_file(CfbFile** file);
// Closes every handle under a file and frees it without writing anything back: a file created over an
// existing one leaves that file as it was, and one created where nothing was leaves nothing there.
int32_t cfb_abandon_file(CfbFile** file);
int32_t cfb_get_root_storage(CfbFile* file, CfbStorage** storage);

// Storages. Names are zero-terminated UTF-16 of at most 31 units, found regardless of the case of a-z.
int32_t cfb_open_storage(CfbStorage* parent, const char16_t* name, CfbStorage** storage);
int32_t cfb_create_storage(CfbStorage* parent, const char16_t* name, CfbStorage** storage);
// Closes every handle opened under the storage first; the root storage is closed only with its file.
int32_t cfb_close_storage(CfbStorage** storage);
int32_t cfb_count_entries(CfbStorage* storage, int32_t* count);
// Children in tree order (subtree root, its left subtree, then its right subtree); no children gives
// count 0 and no array.
int32_t cfb_list_entries(CfbStorage* storage, CfbEntryInfo** entries, int32_t* count);
int32_t cfb_free_entry_list(CfbEntryInfo** entries, int32_t count);

// Streams.
int32_t cfb_open_stream(CfbStorage* storage, const char16_t* name, CfbStream** stream);
int32_t cfb_create_stream(CfbStorage* storage, const char16_t* name, CfbStream** stream);
int32_t cfb_close_stream(CfbStream** stream);
// *length: bytes asked in, bytes moved out. Reading at or past the end gives CFB_ERR_END_OF_STREAM.
int32_t cfb_read(CfbStream* stream, void* buffer, uint32_t* length);
// A position past the end first fills the gap with zero bytes.
int32_t cfb_write(CfbStream* stream, const void* buffer, uint32_t* length);
int32_t cfb_seek64(CfbStream* stream, int64_t offset, int32_t origin);
int32_t cfb_seek(CfbStream* stream, int32_t offset, int32_t origin);
// The low 32 bits of size minus position.
int32_t cfb_remaining(CfbStream* stream, uint32_t* count);
int32_t cfb_write_u16(CfbStream* stream, uint16_t value);
int32_t cfb_write_u32(CfbStream* stream, uint32_t value);

// Summary property sets written at the close of a changed file: a set of up to 20 properties whose
// types follow from their identifiers; properties without a type of their kind are dropped.
inline constexpr int32_t CFB_PROPSET_SUMMARY = 1;           // SummaryInformation
inline constexpr int32_t CFB_PROPSET_DOCUMENT_SUMMARY = 2;  // DocumentSummaryInformation
inline constexpr int32_t CFB_PROPSET_MAX_PROPERTIES = 20;

int32_t cfb_property_set_new(int32_t kind, CfbPropertySet** set);
int32_t cfb_property_set_free(CfbPropertySet** set);
int32_t cfb_property_set_add_i16(CfbPropertySet* set, uint32_t id, int16_t value);
int32_t cfb_property_set_add_i32(CfbPropertySet* set, uint32_t id, int32_t value);
int32_t cfb_property_set_add_bool(CfbPropertySet* set, uint32_t id, bool value);
int32_t cfb_property_set_add_string(CfbPropertySet* set, uint32_t id, const char* value);  // 8-bit text
int32_t cfb_property_set_add_time(CfbPropertySet* set, uint32_t id, int32_t seconds_since_1970);
int32_t cfb_property_set_add_clipboard(CfbPropertySet* set, uint32_t id, const void* bytes, uint32_t count);
// Writes the set into the stream from position 0.
int32_t cfb_write_property_set(CfbPropertySet* set, CfbStream* stream);
// Hands the set to the file's slot of its kind (freeing a set held there before); it is written into
// the stream at the close of the file. The stream must stay open until then.
int32_t cfb_attach_property_set(CfbFile* file, CfbPropertySet* set, CfbStream* stream);

// The object through which the DGN toolkit reads and writes V8 files: a stack of open storages whose
// bottom is the root, and one current stream. Operations report success as true.
class CfbStorageStack {
 public:
  virtual void Destroy();
  // Closes every storage and the file, writing a created or changed file back; false when that
  // write-back failed. The stack stays to be destroyed.
  bool CloseFile();
  // Closes every storage and the file without writing it back (cfb_abandon_file).
  void AbandonFile();
  virtual bool IsOpen();
  virtual bool CreateStorage(const char16_t* name);
  virtual bool CreateStorageA(const char* name);
  virtual bool OpenStorage(const char16_t* name);
  virtual bool OpenStorageA(const char* name);
  virtual bool CloseStorage();
  // Enumerates the children of the top storage: returns 2 for a stream, 1 for a storage and writes the
  // name in the 8-bit code page into name (capacity bytes with the terminator); 0 at the end, when the
  // next call begins anew. Each call adds 1 to *index.
  virtual int32_t NextEntry(int32_t* index, char* name, size_t capacity);
  virtual bool CreateStream(const char16_t* name);
  virtual bool CreateStreamA(const char* name);
  virtual bool OpenStream(const char16_t* name);
  virtual bool OpenStreamA(const char* name);
  virtual bool CloseStream();
  virtual uint32_t RemainingSize();
  virtual bool Seek(int32_t offset);
  virtual bool Read(void* buffer, uint32_t length, uint32_t* count);
  virtual bool Write(const void* buffer, uint32_t length);
  // The current stream's handle (for the property-set writer), or null.
  CfbStream* GetCurrentStream() const { return stream_; }

  static constexpr int kMaxDepth = 10;  // the root and nine storages

 protected:
  CfbStorageStack() = default;
  virtual ~CfbStorageStack();

 private:
  void CloseStoragesAboveRoot();
  friend CfbStorageStack* cfb_stack_open(const char16_t* path, int32_t writable);
  friend CfbStorageStack* cfb_stack_create(const char16_t* path);
  bool Push(CfbStorage* storage);
  void FreeListing();

  CfbFile* file_ = nullptr;
  CfbStorage* storages_[kMaxDepth] = {};
  int32_t depth_ = 0;
  CfbStream* stream_ = nullptr;
  bool writable_ = false;
  bool open_ = false;
  CfbEntryInfo* listing_ = nullptr;
  int32_t listing_count_ = -1;  // -1: no enumeration in progress
};

// Null on failure. writable nonzero opens read-write.
CfbStorageStack* cfb_stack_open(const char16_t* path, int32_t writable);
CfbStorageStack* cfb_stack_create(const char16_t* path);
