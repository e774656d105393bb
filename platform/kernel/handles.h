// Kernel object handles: the table behind CloseHandle. A handle is a small number that names a live
// object; a closed or made-up handle is reported as ERROR_INVALID_HANDLE, never followed.
#pragma once

#include <memory>

#include "wintypes.h"

BOOL CloseHandle(HANDLE handle);

namespace lumen {

// Base of every object a kernel handle can name (files, find searches, ...).
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // False for objects that have their own closing call (FindClose) and refuse CloseHandle.
  virtual bool ClosedByCloseHandle() const { return true; }
};

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);
// The object named by the handle, or null (last error ERROR_INVALID_HANDLE) when there is none or it
// is of another kind.
std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle);
template <typename T>
std::shared_ptr<T> FindKernelObjectOf(HANDLE handle) {
  std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(FindKernelObject(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}
// Removes the handle; the object goes when its last user lets go of it.
bool UnregisterKernelObject(HANDLE handle);

}  // namespace lumen
