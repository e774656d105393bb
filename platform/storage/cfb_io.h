// The byte store under a compound file: a file on disk or any ILockBytes. Every access of the
// library goes through this table, so that the format code never knows where the bytes live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct ILockBytes;

namespace lumen::cfb {

class CfbIo {
 public:
  virtual ~CfbIo() = default;
  // Bytes read (fewer at the end of the store), or -1 on failure.
  virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
  // All bytes or failure.
  virtual bool WriteAt(uint64_t offset, const void* buffer, size_t count) = 0;
  // -1 on failure.
  virtual int64_t Size() = 0;
  virtual bool SetSize(uint64_t size) = 0;
  virtual bool Flush() = 0;
  // Bytes the store can still take, or -1 when it cannot tell.
  virtual int64_t AvailableSpace() { return -1; }
};

// How a file open failed, for callers that report more than the library's result codes.
enum class IoOpenError { kNone, kNotFound, kPathNotFound, kAccessDenied, kExists, kTooManyFiles, kOther };

enum class FileOpenMode {
  kRead,         // existing file, read only
  kReadWrite,    // existing file
  kCreate,       // create or truncate, read-write
  kCreateNew,    // create, failing when the file exists
};

// A file by its native (UTF-8) path.
std::unique_ptr<CfbIo> OpenFileIo(const std::string& path, FileOpenMode mode, IoOpenError* error);
// The file's identity (device and inode) for share checks; false when it cannot be had.
bool FileIdentity(const std::string& path, uint64_t* device, uint64_t* inode);
// Whether the path exists (anything at all).
bool PathExists(const std::string& path);
bool RemoveFile(const std::string& path);
// The file a path names when it is an existing regular file, with every link followed; empty when
// there is none, or when this process may not write it.
std::string ExistingFileToReplace(const std::string& path);
// Replaces target by source in one step, giving source the permissions target had.
bool ReplaceFile(const std::string& source, const std::string& target);
// The path made absolute against the current folder.
std::string AbsolutePath(const std::string& path);
// A path as callers pass it (native, or a Windows path) as the absolute native path of the file;
// empty when it maps to nothing.
std::string FilePath(std::u16string_view path);
// A new empty file in the folder of near (or the temporary folder when near is empty), opened for
// writing; its path goes to *path.
std::unique_ptr<CfbIo> CreateTempFileIo(const std::string& near, std::string* path);
// The file that a create of path writes: path itself when no file is there; else a new file beside
// the file path names, whose path goes to *temp and which is to take the place of *replace once it
// is complete, so that the old file stays whole until then.
std::unique_ptr<CfbIo> CreateFileIo(const std::string& path, std::string* temp, std::string* replace,
                                    IoOpenError* error);
// Seconds since 1970.
int64_t CurrentTime();
// 100-nanosecond units since 1601.
uint64_t CurrentFileTime();

// Called before every write, size change and flush of a file on disk (none by default): the crash
// tests stop the process there to see what a kill at that moment leaves behind.
using FileChangeHook = void (*)();
void SetFileChangeHook(FileChangeHook hook);

// An ILockBytes; the store keeps a reference of its own.
std::unique_ptr<CfbIo> LockBytesIo(ILockBytes* bytes);

}  // namespace lumen::cfb
