// One hive kept in a REGEDIT4 text file. Changes are made under an flock()ed lock file after reloading
// what other processes wrote, and saved atomically (temporary file, fsync, rename), so that concurrent
// writers lose nothing and a crash never leaves a half-written hive. Reads reload when the file changed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "key_tree.h"

namespace lumen::registry {

// A hive file that could not be read. The file is renamed aside (kept_as) and never overwritten.
struct HiveProblem {
  std::string file;
  size_t line = 0;  // 0 when the problem is not in one line
  std::string message;
  std::string kept_as;  // empty when the file could not be moved aside
};

class HiveFile {
 public:
  // `root_name` is the section root in the file ("HKEY_LOCAL_MACHINE"); `private_to_user` makes the
  // folder 0700 and the file 0600. `prepare` runs on every tree read or made empty (for the keys a hive
  // always has). Problems are appended to `problems`.
  HiveFile(std::string root_name, std::string folder, std::string file_name, bool private_to_user,
           std::function<void(KeyTree&)> prepare, std::vector<HiveProblem>* problems);
  ~HiveFile();
  HiveFile(const HiveFile&) = delete;
  HiveFile& operator=(const HiveFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& root_name() const { return root_name_; }

  // The tree, reloaded first when the file changed since it was read.
  KeyTree& Current();

  // Applies `change` to the up-to-date tree while holding the lock, and saves when it sets `*changed`.
  // Returns the change's result, or the save's error (the tree then reverts to the file). Inside a
  // batch the save waits for the batch's end.
  LONG Modify(const std::function<LONG(KeyTree& tree, bool* changed)>& change);

  // A batch holds the saves of the changes made until its end, so that many values cost one write of
  // the file. The lock is taken at the first change and kept to the end, so that no other writer's
  // change comes between the reload and the save. Batches nest; the outermost EndBatch saves and gives
  // the save's error (the tree then reverts to the file).
  void BeginBatch() { ++batch_depth_; }
  LONG EndBatch();

  // Counts every change of the tree in memory (load, reload, change), for caches of its contents.
  uint64_t generation() const { return generation_; }

  // Makes the last rename durable.
  LONG Flush();

 private:
  struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  class Lock;

  bool StampOfPath(Stamp* stamp, int* error) const;
  void Refresh(Lock* held);
  void Load(Lock* held);
  void StartEmpty();
  void Damaged(Lock* held, const Stamp& stamp, size_t line, const std::string& message);
  LONG Save();
  LONG SaveOrRevert();
  LONG MakeFolder();
  LONG TakeLock(std::unique_ptr<Lock>* lock);

  std::string root_name_;
  std::string folder_;
  std::string path_;
  std::string lock_path_;
  bool private_to_user_;
  std::function<void(KeyTree&)> prepare_;
  std::vector<HiveProblem>* problems_;

  std::unique_ptr<KeyTree> tree_;
  bool loaded_ = false;
  Stamp stamp_;  // of the file content in tree_
  // The loaded file stays open so that its inode number cannot be reused by a later file, which keeps
  // the (device, inode) check of the stamp reliable.
  int held_fd_ = -1;
  // The file exists but could not be read or moved aside: writing would destroy it.
  LONG blocked_ = 0;
  uint64_t generation_ = 0;
  unsigned temp_counter_ = 0;
  int batch_depth_ = 0;
  std::unique_ptr<Lock> batch_lock_;  // held from the first change of a batch to its end
  bool batch_changed_ = false;
};

}  // namespace lumen::registry
