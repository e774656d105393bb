// IMalloc, the allocator interface: memory handed out and taken back through one object.
#pragma once

#include "com/unknown.h"

struct IMalloc : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000002-0000-0000-C000-000000000046}");
  virtual void* Alloc(SIZE_T cb) = 0;
  virtual void* Realloc(void* pv, SIZE_T cb) = 0;
  virtual void Free(void* pv) = 0;
  virtual SIZE_T GetSize(void* pv) = 0;
  virtual int DidAlloc(void* pv) = 0;
  virtual void HeapMinimize() = 0;

 protected:
  ~IMalloc() = default;
};
using LPMALLOC = IMalloc*;
inline constexpr IID IID_IMalloc = IMalloc::kIid;
