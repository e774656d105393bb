#include "core/dgn_zstream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/dgn_inflate_ahead.h"
#include "core/dgn_stream.h"

namespace dgn {
namespace {
// zlib's deflate expands at most about 1032 times: no inflated run is longer than that ratio allows.
constexpr uint64_t kMaxInflateRatio = 1032;
}  // namespace

DgnZStream::DgnZStream(uint32_t input_size, uint32_t window_size)
    : input_capacity_(input_size ? input_size : kDefaultInput),
      window_capacity_(window_size ? window_size : kDefaultWindow) {
  input_ = static_cast<uint8_t*>(std::malloc(input_capacity_));
  window_ = static_cast<uint8_t*>(std::malloc(window_capacity_));
  if (!input_ || !window_) {
    std::free(input_);
    std::free(window_);
    input_ = window_ = nullptr;
  }
}

DgnZStream::~DgnZStream() {
  EndZlib();
  std::free(input_);
  std::free(window_);
}

void DgnZStream::EndZlib() {
  if (mode_ == Mode::kInflate) status_ = inflateEnd(&zs_);
  if (mode_ == Mode::kInflateAhead) status_ = ahead_->Stop();
  ahead_.reset();
  if (mode_ == Mode::kDeflate) status_ = deflateEnd(&zs_);
  mode_ = Mode::kNone;
}

bool DgnZStream::GrowWindow(uint32_t n) {
  if (n > kMaxWindow || n > compressed_ * kMaxInflateRatio + window_capacity_) {
    damaged_ = true;
    status_ = Z_DATA_ERROR;
    return false;
  }
  auto* grown = static_cast<uint8_t*>(std::realloc(window_, n));
  if (!grown) {
    status_ = Z_MEM_ERROR;
    return false;
  }
  window_ = grown;
  window_capacity_ = n;
  return true;
}

// One pass of Fill: compacts the window, refills the input and inflates into the free space.
bool DgnZStream::InflatePass() {
  if (current_ && available_) std::memmove(window_, window_ + current_, available_);
  current_ = 0;
  if (needs_init_ && ahead_from_ <= compressed_ && TakeAhead()) return true;
  if (mode_ == Mode::kInflateAhead) {
    bool last = false;
    available_ += ahead_->Read(window_ + available_, window_capacity_ - available_, &last);
    status_ = last ? ahead_->Status() : Z_OK;
    return true;
  }
  if (input_available_ == 0) {
    input_cursor_ = 0;
    input_available_ = stream_ ? stream_->Read(input_, input_capacity_) : 0;
  }
  zs_.next_in = input_ + input_cursor_;
  zs_.avail_in = input_available_;
  zs_.next_out = window_ + available_;
  zs_.avail_out = window_capacity_ - available_;
  if (needs_init_) {
    needs_init_ = false;
    status_ = inflateInit(&zs_);
    if (status_ != Z_OK) {
      available_ = 0;
      return false;
    }
    mode_ = Mode::kInflate;
  }
  const uint32_t room = zs_.avail_out;
  status_ = inflate(&zs_, Z_SYNC_FLUSH);
  available_ += room - zs_.avail_out;
  input_cursor_ = static_cast<uint32_t>(zs_.next_in - input_);
  input_available_ = zs_.avail_in;
  return true;
}

// Hands the stream to a thread that inflates it ahead; false when none could be had, and the stream
// is inflated here.
bool DgnZStream::TakeAhead() {
  ahead_ = std::make_unique<DgnInflateAhead>();
  if (!ahead_->Start(stream_, input_, input_capacity_)) {
    ahead_.reset();
    return false;
  }
  needs_init_ = false;
  mode_ = Mode::kInflateAhead;
  return InflatePass();
}

void DgnZStream::Fill(uint32_t n) {
  if (available_ < n && n > window_capacity_ && status_ == Z_OK && !GrowWindow(n)) return;
  while (available_ < n && status_ == Z_OK && !ended_) {
    if (!InflatePass()) return;
  }
  if (status_ == Z_STREAM_END && available_ == 0) ended_ = true;
  if (ended_) available_ = 0;
}

bool DgnZStream::BeginInflate(DgnStream* source, uint32_t want) {
  EndZlib();
  zs_ = z_stream{};
  stream_ = source;
  compressed_ = source ? source->GetRemaining() : 0;
  want_ = want;
  status_ = Z_OK;
  needs_init_ = true;
  ended_ = damaged_ = false;
  input_cursor_ = current_ = input_available_ = available_ = taken_ = 0;
  if (!window_ || !input_) {
    status_ = Z_MEM_ERROR;
    return false;
  }
  Fill(want);
  // A stream short enough to end within the first fill has not failed.
  return status_ == Z_OK || status_ == Z_STREAM_END;
}

const uint8_t* DgnZStream::Next() {
  const uint32_t skip = std::min(taken_, available_);
  current_ += skip;
  available_ -= skip;
  Fill(want_);
  if (available_ == 0 || ended_) return nullptr;
  return window_ + current_;
}

const uint8_t* DgnZStream::Take(uint32_t count) {
  Fill(count);
  taken_ = count;
  if (available_ == 0 || ended_) return nullptr;
  return window_ + current_;
}

int DgnZStream::EndInflate() {
  if (mode_ == Mode::kInflate || mode_ == Mode::kInflateAhead) EndZlib();
  return status_;
}

bool DgnZStream::InflateAll(DgnStream* source, DgnByteBuffer* buffer) {
  if (!buffer) return false;
  BeginInflate(source, 1);
  while (available_ > 0) {
    if (!buffer->Append(window_ + current_, static_cast<int32_t>(available_))) {
      EndInflate();
      return false;
    }
    current_ = available_ = 0;
    Fill(1);
  }
  const bool ended = ended_;
  EndInflate();
  return ended;
}

bool DgnZStream::BeginDeflate(DgnStream* sink) {
  EndZlib();
  stream_ = sink;
  output_.Clear();
  std::free(input_);  // a stream used for compression is not used for decompression afterwards
  input_ = nullptr;
  zs_ = z_stream{};
  status_ = deflateInit(&zs_, 4);
  if (status_ != Z_OK) return false;
  mode_ = Mode::kDeflate;
  return true;
}

void DgnZStream::SetInput(const void* data, uint32_t size) {
  zs_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  zs_.avail_in = size;
}

int64_t DgnZStream::Deflate(uint32_t limit) {
  if (mode_ != Mode::kDeflate || zs_.avail_in == 0) return 0;
  // Z_FINISH goes on until the stream ends, also once the input is consumed but output is pending.
  while (status_ == Z_OK && (limit == 0 || zs_.total_in < limit || zs_.avail_in == 0)) {
    if (!output_.ReserveMore(1)) return zs_.avail_in;
    zs_.next_out = output_.GetData() + output_.GetLength();
    zs_.avail_out = static_cast<uInt>(output_.GetCapacity() - output_.GetLength());
    const uInt room = zs_.avail_out;
    status_ = deflate(&zs_, Z_FINISH);
    output_.Extend(static_cast<int32_t>(room - zs_.avail_out));
  }
  if (status_ == Z_STREAM_END) {
    const bool written = stream_ && stream_->Write(output_.GetData(), static_cast<uint32_t>(output_.GetLength()));
    return written ? 1 : -1;
  }
  return zs_.avail_in;
}

int DgnZStream::EndDeflate() {
  if (mode_ == Mode::kDeflate) EndZlib();
  return status_;
}

bool DgnZStream::CompressAll(DgnStream* sink, const DgnByteBuffer& buffer) {
  if (!BeginDeflate(sink)) return false;
  SetInput(buffer.GetData(), static_cast<uint32_t>(buffer.GetLength()));
  const int64_t answer = buffer.GetLength() ? Deflate(static_cast<uint32_t>(buffer.GetLength())) : 0;
  const int end = EndDeflate();
  return (answer == 1 || buffer.GetLength() == 0) && end == Z_OK;
}

}  // namespace dgn
