// CStreamSource, the byte source of a content stream: a local file, a URL or a form request to the
// document server, read in order or from a position while the reply still arrives. A document keeps
// one, closed until a content stream is opened. PutFileToUrl sends a local file to an upload address
// by HTTP PUT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "control/content/content_block.h"
#include "kernel/files.h"
#include "kernel/wintypes.h"
#include "net/wininet.h"

namespace lumen::control {

class CControlState;

// A record source that knows how much it still holds, so that readers can weigh every length and
// count they meet against it before they allocate.
class BoundedRecordSource : public ContentRecordSource {
 public:
  // Bytes left after the read position, or -1 when the source cannot tell (a reply of unknown length).
  virtual int64_t Remaining() const = 0;
  // Reads past `count` bytes; false when fewer are left.
  virtual bool SkipBytes(uint64_t count) = 0;

  // False when the source is known to hold fewer than count × size bytes (or the product overflows).
  bool MayHold(int64_t count, int64_t size) const;
};

}  // namespace lumen::control

class CStreamSource final : public lumen::control::BoundedRecordSource {
 public:
  // The largest stream position this reader follows: page positions are 32-bit signed numbers.
  static constexpr int64_t kMaxPosition = 0x7FFFFFFF;

  CStreamSource();
  ~CStreamSource() override;
  CStreamSource(const CStreamSource&) = delete;
  CStreamSource& operator=(const CStreamSource&) = delete;

  // Opens `name`: a local file when it starts with neither "http:" nor "https:" (any case) and no form
  // body is given; a GET of the URL on `session` without a body; a form POST of the body to the
  // object `name` on the owner's server with one. A reply whose status is not 2xx counts as not open.
  // 1 when a file or reply is open, else 0. A stream still open is closed first.
  int Open(HINTERNET session, const std::string& name, const char* form_body);
  // 1 when exactly `count` bytes were delivered into the buffer, else 0 (what arrived is not used).
  int Read(void* buffer, size_t count);
  // Moves the read position (FILE_BEGIN, FILE_CURRENT, FILE_END); the new position, or -1 when the
  // stream is closed or the position would lie before the start or beyond kMaxPosition.
  int64_t Seek(int64_t distance, DWORD method);
  void Close();

  bool IsOpen() const;
  int64_t Position() const { return position_; }
  int IsUrl() const { return is_url_; }
  int IsPosted() const { return posted_; }
  int IsSecure() const { return secure_; }
  // The session of the last Open of a URL or request, kept for later requests of the same document.
  HINTERNET Session() const { return session_; }

  // lumen::control::BoundedRecordSource
  bool ReadBytes(void* destination, size_t count) override { return Read(destination, count) != 0; }
  int64_t Remaining() const override;
  bool SkipBytes(uint64_t count) override;

  // The server's name, port and secure flag for form requests; set before Open.
  lumen::control::CControlState* Owner = nullptr;

 private:
  static constexpr size_t kBufferSize = size_t(64) << 10;

  // Fills the buffer so that it holds at least `needed` bytes (at most kBufferSize); false when the
  // source ends first or fails.
  bool Fill(size_t needed);
  // Reads straight from the file or the reply; the count delivered, or -1 when the read failed.
  int64_t ReadSource(void* buffer, size_t count);
  bool SeekSource(int64_t position);

  HANDLE file_ = INVALID_HANDLE_VALUE;
  DWORD last_count_ = 0;
  int is_url_ = 0;
  HINTERNET request_ = nullptr;
  HINTERNET connection_ = nullptr;
  HINTERNET session_ = nullptr;
  int opened_ = 0;
  int posted_ = 0;
  int secure_ = 0;
  int64_t position_ = 0;  // the reader's position: bytes read so far, or the position set by Seek
  int64_t length_ = -1;   // the stream's size when known
  // Bytes read ahead of the position: buffer_[buffer_at_, buffer_end_) are the bytes from position_ on.
  std::unique_ptr<uint8_t[]> buffer_;
  size_t buffer_at_ = 0;
  size_t buffer_end_ = 0;
};

namespace lumen::control {

// Sends the file at `local_path` to `url` by HTTP PUT (agent "KvPublish") in writes of 1024 bytes.
// 1 when the whole file was sent and the server accepted it with a 2xx status, else 0. A URL that
// carries a user name or password is refused unless it is https: credentials never travel in clear.
int PutFileToUrl(CControlState* state, const std::string& url, const std::string& local_path);

}  // namespace lumen::control
