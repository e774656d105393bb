/*
 * Shares file contents as memory through two kinds of state: mapping objects reached by handle,
 * and a process-wide table of view addresses. Creating a mapping settles its size and access and
 * takes a descriptor of its own; each view is then checked against these before mmap. The table
 * remembers the length of a view, which munmap needs but UnmapViewOfFile is not given.
 */
#include "file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "files.h"
#include "handles.h"
#include "virtual_memory.h"

namespace {

class FileMapping : public lumen::KernelObject {
 public:
  FileMapping(int fd, uint64_t size, bool writable) : fd_(fd), size_(size), writable_(writable) {}
  ~FileMapping() override { close(fd_); }
  int fd() const { return fd_; }
  uint64_t size() const { return size_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  uint64_t size_;
  bool writable_;
};

std::mutex g_viewsMutex;
// Allocated once and never destroyed, so views can still be unmapped while static objects are
// being destroyed at exit. Every access needs g_viewsMutex.
std::map<uintptr_t, size_t>& Views() {
  static auto* views = new std::map<uintptr_t, size_t>;
  return *views;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD size_high, DWORD size_low,
                          LPCSTR name) {
  int fd = lumen::DescriptorOfFile(file);
  if (fd < 0 || name || (protect != PAGE_READONLY && protect != PAGE_READWRITE)) {
    SetLastError(fd < 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return nullptr;
  }
  uint64_t size = uint64_t(size_high) << 32 | size_low;
  if (size == 0) size = static_cast<uint64_t>(st.st_size);
  if (size == 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  bool writable = protect == PAGE_READWRITE;
  // Only a writable mapping may grow the file; a read-only one larger than the file is refused.
  if (size > static_cast<uint64_t>(st.st_size)) {
    if (!writable || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      SetLastError(writable ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  // The duplicate lets the mapping outlive the caller's file handle; FileMapping's destructor
  // closes it.
  int own = dup(fd);
  if (own < 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return nullptr;
  }
  return lumen::RegisterKernelObject(std::make_shared<FileMapping>(own, size, writable));
}

LPVOID MapViewOfFileEx(HANDLE handle, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes,
                       LPVOID base_hint) {
  auto mapping = lumen::FindKernelObjectOf<FileMapping>(handle);
  if (!mapping) return nullptr;
  uint64_t offset = uint64_t(offset_high) << 32 | offset_low;
  bool write = access & FILE_MAP_WRITE;
  // Refusing an offset beyond the end here keeps the subtractions below from wrapping around.
  if (offset % kAllocationGranularity || offset > mapping->size() || (write && !mapping->writable())) {
    SetLastError(write && !mapping->writable() ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Zero bytes means the rest of the mapping: size 0x50000 at offset 0x10000 gives 0x40000.
  if (bytes == 0) bytes = static_cast<SIZE_T>(mapping->size() - offset);
  if (bytes > mapping->size() - offset) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* view = mmap(base_hint, bytes, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, mapping->fd(),
                    static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_viewsMutex);
  Views()[reinterpret_cast<uintptr_t>(view)] = bytes;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  // The lock covers both munmap and erase. Once unmapped, the address may be given to a new view
  // at once, and that view's record must not be added before the old one is erased.
  std::lock_guard<std::mutex> lock(g_viewsMutex);
  auto it = Views().find(reinterpret_cast<uintptr_t>(base));
  if (it == Views().end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  munmap(const_cast<void*>(base), it->second);
  Views().erase(it);
  return TRUE;
}
