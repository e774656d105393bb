/*
 * Keeps a registry key tree in memory in step with one text file that other processes may replace.
 * Reads compare the file's stamp with that of the loaded tree and parse again on a difference.
 * Modify takes a lock file, refreshes the tree under it, applies the change and renames a complete
 * new file over the old one. In a batch, the lock and the unsaved changes are kept from the first
 * change to the outermost EndBatch. An unusable file gives an empty tree, and blocked_ then tells
 * whether changes are refused.
 */
#include "hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "kernel/files.h"
#include "regedit_format.h"

namespace lumen::registry {

namespace {

// A hive is a few hundred kilobytes; anything near this is not a hive we wrote.
constexpr off_t kMaxHiveBytes = 256 * 1024 * 1024;
// A writer holds the lock for one save (milliseconds); waiting longer means a stopped process.
constexpr auto kLockTimeout = std::chrono::seconds(20);

// Seconds are widened before the multiplication, so it is done in 64 bits: 2 s and 5 ns give
// 2000000005.
int64_t Ns(const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// Errors without a case of their own, such as a full disk (ENOSPC), become ERROR_CANTWRITE.
LONG ErrorOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    default:
      return ERROR_CANTWRITE;
  }
}

// `expected` is just a reservation. The loop reads to the end of the file and checks the limit
// again, because the file may have grown since its size was taken.
bool ReadAll(int fd, off_t expected, std::string* text) {
  text->clear();
  text->reserve(static_cast<size_t>(expected));
  char buffer[65536];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    text->append(buffer, static_cast<size_t>(n));
    if (text->size() > static_cast<size_t>(kMaxHiveBytes)) return false;
  }
}

std::string UtcStamp() {
  time_t now = time(nullptr);
  struct tm tm;
  gmtime_r(&now, &tm);
  char text[32];
  strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

}  // namespace

// Exclusive lock between processes, held for the life of the object. It is taken on a separate
// file because each save replaces the hive's inode, and a lock on the old inode would not stop a
// process that opens the new one.
class HiveFile::Lock {
 public:
  Lock() = default;
  ~Lock() {
    if (fd_ >= 0) close(fd_);  // closing releases the flock
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  LONG Acquire(const std::string& path, mode_t mode) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd_ < 0) return ErrorOfErrno(errno);
    auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
    auto pause = std::chrono::microseconds(50);
    // The non-blocking attempt allows a deadline, which a plain flock has not. Pauses double from
    // 50 microseconds (50, 100, 200 and so on) up to 2000, so short saves are noticed quickly
    // without spinning through long ones.
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return ErrorOfErrno(errno);
      if (std::chrono::steady_clock::now() > deadline) {
        std::fprintf(stderr, "lumen registry: %s is held by another process for too long; change refused\n",
                     path.c_str());
        return ERROR_CANTWRITE;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
    return ERROR_SUCCESS;
  }

 private:
  int fd_ = -1;
};

HiveFile::HiveFile(std::string root_name, std::string folder, std::string file_name, bool private_to_user,
                   std::function<void(KeyTree&)> prepare, std::vector<HiveProblem>* problems)
    : root_name_(std::move(root_name)),
      folder_(std::move(folder)),
      path_(folder_ + "/" + file_name),
      lock_path_(path_ + ".lock"),
      private_to_user_(private_to_user),
      prepare_(std::move(prepare)),
      problems_(problems) {}

HiveFile::~HiveFile() {
  // A batch still open when the registry is let go keeps its changes.
  if (batch_changed_) SaveOrRevert();
  if (held_fd_ >= 0) close(held_fd_);
}

// A missing file is a normal state: it returns true with the default stamp, and later calls
// compare equal until a file appears.
bool HiveFile::StampOfPath(Stamp* stamp, int* error) const {
  *stamp = Stamp{};
  struct stat st;
  if (stat(path_.c_str(), &st) != 0) {
    *error = errno;
    if (errno == ENOENT || errno == ENOTDIR) return true;
    stamp->size = -1;  // unreadable: a state of its own, so that it is not retried on every read
    return false;
  }
  stamp->exists = true;
  stamp->dev = st.st_dev;
  stamp->ino = st.st_ino;
  stamp->size = st.st_size;
  stamp->mtime_ns = Ns(st.st_mtim);
  stamp->ctime_ns = Ns(st.st_ctim);
  return true;
}

// The reference is good until the next reload, which replaces the whole tree object.
KeyTree& HiveFile::Current() {
  // Under a batch's lock the tree holds changes the file does not have yet: it is the hive.
  if (!batch_lock_) Refresh(nullptr);
  return *tree_;
}

void HiveFile::Refresh(Lock* held) {
  Stamp now;
  int error = 0;
  StampOfPath(&now, &error);
  if (loaded_ && now == stamp_) return;
  Load(held);
}

