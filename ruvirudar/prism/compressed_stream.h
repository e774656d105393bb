// The compressed stream of the display cache: an IStream that cuts what is written into blocks of up
// to 64 KB and deflates each with zlib's one-shot compress. A stream is written from empty to its end
// or read from its start to its end; it is never positioned.
//
// Stored form, all words 32-bit little-endian: blocks of (plainLength 1..65536, storedLength, the
// block as one zlib stream), then the end marker (0, 0, 0xEDEDEDED).
#pragma once

#include <cstdint>
#include <memory>

#include "com/unknown.h"
#include "storage/storage.h"

namespace prism {

inline constexpr uint32_t kCompressedBlockSize = 0x10000;
inline constexpr uint32_t kCompressedEndWord = 0xEDEDEDED;

class GCompressedStream final : public lumen::ComObject<IStream> {
 public:
  // `underlying` may be null: then every transfer answers E_FAIL. A stream made for writing writes
  // its end marker when it is finished; one made for reading never writes.
  GCompressedStream(IStream* underlying, bool for_writing);
  ~GCompressedStream() override;

  HRESULT Read(void* pv, ULONG cb, ULONG* read) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  // The size is the plain total of the blocks; the underlying position is kept.
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

  // Writes the pending block and the end marker, once; a failed write is the answer. The last
  // Release of a written stream that was not finished finishes it, but can only drop a failure:
  // writers that care call Finish.
  HRESULT Finish();

 private:
  HRESULT FlushBlock();
  HRESULT PutAll(const void* pv, ULONG cb);
  HRESULT NextBlock();

  IStream* underlying_ = nullptr;
  bool forWriting_ = false;
  bool finished_ = false;
  bool failed_ = false;  // a write failed: nothing more is written
  bool ended_ = false;   // the reader met the end marker or a refused block
  std::unique_ptr<uint8_t[]> block_;
  std::unique_ptr<uint8_t[]> packed_;
  uint32_t packedCapacity_ = 0;
  uint32_t pending_ = 0;    // write side: plain bytes in the block
  uint32_t available_ = 0;  // read side: decoded bytes not yet handed out
  uint32_t readPos_ = 0;
};

// A compressed stream over the stream `name` of `storage` (opened, or created when `create` is set),
// or null for a null storage. The stream is for writing when `create` is set.
GCompressedStream* CreateGCompressedStream(IStorage* storage, const OLECHAR* name, bool create);
GCompressedStream* CreateGCompressedStream(IStorage* storage, const char* name, bool create);

}  // namespace prism
