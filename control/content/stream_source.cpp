#include "control/content/stream_source.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "kernel/ascii_text.h"
#include "kernel/handles.h"

namespace lumen::control {

bool BoundedRecordSource::MayHold(int64_t count, int64_t size) const {
  if (count < 0 || size < 0) return false;
  int64_t left = Remaining();
  if (left < 0) return true;
  if (size != 0 && count > left / size) return false;
  return count * size <= left;
}

}  // namespace lumen::control

namespace {

using lumen::StartsWithAsciiNoCase;

// Error pages are not content: only a 2xx status opens the stream.
bool StatusIsSuccess(HINTERNET request) {
  DWORD status = 0;
  DWORD length = sizeof status;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr)) return false;
  return status >= 200 && status < 300;
}

// The announced length of a reply, or -1 without one.
int64_t ContentLength(HINTERNET request) {
  DWORD length_value = 0;
  DWORD size = sizeof length_value;
  if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length_value, &size, nullptr)) {
    return -1;
  }
  return static_cast<int64_t>(length_value);
}

}  // namespace

CStreamSource::CStreamSource() = default;

CStreamSource::~CStreamSource() {
  Close();
  if (connection_ != nullptr) InternetCloseHandle(connection_);
  connection_ = nullptr;
}

bool CStreamSource::IsOpen() const { return is_url_ ? request_ != nullptr : file_ != INVALID_HANDLE_VALUE; }

int CStreamSource::Open(HINTERNET session, const std::string& name, const char* form_body) {
  Close();
  opened_ = 1;
  posted_ = 0;
  secure_ = 0;
  position_ = 0;
  length_ = -1;
  last_count_ = 0;
  buffer_at_ = buffer_end_ = 0;
  if (!buffer_) buffer_.reset(new uint8_t[kBufferSize]);

  const bool web = StartsWithAsciiNoCase(name, "http:") || StartsWithAsciiNoCase(name, "https:");
  if (!web && form_body == nullptr) {
    is_url_ = 0;
    SECURITY_ATTRIBUTES security{};
    security.nLength = 12;
    security.bInheritHandle = FALSE;
    file_ = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, &security, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file_, &size)) length_ = size.QuadPart;
    return 1;
  }

  is_url_ = 1;
  session_ = session;
  secure_ = StartsWithAsciiNoCase(name, "https:") || (form_body != nullptr && Owner != nullptr && Owner->ServerSecure) ? 1 : 0;
  if (session == nullptr) return 0;
  if (form_body != nullptr) {
    posted_ = 1;
    if (connection_ != nullptr) InternetCloseHandle(connection_);
    connection_ = nullptr;
    if (Owner == nullptr) return 0;
    lumen::control::ServerConnection server;
    server.ServerName = Owner->ServerName;
    server.ServerPort = Owner->ServerPort;
    server.ServerSecure = secure_;
    lumen::control::OpenServerRequest(server, session, name, form_body, &connection_, &request_);
  } else {
    request_ = InternetOpenUrlA(session, name.c_str(), nullptr, 0, secure_ ? INTERNET_FLAG_SECURE : 0, 0);
    if (request_ != nullptr && !StatusIsSuccess(request_)) {
      InternetCloseHandle(request_);
      request_ = nullptr;
    }
  }
  if (request_ == nullptr) return 0;
  length_ = ContentLength(request_);
  return 1;
}

void CStreamSource::Close() {
  if (is_url_) {
    if (request_ != nullptr) InternetCloseHandle(request_);
    request_ = nullptr;
  } else if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
  buffer_at_ = buffer_end_ = 0;
}

