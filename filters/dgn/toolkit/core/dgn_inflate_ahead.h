// DgnInflateAhead: a zlib stream inflated on a thread of its own, ahead of the one reading it. The
// inflated bytes wait in a few pieces of bounded size, so that the reader's work on one part of the
// stream (turning records into elements) and zlib's on the next go on side by side. The source is
// read only on the inflating thread, from Start to Stop.
#pragma once

#include <zlib.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace dgn {

class DgnStream;

class DgnInflateAhead {
 public:
  static constexpr uint32_t kPieces = 4;
  static constexpr uint32_t kPieceBytes = uint32_t{512} << 10;

  DgnInflateAhead() = default;
  DgnInflateAhead(const DgnInflateAhead&) = delete;
  DgnInflateAhead& operator=(const DgnInflateAhead&) = delete;
  ~DgnInflateAhead() { Stop(); }

  // Starts inflating the source's zlib stream, read through `input` (the caller's, left alone until
  // Stop); false, with nothing started, when no thread or memory could be had.
  bool Start(DgnStream* source, uint8_t* input, uint32_t input_capacity);
  // Copies up to `room` (more than 0) of the next inflated bytes to `to`, waiting for them; answers
  // how many. `last` tells that no bytes follow these, and Status() then holds zlib's last answer.
  uint32_t Read(uint8_t* to, uint32_t room, bool* last);
  int Status() const { return status_; }
  // Stops the thread and answers zlib's answer to the end of inflation (the failure of its start
  // when it never started).
  int Stop();

 private:
  struct Piece {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t length = 0;
  };
  void Run();
  // Inflates into the piece until it is full or zlib stops; answers zlib's last answer.
  int FillPiece(z_stream& zs, Piece& piece);

  DgnStream* source_ = nullptr;
  uint8_t* input_ = nullptr;
  uint32_t input_capacity_ = 0;
  uint32_t input_cursor_ = 0;
  uint32_t input_available_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  Piece pieces_[kPieces];
  uint32_t head_ = 0;      // the piece read next
  uint32_t ready_ = 0;     // pieces inflated and not read whole
  uint32_t read_ = 0;      // bytes of the head piece read
  bool done_ = false;      // the thread inflated its last piece
  bool stopping_ = false;  // Stop asks the thread to end
  int status_ = Z_OK;      // zlib's last answer, once done
  int end_status_ = Z_OK;
  std::thread thread_;
};

}  // namespace dgn
