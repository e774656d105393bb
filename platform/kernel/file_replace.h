// Saving a file so that a failure at any moment leaves either the old file or the new one whole: the
// new content goes into a fresh file beside the target, which is flushed to disc and then renamed
// over the target. And the advisory lock that writers of one shared file take around their
// read-modify-write, so that two of them cannot overwrite each other's changes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumen {

// One replacement of a file (native paths). Destroying it uncommitted removes the new file and
// leaves the target as it was.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the new file, exclusively and hidden (".<name>.<random>.tmp" in the target's folder, so
  // that searches for the target's name do not meet it), with the permissions of an existing target.
  // The new file stays locked (flock) while it is being written, which tells it from the new files
  // that writers killed on the way left behind; those of the target are removed first. False with
  // errno set; a target that is a folder gives EISDIR.
  bool Begin(const std::string& target);
  // The descriptor to write the new content to, -1 when none was begun.
  int fd() const { return fd_; }
  // Writes to the new file in full and starts the disc's writeback of what has been written, so that
  // the flush at Commit finds little left to do and a large save does not wait for it at the end.
  // False with errno set when a write fails.
  bool Write(const void* data, size_t size);
  // Flushes the new file, renames it over the target and makes the rename durable. False with errno
  // set when that fails: the new file is removed and the target is untouched.
  bool Commit();
  // Removes the new file, if one was begun and not committed.
  void Abandon();

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  uint64_t written_ = 0;        // bytes written through Write
  uint64_t written_back_ = 0;  // of which the writeback has been started
};

// An exclusive advisory lock (flock) on a folder, held while the object lives. A lock on the folder
// rather than on the file survives the rename that replaces the file, and needs no lock file.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Waits up to `timeout` for the lock on the native folder. False with errno set (EWOULDBLOCK when
  // another holder kept it that long).
  bool Acquire(const std::string& folder, std::chrono::milliseconds timeout);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Removes the new files of replacements that no living writer holds any longer (their writer was
// killed before it could commit or abandon them): those of the target `name` in the native folder,
// or of every file of the folder when `name` is empty. Files being written are left alone.
void RemoveStaleReplacements(const std::string& folder, const std::string& name = {});

// The folder part of a native path ("." for a bare name, "/" for a file at the root).
std::string FolderOfNativePath(const std::string& path);
// Flushes a folder's entries to disc, so that a rename or a new file in it survives a power loss.
void SyncFolder(const std::string& folder);

}  // namespace lumen