int64_t CStreamSource::ReadSource(void* buffer, size_t count) {
  if (count == 0) return 0;
  if (is_url_) {
    if (request_ == nullptr) return -1;
    size_t total = 0;
    // InternetReadFile fills what it is asked for unless the reply ends; its count is 32-bit.
    while (total < count) {
      DWORD piece = static_cast<DWORD>(std::min<size_t>(count - total, 1u << 30));
      DWORD read = 0;
      if (!InternetReadFile(request_, static_cast<uint8_t*>(buffer) + total, piece, &read)) return -1;
      if (read == 0) break;
      total += read;
    }
    return static_cast<int64_t>(total);
  }
  if (file_ == INVALID_HANDLE_VALUE) return -1;
  size_t total = 0;
  while (total < count) {
    DWORD piece = static_cast<DWORD>(std::min<size_t>(count - total, 1u << 30));
    if (!ReadFile(file_, static_cast<uint8_t*>(buffer) + total, piece, &last_count_, nullptr)) return -1;
    if (last_count_ == 0) break;
    total += last_count_;
  }
  return static_cast<int64_t>(total);
}

bool CStreamSource::Fill(size_t needed) {
  size_t held = buffer_end_ - buffer_at_;
  if (held >= needed) return true;
  if (held > 0) std::memmove(buffer_.get(), buffer_.get() + buffer_at_, held);
  buffer_at_ = 0;
  buffer_end_ = held;
  // Read ahead only as far as the stream is known to reach, or as a reply has already delivered, so
  // that a slow server does not hold the caller for bytes nobody asked for yet.
  size_t want = kBufferSize - held;
  if (is_url_) {
    DWORD available = 0;
    size_t ready = InternetQueryDataAvailable(request_, &available, 0, 0) ? available : 0;
    want = std::clamp(ready, needed - held, kBufferSize - held);
  }
  if (length_ >= 0) {
    int64_t left = length_ - (position_ + static_cast<int64_t>(held));
    if (left >= 0) want = std::min<size_t>(want, std::max<size_t>(static_cast<size_t>(left), needed - held));
  }
  int64_t got = ReadSource(buffer_.get() + held, want);
  if (got < 0) return false;
  buffer_end_ = held + static_cast<size_t>(got);
  return buffer_end_ >= needed;
}

int CStreamSource::Read(void* buffer, size_t count) {
  if (!IsOpen()) return 0;
  if (count == 0) return 1;
  if (position_ + static_cast<int64_t>(std::min<size_t>(count, size_t(1) << 40)) > kMaxPosition + int64_t(1)) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (count <= kBufferSize) {
    if (!Fill(count)) return 0;
    std::memcpy(out, buffer_.get() + buffer_at_, count);
    buffer_at_ += count;
  } else {
    // Large data goes straight from the source into the caller's buffer.
    size_t held = buffer_end_ - buffer_at_;
    std::memcpy(out, buffer_.get() + buffer_at_, held);
    buffer_at_ = buffer_end_ = 0;
    int64_t got = ReadSource(out + held, count - held);
    if (got < 0 || static_cast<size_t>(got) != count - held) {
      // The source has moved on; the position follows it, the bytes are not delivered.
      if (got > 0) position_ += static_cast<int64_t>(held) + got;
      return 0;
    }
  }
  position_ += static_cast<int64_t>(count);
  return 1;
}

bool CStreamSource::SkipBytes(uint64_t count) {
  if (!IsOpen()) return false;
  size_t held = buffer_end_ - buffer_at_;
  if (count <= held) {
    buffer_at_ += static_cast<size_t>(count);
    position_ += static_cast<int64_t>(count);
    return true;
  }
  if (count > static_cast<uint64_t>(kMaxPosition)) return false;
  int64_t target = position_ + static_cast<int64_t>(count);
  if (length_ >= 0) return target <= length_ && Seek(target, FILE_BEGIN) == target;
  // A reply of unknown length is read through, so that its end is noticed where it comes.
  while (count > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(count, kBufferSize));
    if (!Fill(piece)) return false;
    buffer_at_ += piece;
    position_ += static_cast<int64_t>(piece);
    count -= piece;
  }
  return true;
}

