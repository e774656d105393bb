#include "compressed_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "kernel/code_pages.h"
#include "stream_open.h"

namespace prism {

namespace {

// The longest stored form the reader takes: a full block of incompressible data deflates to a little
// more than the block.
const uLong kMaxStoredLength = compressBound(kCompressedBlockSize);

void PutWord(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetWord(const uint8_t* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// Reads exactly 4 bytes: S_OK, S_FALSE for a short read, or the stream's failure.
HRESULT ReadWord(IStream* stream, uint32_t* v) {
  uint8_t bytes[4];
  ULONG got = 0;
  HRESULT hr = stream->Read(bytes, 4, &got);
  if (FAILED(hr)) return hr;
  if (got != 4) return S_FALSE;
  *v = GetWord(bytes);
  return S_OK;
}

}  // namespace

GCompressedStream::GCompressedStream(IStream* underlying, bool for_writing)
    : underlying_(underlying), forWriting_(for_writing) {
  if (underlying_) underlying_->AddRef();
  packedCapacity_ = kCompressedBlockSize + kCompressedBlockSize / 10 + 12;
  block_.reset(new (std::nothrow) uint8_t[kCompressedBlockSize]);
  packed_.reset(new (std::nothrow) uint8_t[packedCapacity_]);
}

GCompressedStream::~GCompressedStream() {
  if (forWriting_ && !finished_) Finish();
  if (underlying_) underlying_->Release();
}

HRESULT GCompressedStream::PutAll(const void* pv, ULONG cb) {
  ULONG put = 0;
  HRESULT hr = underlying_->Write(pv, cb, &put);
  if (FAILED(hr)) return hr;
  return put == cb ? S_OK : STG_E_WRITEFAULT;
}

HRESULT GCompressedStream::FlushBlock() {
  if (!underlying_ || !block_ || !packed_ || failed_) return E_FAIL;
  if (pending_ == 0) return S_OK;
  uLongf stored = packedCapacity_;
  // A block is always stored deflated: a reader cannot tell a plain block from a deflated one.
  if (compress(packed_.get(), &stored, block_.get(), pending_) != Z_OK) {
    failed_ = true;
    return E_FAIL;
  }
  uint8_t header[8];
  PutWord(header, pending_);
  PutWord(header + 4, static_cast<uint32_t>(stored));
  HRESULT hr = PutAll(header, 8);
  if (SUCCEEDED(hr)) hr = PutAll(packed_.get(), static_cast<ULONG>(stored));
  if (FAILED(hr)) {
    failed_ = true;
    return hr;
  }
  pending_ = 0;
  return S_OK;
}

HRESULT GCompressedStream::Write(const void* pv, ULONG cb, ULONG* written) {
  if (written) *written = 0;
  if (!underlying_ || !block_ || !pv || failed_ || finished_) return E_FAIL;
  const auto* from = static_cast<const uint8_t*>(pv);
  ULONG taken = 0;
  while (taken < cb) {
    uint32_t n = std::min<uint32_t>(cb - taken, kCompressedBlockSize - pending_);
    std::memcpy(block_.get() + pending_, from + taken, n);
    pending_ += n;
    taken += n;
    if (pending_ == kCompressedBlockSize && FAILED(FlushBlock())) {
      if (written) *written = taken - n;
      return E_FAIL;
    }
  }
  if (written) *written = taken;
  return S_OK;
}

HRESULT GCompressedStream::Commit(DWORD flags) {
  if (!underlying_ || FAILED(FlushBlock())) return E_FAIL;
  return underlying_->Commit(flags);
}

HRESULT GCompressedStream::Finish() {
  if (finished_) return failed_ ? E_FAIL : S_OK;
  HRESULT hr = FlushBlock();
  finished_ = true;
  if (FAILED(hr)) return hr;
  uint8_t marker[12];
  PutWord(marker, 0);
  PutWord(marker + 4, 0);
  PutWord(marker + 8, kCompressedEndWord);
  hr = PutAll(marker, 12);
  if (FAILED(hr)) failed_ = true;
  return hr;
}

// Decodes the next block into the block buffer: S_OK, S_FALSE at the end marker or a refused header
// (the read stops there), else a failure.
HRESULT GCompressedStream::NextBlock() {
  uint32_t plain = 0, stored = 0;
  HRESULT hr = ReadWord(underlying_, &plain);
  if (hr == S_OK) hr = ReadWord(underlying_, &stored);
  if (hr != S_OK || plain == 0 || plain > kCompressedBlockSize || stored == 0 || stored > kMaxStoredLength) {
    ended_ = true;
    return FAILED(hr) ? hr : S_FALSE;
  }
  ULONG got = 0;
  hr = underlying_->Read(packed_.get(), stored, &got);
  if (FAILED(hr) || got != stored) return E_FAIL;
  uLongf out = kCompressedBlockSize;
  if (uncompress(block_.get(), &out, packed_.get(), stored) != Z_OK || out != plain) return E_FAIL;
  available_ = plain;
  readPos_ = 0;
  return S_OK;
}

HRESULT GCompressedStream::Read(void* pv, ULONG cb, ULONG* read) {
  if (read) *read = 0;
  if (!underlying_ || !block_ || !packed_ || !pv) return E_FAIL;
  auto* to = static_cast<uint8_t*>(pv);
  ULONG done = 0;
  while (done < cb) {
    if (available_ == 0) {
      HRESULT hr = ended_ ? S_FALSE : NextBlock();
      if (hr == S_FALSE) {
        if (read) *read = done;
        return done ? S_OK : E_FAIL;
      }
      if (hr != S_OK) {
        if (read) *read = done;
        return hr;
      }
    }
    uint32_t n = std::min<uint32_t>(available_, cb - done);
    std::memcpy(to + done, block_.get() + readPos_, n);
    readPos_ += n;
    available_ -= n;
    done += n;
  }
  if (read) *read = done;
  return S_OK;
}

HRESULT GCompressedStream::Stat(STATSTG* stat, DWORD flags) {
  if (!underlying_) return E_NOINTERFACE;
  if (!stat) return E_INVALIDARG;
  HRESULT hr = underlying_->Stat(stat, flags);
  if (FAILED(hr)) return hr;
  ULARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  if (FAILED(underlying_->Seek(zero, STREAM_SEEK_CUR, &position))) return E_FAIL;
  underlying_->Seek(zero, STREAM_SEEK_SET, nullptr);
  uint64_t total = 0;
  uint32_t plain = 0, stored = 0;
  while (ReadWord(underlying_, &plain) == S_OK && plain != 0 && ReadWord(underlying_, &stored) == S_OK) {
    LARGE_INTEGER skip{};
    skip.QuadPart = stored;
    if (FAILED(underlying_->Seek(skip, STREAM_SEEK_CUR, nullptr))) break;
    total += plain;
  }
  stat->cbSize.QuadPart = total;
  LARGE_INTEGER back{};
  back.QuadPart = static_cast<LONGLONG>(position.QuadPart);
  underlying_->Seek(back, STREAM_SEEK_SET, nullptr);
  return S_OK;
}

GCompressedStream* CreateGCompressedStream(IStorage* storage, const OLECHAR* name, bool create) {
  if (!storage) return nullptr;
  IStream* underlying = GOpenStream(storage, name, create);
  auto* stream = new (std::nothrow) GCompressedStream(underlying, create);
  if (underlying) underlying->Release();
  return stream;
}

GCompressedStream* CreateGCompressedStream(IStorage* storage, const char* name, bool create) {
  std::u16string wide = lumen::MultiByteToUtf16(CP_ACP, name ? name : "");
  return CreateGCompressedStream(storage, wide.c_str(), create);
}

}  // namespace prism
