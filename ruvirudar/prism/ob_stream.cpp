#include "ob_stream.h"

#include <cstdio>
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "kernel/code_pages.h"

namespace prism {

namespace {
constexpr size_t kFormatLimit = 8192;

ULONG SafeProduct(ULONG size, ULONG count) {
  uint64_t n = static_cast<uint64_t>(size) * count;
  return n > 0xFFFFFFFFu ? 0 : static_cast<ULONG>(n);
}
}  // namespace

DWORD OBStreamMode(DWORD flags, DWORD share) {
  DWORD access = flags & 3;
  DWORD mode = (access == STGM_WRITE || access == STGM_READWRITE) ? access : STGM_READ;
  switch (share) {
    case STGM_SHARE_EXCLUSIVE:
    case STGM_SHARE_DENY_WRITE:
    case STGM_SHARE_DENY_READ:
    case STGM_SHARE_DENY_NONE: mode |= share; break;
    default: break;
  }
  if (flags & kOBCreate) mode |= STGM_CREATE;
  return mode;
}

bool IOBStream::Open(const char* name, DWORD access, DWORD share) {
  Close();
  if (!storage_ || !name) return false;
  std::u16string wide = lumen::MultiByteToUtf16(CP_ACP, name);
  if (wide.size() > 260) wide.resize(260);
  storage_->OpenStream(wide.c_str(), nullptr, OBStreamMode(access, share), 0, &stream_);
  return stream_ != nullptr;
}

bool IOBStream::Open(const OLECHAR* name, DWORD flags, DWORD share) {
  Close();
  if (!storage_ || !name) return false;
  DWORD mode = OBStreamMode(flags, share);
  if (flags & kOBCreate)
    storage_->CreateStream(name, mode, 0, 0, &stream_);
  else
    storage_->OpenStream(name, nullptr, mode, 0, &stream_);
  return stream_ != nullptr;
}

bool IOBStream::Close() {
  if (stream_) stream_->Release();
  stream_ = nullptr;
  return true;
}

HRESULT IOBStream::Commit() { return stream_ ? stream_->Commit(0) : E_FAIL; }

ULONG IOBStream::Tell() { return Seek(0, STREAM_SEEK_CUR); }

ULONG IOBStream::Seek(LONG offset, DWORD origin) {
  if (!stream_) return 0;
  LARGE_INTEGER move{};
  move.QuadPart = offset;
  ULARGE_INTEGER at{};
  if (FAILED(stream_->Seek(move, origin, &at))) return 0;
  return static_cast<ULONG>(at.QuadPart);
}

ULONG IOBStream::ReadItems(void* buffer, ULONG size, ULONG count) {
  return ReadBytes(buffer, SafeProduct(size, count));
}

ULONG IOBStream::ReadBytes(void* buffer, ULONG n) {
  ULONG got = 0;
  if (stream_ && buffer) stream_->Read(buffer, n, &got);
  return got;
}

ULONG IOBStream::WriteItems(const void* buffer, ULONG size, ULONG count) {
  return WriteBytes(buffer, SafeProduct(size, count));
}

ULONG IOBStream::WriteBytes(const void* buffer, ULONG n) {
  ULONG put = 0;
  if (stream_ && buffer) stream_->Write(buffer, n, &put);
  return put;
}

ULONG IOBStream::PrintF(const char* format, ...) {
  if (!format) return 0;
  std::vector<char> text(kFormatLimit + 1);
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  if (n < 0) return 0;
  return WriteBytes(text.data(), static_cast<ULONG>(std::min<size_t>(n, kFormatLimit)));
}

ULONG IOBStream::PrintF(const char16_t* format, ...) {
  if (!format) return 0;
  std::wstring wide_format;
  for (const char16_t* c = format; *c; ++c) wide_format.push_back(static_cast<wchar_t>(*c));
  std::vector<wchar_t> text(kFormatLimit + 1);
  va_list args;
  va_start(args, format);
  int n = std::vswprintf(text.data(), text.size(), wide_format.c_str(), args);
  va_end(args);
  text.back() = 0;
  if (n < 0) n = static_cast<int>(std::wcslen(text.data()));  // too long: what fitted
  std::u16string units;
  for (int i = 0; i < n && units.size() < kFormatLimit; ++i) units.push_back(static_cast<char16_t>(text[i]));
  return WriteBytes(units.data(), static_cast<ULONG>(units.size() * 2));
}

}  // namespace prism