// The new tree takes over ids from the old one before replacing it. The generation is raised here
// too, as for any other change of content. Callers set stamp_ and blocked_ afterwards.
void HiveFile::StartEmpty() {
  auto tree = std::make_unique<KeyTree>();
  if (prepare_) prepare_(*tree);
  if (tree_) tree->AdoptIdsFrom(*tree_);
  tree_ = std::move(tree);
  if (held_fd_ >= 0) close(held_fd_);
  held_fd_ = -1;
  loaded_ = true;
  ++generation_;
}

// Pass the lock in `held` if the caller has it. flock treats a second open of the lock file as
// another holder, so taking it again here would wait for itself until the timeout.
void HiveFile::Load(Lock* held) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      int error = errno;
      StartEmpty();
      if (error == ENOENT || error == ENOTDIR) {
        stamp_ = Stamp{};
        blocked_ = ERROR_SUCCESS;
        return;
      }
      // Remembering the stamp of the unreadable path keeps Refresh from reopening it, and
      // reporting the problem again, on each access.
      int ignored = 0;
      StampOfPath(&stamp_, &ignored);
      blocked_ = ERROR_ACCESS_DENIED;
      problems_->push_back(HiveProblem{path_, 0, std::string("cannot open the file: ") + std::strerror(error), ""});
      std::fprintf(stderr, "lumen registry: cannot open %s: %s; the hive is empty and will not be written\n",
                   path_.c_str(), std::strerror(error));
      return;
    }
    // The stamp comes from the open descriptor, not the path, so it describes the file whose bytes
    // are parsed even if another process renames a new one into place meanwhile.
    struct stat st;
    fstat(fd, &st);
    Stamp stamp;
    stamp.exists = true;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime_ns = Ns(st.st_mtim);
    stamp.ctime_ns = Ns(st.st_ctim);

    std::string text;
    ParseError error;
    bool parsed = false;
    auto tree = std::make_unique<KeyTree>();
    if (st.st_size > kMaxHiveBytes || !ReadAll(fd, st.st_size, &text)) {
      error.message = "the file is unreadable or larger than 256 MiB";
    } else {
      parsed = ParseRegedit4(text, root_name_, tree.get(), &error);
    }
    if (!parsed) {
      close(fd);
      Lock own;
      Lock* lock = held;
      if (lock == nullptr && own.Acquire(lock_path_, private_to_user_ ? 0600 : 0644) == ERROR_SUCCESS) lock = &own;
      // Under the lock, make sure it is still the same file: another process may have replaced it.
      Stamp again;
      int stat_error = 0;
      StampOfPath(&again, &stat_error);
      // A different stamp means the failure concerned a file that has since been replaced, so the
      // new one is read instead of being moved aside. This happens at most twice.
      if (lock != nullptr && again != stamp && attempt < 2) continue;
      Damaged(lock, stamp, error.line, error.message);
      return;
    }
    tree->SetAllLastWrite(stamp.mtime_ns);
    if (prepare_) prepare_(*tree);
    if (tree_) tree->AdoptIdsFrom(*tree_);
    tree_ = std::move(tree);
    if (held_fd_ >= 0) close(held_fd_);
    // The descriptor stays open so that the inode cannot be freed and given to a new file, which
    // might then look unchanged in the stamp.
    held_fd_ = fd;
    stamp_ = stamp;
    loaded_ = true;
    blocked_ = ERROR_SUCCESS;
    ++generation_;
    return;
  }
}

