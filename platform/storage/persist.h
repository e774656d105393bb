// IPersist and IPersistStream: objects that name their class and save themselves into a stream and
// load from one, as OleSaveToStream and OleLoadFromStream drive them.
#pragma once

#include "storage/storage.h"

struct IPersist : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000010C-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;

 protected:
  ~IPersist() = default;
};

struct IPersistStream : IPersist {
  LUMEN_INTERFACE(IPersist, "{00000109-0000-0000-C000-000000000046}");
  // S_OK when the object changed since it was last saved, S_FALSE when not.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* pStm) = 0;
  virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
  // The bytes Save will write at most.
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;

 protected:
  ~IPersistStream() = default;
};
using LPPERSISTSTREAM = IPersistStream*;

inline constexpr IID IID_IPersist = IPersist::kIid;
inline constexpr IID IID_IPersistStream = IPersistStream::kIid;
