// DgnZStream: zlib element streams. Inflation runs through an input buffer (1 MB) into a sliding
// window (2 MB) from which records are handed out in place; a record longer than the window grows the
// window to it, as far as the compressed data could hold it. Deflation collects the whole zlib stream
// in a byte buffer and writes it to the sink in one piece. The records of a long stream are inflated
// ahead on a thread of its own (core/dgn_inflate_ahead.h) while the reader takes those before them;
// they come out the same.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "core/dgn_byte_buffer.h"

namespace dgn {

class DgnInflateAhead;
class DgnStream;

class DgnZStream {
 public:
  static constexpr uint32_t kDefaultInput = 0x100000;
  static constexpr uint32_t kDefaultWindow = 0x200000;
  // The largest window a record may grow it to.
  static constexpr uint64_t kMaxWindow = 0x10000000;
  // Streams of at least this many compressed bytes are inflated ahead.
  static constexpr uint64_t kAheadFrom = 0x10000;

  // 0 for either size takes the default. IsValid() tells whether the buffers were allocated.
  DgnZStream(uint32_t input_size = 0, uint32_t window_size = 0);
  DgnZStream(const DgnZStream&) = delete;
  DgnZStream& operator=(const DgnZStream&) = delete;
  ~DgnZStream();

  bool IsValid() const { return window_ && output_.IsValid(); }
  // The compressed size from which BeginInflate inflates ahead (UINT64_MAX: never).
  void SetAheadFrom(uint64_t compressed_bytes) { ahead_from_ = compressed_bytes; }
  const uint8_t* GetWindow() const { return window_; }
  uint32_t GetWindowCapacity() const { return window_capacity_; }

  // Appends every inflated byte of the source's zlib stream; true when the stream ended whole.
  bool InflateAll(DgnStream* source, DgnByteBuffer* buffer);
  bool BeginInflate(DgnStream* source, uint32_t want);
  const uint8_t* Next();
  const uint8_t* Take(uint32_t count);
  uint32_t GetAvailable() const { return available_; }
  bool IsEnded() const { return ended_; }
  // A record asked for is larger than the compressed data could hold: the stream is damaged.
  bool IsDamaged() const { return damaged_; }
  int GetStatus() const { return status_; }
  int EndInflate();

  bool BeginDeflate(DgnStream* sink);
  void SetInput(const void* data, uint32_t size);
  // 1: the stream ended and was written to the sink; -1: the sink refused it; 0: the input ran out
  // first; otherwise the input bytes left when the limit or an error stopped it.
  int64_t Deflate(uint32_t limit);
  int EndDeflate();
  bool CompressAll(DgnStream* sink, const DgnByteBuffer& buffer);

 private:
  void Fill(uint32_t n);
  bool GrowWindow(uint32_t n);
  bool InflatePass();
  bool TakeAhead();
  void EndZlib();

  DgnStream* stream_ = nullptr;
  std::unique_ptr<DgnInflateAhead> ahead_;
  uint64_t ahead_from_ = kAheadFrom;
  uint64_t compressed_ = 0;  // the compressed bytes of the stream being inflated
  DgnByteBuffer output_{0x100000};
  z_stream zs_{};
  int status_ = Z_OK;
  bool needs_init_ = false;
  bool ended_ = false;
  bool damaged_ = false;
  enum class Mode { kNone, kInflate, kInflateAhead, kDeflate } mode_ = Mode::kNone;
  uint8_t* input_ = nullptr;
  uint8_t* window_ = nullptr;
  uint32_t input_cursor_ = 0;
  uint32_t current_ = 0;
  uint32_t input_capacity_;
  uint32_t window_capacity_;
  uint32_t want_ = 0;
  uint32_t input_available_ = 0;
  uint32_t available_ = 0;
  uint32_t taken_ = 0;
};

}  // namespace dgn