bool CStreamSource::SeekSource(int64_t position) {
  if (is_url_) {
    LONG high = static_cast<LONG>(position >> 32);
    DWORD low = InternetSetFilePointer(request_, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN, 0);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
  }
  LARGE_INTEGER distance{};
  distance.QuadPart = position;
  return SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN) != 0;
}

int64_t CStreamSource::Seek(int64_t distance, DWORD method) {
  if (!IsOpen()) return -1;
  int64_t base = 0;
  switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: base = position_; break;
    case FILE_END:
      if (length_ < 0) {
        // The end of a reply of unknown length is where it stops.
        if (!is_url_) return -1;
        LONG high = 0;
        DWORD low = InternetSetFilePointer(request_, 0, &high, FILE_END, 0);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
        length_ = (static_cast<int64_t>(high) << 32) | low;
        buffer_at_ = buffer_end_ = 0;
        if (!SeekSource(position_)) return -1;
      }
      base = length_;
      break;
    default: return -1;
  }
  if ((distance > 0 && base > kMaxPosition - distance) || base + distance < 0) return -1;
  int64_t target = base + distance;
  if (target > kMaxPosition) return -1;
  // Within what the buffer holds the source need not move.
  int64_t buffer_start = position_ - static_cast<int64_t>(buffer_at_);
  int64_t buffer_stop = position_ + static_cast<int64_t>(buffer_end_ - buffer_at_);
  if (target >= buffer_start && target <= buffer_stop) {
    buffer_at_ = static_cast<size_t>(target - buffer_start);
    position_ = target;
    return target;
  }
  buffer_at_ = buffer_end_ = 0;
  if (!SeekSource(target)) return -1;
  position_ = target;
  return target;
}

int64_t CStreamSource::Remaining() const {
  if (length_ < 0) return -1;
  return std::max<int64_t>(0, length_ - position_);
}

namespace lumen::control {

int PutFileToUrl(CControlState* state, const std::string& url, const std::string& local_path) {
  (void)state;
  const bool secure = StartsWithAsciiNoCase(url, "https:");
  HINTERNET session = InternetOpenA("KvPublish", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session == nullptr) return 0;
  UrlParts parts;
  int result = 0;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  if (SplitUrl(url, &parts) && !parts.host.empty() &&
      // Credentials in an address are sent only over a secure connection.
      (secure || (parts.user.empty() && parts.password.empty()))) {
    connection = InternetConnectA(session, parts.host.c_str(), parts.port,
                                  parts.user.empty() ? nullptr : parts.user.c_str(),
                                  parts.password.empty() ? nullptr : parts.password.c_str(), INTERNET_SERVICE_HTTP, 0, 0);
  }
  if (connection != nullptr) {
    DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0);
    request = HttpOpenRequestA(connection, "PUT", parts.path.empty() ? "/" : parts.path.c_str(), nullptr, nullptr, nullptr, flags, 0);
  }
  if (request != nullptr) {
    file = CreateFileA(local_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  LARGE_INTEGER size{};
  if (file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size) && size.QuadPart <= 0xFFFFFFFFll) {
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = static_cast<DWORD>(size.QuadPart);
    if (HttpSendRequestExA(request, &buffers, nullptr, 0, 0)) {
      bool sent = true;
      for (;;) {
        char piece[1024];
        DWORD read = 0;
        if (!ReadFile(file, piece, sizeof piece, &read, nullptr)) {
          sent = false;
          break;
        }
        DWORD written = 0;
        if (read > 0 && !InternetWriteFile(request, piece, read, &written)) {
          sent = false;
          break;
        }
        if (read != sizeof piece) break;
      }
      CloseHandle(file);
      file = INVALID_HANDLE_VALUE;
      if (HttpEndRequestA(request, nullptr, 0, 0) && sent && StatusIsSuccess(request)) result = 1;
    }
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (request != nullptr) InternetCloseHandle(request);
  if (connection != nullptr) InternetCloseHandle(connection);
  InternetCloseHandle(session);
  return result;
}

}  // namespace lumen::control
