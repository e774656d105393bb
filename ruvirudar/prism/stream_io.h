// Whole reads and writes of values on an IStream, as the record and style stream forms make them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "storage/storage.h"

namespace prism::stream_io {

// Up to n bytes; *got says how many came before the end of the stream.
inline HRESULT ReadUpTo(IStream* stream, void* to, size_t n, size_t* got) {
  auto* at = static_cast<uint8_t*>(to);
  *got = 0;
  while (*got < n) {
    ULONG want = static_cast<ULONG>(std::min<size_t>(n - *got, 0x40000000)), read = 0;
    HRESULT hr = stream->Read(at + *got, want, &read);
    if (FAILED(hr)) return hr;
    if (read == 0) break;
    *got += read;
  }
  return S_OK;
}

// Exactly n bytes; E_FAIL when the stream ends first.
inline HRESULT ReadExact(IStream* stream, void* to, size_t n) {
  size_t got = 0;
  HRESULT hr = ReadUpTo(stream, to, n, &got);
  return FAILED(hr) ? hr : got == n ? S_OK : E_FAIL;
}

template <class T>
HRESULT ReadValue(IStream* stream, T* value) {
  return ReadExact(stream, value, sizeof(T));
}

// The write's failure, or STG_E_WRITEFAULT when fewer bytes were taken.
inline HRESULT Put(IStream* stream, const void* data, size_t n) {
  if (n == 0) return S_OK;
  ULONG written = 0;
  HRESULT hr = stream->Write(data, static_cast<ULONG>(n), &written);
  if (FAILED(hr)) return hr;
  return written == n ? S_OK : STG_E_WRITEFAULT;
}

template <class T>
HRESULT PutValue(IStream* stream, const T& value) {
  return Put(stream, &value, sizeof(T));
}

}  // namespace prism::stream_io