// Moves an unparsable file aside so that its content survives the next save. Without the lock it
// is left in place, and blocked_ makes Modify refuse changes that would overwrite it.
void HiveFile::Damaged(Lock* lock, const Stamp& stamp, size_t line, const std::string& message) {
  HiveProblem problem{path_, line, message, ""};
  if (lock != nullptr) {
    std::string base = path_ + ".damaged-" + UtcStamp();
    std::string target = base;
    struct stat st;
    // rename would silently replace an existing target, so a free name is sought: the base name,
    // then "-2", "-3" and so on. lstat also counts a dangling symbolic link as taken.
    for (int n = 2; lstat(target.c_str(), &st) == 0 && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (rename(path_.c_str(), target.c_str()) == 0) problem.kept_as = target;
  }
  StartEmpty();
  if (problem.kept_as.empty()) {
    stamp_ = stamp;  // tried again only when the file changes
    blocked_ = ERROR_REGISTRY_CORRUPT;
  } else {
    // The path is now empty, which the default stamp describes; the hive is writable and the next
    // save creates a new file.
    stamp_ = Stamp{};
    blocked_ = ERROR_SUCCESS;
  }
  std::string where = line != 0 ? ", line " + std::to_string(line) : std::string();
  if (problem.kept_as.empty()) {
    std::fprintf(stderr,
                 "lumen registry: cannot read %s%s: %s; it could not be moved aside, so the hive is empty and "
                 "will not be written\n",
                 path_.c_str(), where.c_str(), message.c_str());
  } else {
    std::fprintf(stderr, "lumen registry: cannot read %s%s: %s; the file was kept as %s and the hive starts empty\n",
                 path_.c_str(), where.c_str(), message.c_str(), problem.kept_as.c_str());
  }
  problems_->push_back(std::move(problem));
}

LONG HiveFile::MakeFolder() {
  mode_t mode = private_to_user_ ? 0700 : 0755;
  // Creates each leading part in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the
  // leading slash.
  for (size_t i = 1; i <= folder_.size(); ++i) {
    if (i < folder_.size() && folder_[i] != '/') continue;
    std::string part = folder_.substr(0, i);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return ErrorOfErrno(errno);
  }
  struct stat st;
  // EEXIST is also reported when a plain file has the name, so the result is checked to be a
  // folder.
  if (stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_SUCCESS;
}

// Takes the file lock and brings the tree up to date under it.
LONG HiveFile::TakeLock(std::unique_ptr<Lock>* lock) {
  LONG rc = MakeFolder();
  if (rc != ERROR_SUCCESS) return rc;
  auto taken = std::make_unique<Lock>();
  rc = taken->Acquire(lock_path_, private_to_user_ ? 0600 : 0644);
  if (rc != ERROR_SUCCESS) return rc;
  // The refresh must follow the lock. A tree read earlier might lack another process's save, and
  // writing it back would undo that save.
  Refresh(taken.get());
  *lock = std::move(taken);
  return ERROR_SUCCESS;
}

// `change` reports through `changed` whether the tree must be saved, independently of its return
// code. A change that fails after altering the tree is therefore still saved, and a save error
// takes precedence over its code.
LONG HiveFile::Modify(const std::function<LONG(KeyTree& tree, bool* changed)>& change) {
  std::unique_ptr<Lock> lock;
  if (!batch_lock_) {
    LONG rc = TakeLock(&lock);
    if (rc != ERROR_SUCCESS) return rc;
  }
  // Checked after TakeLock, because the refresh there can set or clear it.
  if (blocked_ != ERROR_SUCCESS) return blocked_;
  bool changed = false;
  LONG rc = change(*tree_, &changed);
  if (!changed) return rc;
  ++generation_;
  if (batch_depth_ > 0) {
    batch_changed_ = true;
    // The first change in a batch hands its lock to the batch. Later ones find batch_lock_ set and
    // work on the same tree without reading the file again.
    if (lock) batch_lock_ = std::move(lock);
    return rc;
  }
  LONG saved = SaveOrRevert();
  return saved != ERROR_SUCCESS ? saved : rc;
}

LONG HiveFile::EndBatch() {
  if (batch_depth_ == 0 || --batch_depth_ > 0) return ERROR_SUCCESS;
  // The lock is released after the save, so no other writer gets in between. If the save fails,
  // all changes of the batch are dropped together.
  LONG rc = batch_changed_ ? SaveOrRevert() : ERROR_SUCCESS;
  batch_changed_ = false;
  batch_lock_.reset();
  return rc;
}

LONG HiveFile::SaveOrRevert() {
  LONG saved = Save();
  if (saved != ERROR_SUCCESS) loaded_ = false;  // the next access reads the file again, without the change
  return saved;
}

// Needs the lock held. The text goes to a temporary file in the same folder, is synced and then
// renamed, so readers, who take no lock, see either the old file or the complete new one.
LONG HiveFile::Save() {
  std::string text = WriteRegedit4(*tree_, root_name_);
  // The process id and a counter keep names apart between processes and between saves; O_EXCL
  // refuses a leftover of the same name.
  std::string temp = path_ + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++temp_counter_);
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, private_to_user_ ? 0600 : 0644);
  int error = 0;
  if (fd < 0) {
    error = errno;
  } else if (!WriteAllToDescriptor(fd, text.data(), text.size()) || fsync(fd) != 0 || rename(temp.c_str(), path_.c_str()) != 0) {
    // errno is kept before close and unlink can overwrite it.
    error = errno;
    close(fd);
    unlink(temp.c_str());
  }
  if (error != 0) {
    std::fprintf(stderr, "lumen registry: cannot save %s: %s\n", path_.c_str(), std::strerror(error));
    return ErrorOfErrno(error);
  }
  // The rename is made durable too, so that a change reported as done survives a power loss.
  int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  struct stat st;
  // The stamp is taken after the rename, which can change the file's ctime; an earlier one would
  // make the next access reload our own save.
  fstat(fd, &st);
  stamp_ = Stamp{true, st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)};
  if (held_fd_ >= 0) close(held_fd_);
  held_fd_ = fd;
  return ERROR_SUCCESS;
}

// File contents are synced by Save already, so just the folder entry is synced here. Changes of an
// open batch are not written.
LONG HiveFile::Flush() {
  int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return ERROR_SUCCESS;  // nothing was ever written
  fsync(dir);
  close(dir);
  return ERROR_SUCCESS;
}

}  // namespace lumen::registry
