#include "core/dgn_inflate_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "core/dgn_stream.h"

namespace dgn {

bool DgnInflateAhead::Start(DgnStream* source, uint8_t* input, uint32_t input_capacity) {
  if (thread_.joinable() || !input || input_capacity == 0) return false;
  for (Piece& piece : pieces_) {
    piece.bytes.reset(new (std::nothrow) uint8_t[kPieceBytes]);
    if (!piece.bytes) return false;
  }
  source_ = source;
  input_ = input;
  input_capacity_ = input_capacity;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int DgnInflateAhead::FillPiece(z_stream& zs, Piece& piece) {
  int status = Z_OK;
  piece.length = 0;
  while (piece.length < kPieceBytes && status == Z_OK) {
    if (input_available_ == 0) {
      input_cursor_ = 0;
      input_available_ = source_ ? source_->Read(input_, input_capacity_) : 0;
    }
    zs.next_in = input_ + input_cursor_;
    zs.avail_in = input_available_;
    zs.next_out = piece.bytes.get() + piece.length;
    zs.avail_out = kPieceBytes - piece.length;
    status = inflate(&zs, Z_SYNC_FLUSH);
    piece.length = kPieceBytes - zs.avail_out;
    input_cursor_ = static_cast<uint32_t>(zs.next_in - input_);
    input_available_ = zs.avail_in;
  }
  return status;
}

void DgnInflateAhead::Run() {
  z_stream zs{};
  int status = inflateInit(&zs);
  const bool started = status == Z_OK;
  while (status == Z_OK) {
    uint32_t slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return ready_ < kPieces || stopping_; });
      if (stopping_) break;
      slot = (head_ + ready_) % kPieces;
    }
    // The reader leaves alone the pieces that are not ready.
    status = FillPiece(zs, pieces_[slot]);
    std::lock_guard<std::mutex> lock(mutex_);
    ++ready_;
    changed_.notify_all();
  }
  const int end = started ? inflateEnd(&zs) : status;
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
  end_status_ = end;
  done_ = true;
  changed_.notify_all();
}

uint32_t DgnInflateAhead::Read(uint8_t* to, uint32_t room, bool* last) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ready_ > 0 || done_; });
    if (ready_ == 0) {
      *last = true;
      return 0;
    }
    Piece& piece = pieces_[head_];
    const uint32_t count = std::min(room, piece.length - read_);
    // The thread fills only the pieces that are not ready: this one stays as it is while it is read.
    lock.unlock();
    std::memcpy(to, piece.bytes.get() + read_, count);
    lock.lock();
    read_ += count;
    if (read_ == piece.length) {
      head_ = (head_ + 1) % kPieces;
      --ready_;
      read_ = 0;
      changed_.notify_all();
    }
    if (count > 0) {
      *last = done_ && ready_ == 0;
      return count;
    }
  }
}

int DgnInflateAhead::Stop() {
  if (!thread_.joinable()) return end_status_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  thread_.join();
  return end_status_;
}

}  // namespace dgn
