/*
 * Moves markup bytes between memory and a local file or an http(s) URL through one set of Read,
 * Write, Seek and Close calls. An object carries one stream at a time: opening goes through
 * BeginOpen, which abandons the stream before it and clears the context's error. From then on the
 * first error stays in the context and makes further reads and writes refuse. Written data counts
 * only after a successful Close, which commits the replacement, syncs the new file or sends the
 * upload; destruction without Close discards it. The folder search keeps its own state beside the
 * stream.
 */
#include "control/markup/markup_file_transport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "control/markup/markup_context.h"
#include "control/markup/markup_file_header.h"
#include "control/markup/markup_file_names.h"
#include "control/markup/markup_xml_writer.h"
#include "kernel/ascii_text.h"
#include "kernel/path_check.h"
#include "kernel/paths.h"
#include "net/url_parts.h"

namespace lumen::control {

namespace {

constexpr const char* kAgent = "KvRedlines";
// Limits in bytes that OpenUrlWrite checks before connecting; the credentials are measured after
// percent-decoding.
constexpr size_t kMaxHostLength = 1024;
constexpr size_t kMaxCredentialLength = 128;

bool IsSuccessStatus(DWORD status) { return status >= 200 && status <= 299; }

// A missing header gives 0, so the caller has to look at *present before using the value.
DWORD NumberInfo(HINTERNET request, DWORD level, bool* present) {
  DWORD value = 0;
  DWORD length = sizeof value;
  *present = HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr) != FALSE;
  return value;
}

}  // namespace

// Looks at the scheme alone. Whether the rest parses is found out by SplitUrl when the URL is
// opened.
bool IsMarkupUrl(std::string_view name) {
  return StartsWithAsciiNoCase(name, "http:") || StartsWithAsciiNoCase(name, "https:");
}

// Locks the folder that holds the file, not the file. False also covers a URL and a path without a
// native form, so it does not always mean that the wait ran out.
bool LockMarkupFolder(std::string_view markup_path, lumen::FolderLock* lock, std::chrono::milliseconds timeout) {
  if (IsMarkupUrl(markup_path)) return false;
  std::string native = lumen::NativePath(markup_path);
  return !native.empty() && lock->Acquire(lumen::FolderOfNativePath(native), timeout);
}

// The returned folder is meant to be passed back as `swept` for the next file, so neighbours in
// one folder cause a single sweep. Only the last folder is remembered: files in A, B and A again
// sweep A twice.
std::string RemoveStaleReplacementsBeside(std::string_view markup_path, std::string_view swept) {
  if (IsMarkupUrl(markup_path)) return std::string(swept);
  const std::string native = lumen::NativePath(markup_path);
  if (native.empty()) return std::string(swept);
  std::string folder = lumen::FolderOfNativePath(native);
  if (folder != swept) lumen::RemoveStaleReplacements(folder);
  return folder;
}

CMarkupFileTransport::CMarkupFileTransport(CMarkupContext* context) : context_(context) {}

CMarkupFileTransport::~CMarkupFileTransport() {
  Abandon();
  CloseSearch();
}

void CMarkupFileTransport::Abandon() {
  // A write whose Close never came leaves the old file: nothing says the new bytes are whole. An
  // exclusive new file is removed again, an upload is not sent.
  if (replacing_) {
    // In this mode fd_ is only a copy of the descriptor replacement_ holds, so it is not closed
    // here.
    replacement_.Abandon();
  } else if (fd_ >= 0) {
    close(fd_);
    // write_target_ is set by an exclusive creation alone, so a file opened for reading is closed
    // but never removed.
    if (!write_target_.empty()) unlink(write_target_.c_str());
  }
  fd_ = -1;
  replacing_ = false;
  write_target_.clear();
  if (upload_file_) fclose(upload_file_);
  upload_file_ = nullptr;
  RemoveUploadFile();
  CloseInternet();
}

// The file goes before its folder because rmdir takes only an empty one. Clearing the names makes
// a repeated call harmless.
void CMarkupFileTransport::RemoveUploadFile() {
  if (!upload_name_.empty()) unlink(upload_name_.c_str());
  if (!upload_folder_.empty()) rmdir(upload_folder_.c_str());
  upload_name_.clear();
  upload_folder_.clear();
}

// The first error wins: a kMarkupNotMarkupFile from the open is not overwritten by a later write
// failure. Without a context nothing is recorded, and callers have the return values alone.
void CMarkupFileTransport::SetError(int32_t code) {
  if (context_ && context_->LastError == kMarkupNoError) context_->LastError = code;
}

bool CMarkupFileTransport::Failed() const { return context_ && context_->LastError != kMarkupNoError; }

void CMarkupFileTransport::BeginOpen(bool reading) {
  Abandon();
  reading_ = reading;
  byte_count_ = 0;
  position_ = 0;
  reached_end_ = false;
  read_next_ = read_end_ = 0;
  // LastError belongs to the context and outlives a stream, so an error left from an earlier file
  // would otherwise make every Read and Write here refuse.
  if (context_) context_->LastError = kMarkupNoError;
}

// --- Reading ---

int CMarkupFileTransport::OpenRead(std::string_view name) {
  BeginOpen(true);
  if (IsMarkupUrl(name)) return OpenUrlRead(name);
  url_mode_ = false;
  DWORD error = 0;
  std::string native = lumen::NativePath(name, &error);
  // Only a regular file is opened, so that a FIFO or a device named by a host cannot block the read.
  if (native.empty() || lumen::CheckFileToRead(native) != lumen::PathProblem::kNone) {
    SetError(kMarkupOpenFailed);
    return 0;
  }
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    SetError(kMarkupOpenFailed);
    return 0;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  // The size at opening bounds the reads: CanRead refuses to go past it even if the file grows
  // meanwhile.
  size_ = static_cast<uint64_t>(st.st_size);
  return 1;
}

int CMarkupFileTransport::OpenUrlRead(std::string_view name) {
  url_mode_ = true;
  secure_ = StartsWithAsciiNoCase(name, "https:");
  // Stays unknown when the reply carries no length; Read then finds the end only when the data
  // stops.
  reply_length_ = kUnknownSize;
  lumen::net::UrlParts parts;
  DWORD error = 0;
  std::string url(name);
  if (!lumen::net::SplitUrl(url, &parts, &error)) return 0;
  // A password never goes over a connection that anyone on the way can read.
  if ((!parts.user.empty() || !parts.password.empty()) && !secure_) {
    SetError(kMarkupOpenFailed);
    return 0;
  }
  root_ = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!root_) return 0;
  // An unreachable URL, or one the server does not serve, reads as nothing without an error: a
  // page without stored markup.
  request_ = InternetOpenUrlA(root_, url.c_str(), nullptr, 0, INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_PRAGMA_NOCACHE,
                              0);
  if (request_) {
    bool present = false;
    DWORD status = NumberInfo(request_, HTTP_QUERY_STATUS_CODE, &present);
    if (!present || !IsSuccessStatus(status)) {
      // Dropping the request keeps the body of an error page from being read as markup.
      InternetCloseHandle(request_);
      request_ = nullptr;
    } else {
      DWORD length = NumberInfo(request_, HTTP_QUERY_CONTENT_LENGTH, &present);
      if (present) reply_length_ = length;
    }
  }
  return 1;
}

uint64_t CMarkupFileTransport::Remaining() const {
  if (!reading_) return kUnknownSize;
  uint64_t total = url_mode_ ? reply_length_ : size_;
  if (total == kUnknownSize) return kUnknownSize;
  // A seek may have put the position past the end; the comparison gives 0 there, where the
  // unsigned subtraction would wrap to a huge number.
  return position_ < total ? total - position_ : 0;
}

// Refuses before any byte is taken: with 10 bytes left, a request for 16 fails and the position
// stays. reached_end_ lets the reader tell a file that was cut off from one that is damaged. An
// unknown size passes.
bool CMarkupFileTransport::CanRead(uint64_t count) {
  if (Failed()) return false;
  uint64_t remaining = Remaining();
  if (remaining != kUnknownSize && count > remaining) {
    reached_end_ = true;
    SetError(kMarkupReadFailed);
    return false;
  }
  return true;
}

// Delivers all `count` bytes or fails; a short read is an error, though byte_count_ then tells how
// many bytes arrived.
int CMarkupFileTransport::Read(void* buffer, uint32_t count) {
  if (Failed() || !buffer) return 0;
  // The conditional's local branch is the whole of `fd_ < 0 || !reading_`. Having no open stream
  // returns 0 without recording an error, which is how a URL that served nothing reads as no
  // markup.
  if (url_mode_ ? request_ == nullptr : fd_ < 0 || !reading_) return 0;
  if (!CanRead(count)) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    if (url_mode_) {
      DWORD got = 0;
      // A successful call with 0 bytes is the end of the reply.
      if (!InternetReadFile(request_, out + done, count - done, &got) || got == 0) break;
      done += got;
    } else if (read_next_ < read_end_) {
      const size_t piece = std::min<size_t>(read_end_ - read_next_, count - done);
      std::memcpy(out + done, read_buffer_.data() + read_next_, piece);
      read_next_ += piece;
      done += static_cast<uint32_t>(piece);
    } else {
      // Small reads (a record's fields) come from the buffer; large blocks go straight in.
      const bool direct = count - done >= kReadBufferBytes;
      // This point is reached only when the buffer is used up, so a direct read skips nothing. The
      // buffer is allocated at the first small read and kept for later ones.
      if (!direct && read_buffer_.empty()) read_buffer_.resize(kReadBufferBytes);
      ssize_t got = direct ? read(fd_, out + done, count - done) : read(fd_, read_buffer_.data(), kReadBufferBytes);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      if (direct) {
        done += static_cast<uint32_t>(got);
      } else {
        // Nothing is copied yet; the next round of the loop takes the bytes from the buffer.
        read_next_ = 0;
        read_end_ = static_cast<size_t>(got);
      }
    }
  }
  byte_count_ = done;
  if (done < count) {
    reached_end_ = true;
    SetError(kMarkupReadFailed);
    return 0;
  }
  position_ += count;
  return 1;
}

DWORD CMarkupFileTransport::Seek(LONG distance, DWORD method) {
  int64_t result = -1;
  if (url_mode_ && reading_ && request_) {
    DWORD moved = InternetSetFilePointer(request_, distance, nullptr, method, 0);
    result = moved == INVALID_SET_FILE_POINTER ? -1 : moved;
  } else if (url_mode_ && upload_file_) {
    int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
    if (fseek(upload_file_, distance, whence) == 0) result = ftell(upload_file_);
  } else if (fd_ >= 0 && reading_) {
    // The file's own position is ahead of ours by what the buffer holds.
    int64_t target = distance;
    // Relative moves are made absolute from position_: after 16 bytes taken from a filled buffer,
    // a move by 4 has to land on 20, not 4 past the end of the buffered data.
    if (method == FILE_CURRENT) target += static_cast<int64_t>(position_);
    if (method == FILE_END) target += static_cast<int64_t>(size_);
    // Bytes buffered from the old place must not be served after the move.
    read_next_ = read_end_ = 0;
    result = target < 0 ? -1 : lseek(fd_, target, SEEK_SET);
  } else if (fd_ >= 0) {
    int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
    result = lseek(fd_, distance, whence);
  }
  // The result has to fit 32 bits, and 0xFFFFFFFF is itself the failure value, so 0xFFFFFFFE is
  // the highest position that can be reported.
  if (result < 0 || result > 0xFFFFFFFEll) return INVALID_SET_FILE_POINTER;
  position_ = static_cast<uint64_t>(result);
  return static_cast<DWORD>(result);
}

// --- Writing ---

int CMarkupFileTransport::OpenWrite(std::string_view name, Replaces replaces) {
  BeginOpen(false);
  if (IsMarkupUrl(name)) return OpenUrlWrite(name);
  return OpenLocalWrite(name, false, nullptr, replaces);
}

namespace {

// Whether a save may put its bytes in place of the native file: a file that is missing, empty, or
// of the kind the save writes.
bool MayReplace(const std::string& native, CMarkupFileTransport::Replaces replaces) {
  struct stat st;
  // Any failure of stat counts as a missing file; a problem with the path is left for
  // replacement_.Begin to report.
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return true;
  // The kinds are kept apart: a binary save does not replace an XML markup file, nor an XML save a
  // binary one.
  return replaces == CMarkupFileTransport::Replaces::kMarkupXml ? LooksLikeMarkupXmlFile(native)
                                                                : LooksLikeBinaryMarkupFile(native);
}

}  // namespace

int CMarkupFileTransport::OpenWriteNew(std::string_view name, bool* exists) {
  BeginOpen(false);
  // *exists separates a taken name from other failures; OpenWriteNumbered goes on to the next
  // number only for the former.
  if (exists) *exists = false;
  if (IsMarkupUrl(name)) {
    SetError(kMarkupCreateFailed);
    return 0;
  }
  return OpenLocalWrite(name, true, exists);
}

int CMarkupFileTransport::OpenLocalWrite(std::string_view name, bool exclusive, bool* exists, Replaces replaces) {
  url_mode_ = false;
  DWORD error = 0;
  std::string native = lumen::NativePath(name, &error);
  if (native.empty()) {
    SetError(kMarkupCreateFailed);
    return 0;
  }
  if (!exclusive) {
    // Tested before Begin, so a file of another kind is refused without being touched.
    if (!MayReplace(native, replaces)) {
      SetError(kMarkupNotMarkupFile);
      return 0;
    }
    if (!replacement_.Begin(native)) {
      SetError(kMarkupCreateFailed);
      return 0;
    }
    fd_ = replacement_.fd();
    replacing_ = true;
    return 1;
  }
  // O_EXCL makes the test for the name and its creation one step, so of two writers only one gets
  // the file.
  int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    if (exists) *exists = errno == EEXIST;
    SetError(kMarkupCreateFailed);
    return 0;
  }
  fd_ = fd;
  // From here the new file is this object's to remove until CloseLocalWrite takes the name over.
  write_target_ = native;
  replacing_ = false;
  return 1;
}

// Picks the first free number and creates its file: with "plan.000" and "plan.001" present, file
// type 1 gives "plan.002". *path changes on success only. A file type without numbered names has a
// count of 0 and returns 0 at once.
int CMarkupFileTransport::OpenWriteNumbered(std::string* path, int file_type) {
  int count = NumberedNameCount(file_type);
  for (int index = 0; index < count; ++index) {
    std::string candidate = ReplaceExtension(*path, NumberedExtension(index, file_type));
    // Only a quick way past taken names; the exclusive creation below decides.
    if (FileExists(candidate)) continue;
    bool exists = false;
    if (OpenWriteNew(candidate, &exists)) {
      *path = candidate;
      return 1;
    }
    if (!exists) return 0;
    // Another writer took the name between the test and the creation: on to the next number.
    if (context_) context_->LastError = kMarkupNoError;
  }
  return 0;
}

int CMarkupFileTransport::OpenUrlWrite(std::string_view name) {
  url_mode_ = true;
  secure_ = StartsWithAsciiNoCase(name, "https:");
  lumen::net::UrlParts parts;
  DWORD error = 0;
  std::string url(name);
  if (!lumen::net::SplitUrl(url, &parts, &error)) return 0;
  // Credentials stand escaped in a URL but are passed on plain: "a%40b" becomes "a@b".
  std::string user = lumen::net::PercentDecode(parts.user);
  std::string password = lumen::net::PercentDecode(parts.password);
  std::string object = parts.path.empty() ? "/" : std::string(parts.path);
  // The query belongs to the request, the fragment does not: "?x=1#top" is cut to "?x=1".
  object += parts.extra.substr(0, parts.extra.find('#'));
  if (((!user.empty() || !password.empty()) && !secure_) || parts.host.size() > kMaxHostLength ||
      user.size() > kMaxCredentialLength || password.size() > kMaxCredentialLength || object.size() > kMaxObjectPath) {
    SetError(kMarkupCreateFailed);
    return 0;
  }
  root_ = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!root_) return 0;
  std::string host(parts.host);
  connection_ = InternetConnectA(root_, host.c_str(), parts.port, user.empty() ? nullptr : user.c_str(),
                                 password.empty() ? nullptr : password.c_str(), INTERNET_SERVICE_HTTP, 0, 0);
  if (!connection_) return 0;
  object_path_ = object;
  // The bytes wait in a folder only this user may enter, under a name no one else can plant.
  upload_folder_ = lumen::CreateTempFolder("lumen-upload-");
  int fd = upload_folder_.empty() ? -1 : lumen::CreateUniqueFile(upload_folder_ + "/red", ".tmp", 0600, &upload_name_);
  // After fdopen succeeds the stream owns the descriptor and fclose closes it. If it fails, the
  // descriptor is closed by hand below, and the folder and file wait for Abandon to remove them.
  upload_file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!upload_file_) {
    if (fd >= 0) close(fd);
    SetError(kMarkupCreateFailed);
    return 0;
  }
  return 1;
}

int CMarkupFileTransport::Write(const void* bytes, uint32_t count) {
  // A null pointer is accepted together with a count of 0, which writes nothing and succeeds.
  if (Failed() || (!bytes && count > 0)) return 0;
  if (url_mode_) {
    if (!upload_file_) return 0;
    // fwrite buffers, so a full disk may show only at the fclose in CloseUpload.
    if (count > 0 && fwrite(bytes, 1, count, upload_file_) != count) {
      SetError(kMarkupWriteFailed);
      return 0;
    }
  } else {
    if (fd_ < 0 || reading_) return 0;
    // A failure may leave part of the bytes written; the recorded error then makes Close discard
    // the file as a whole.
    if (!lumen::WriteAllToDescriptor(fd_, bytes, count)) {
      SetError(kMarkupWriteFailed);
      return 0;
    }
  }
  byte_count_ = count;
  position_ += count;
  return 1;
}

// --- Closing ---

int CMarkupFileTransport::Close(int use_post) {
  int ok = 1;
  if (!url_mode_ && fd_ >= 0) {
    if (reading_) {
      close(fd_);
      fd_ = -1;
    } else {
      ok = CloseLocalWrite();
    }
  }
  if (url_mode_ && !reading_ && upload_file_) ok = CloseUpload(use_post);
  // Comes after CloseUpload, which still sends over connection_.
  CloseInternet();
  // A write stream that failed at its open or on the way has saved nothing.
  if (!reading_ && Failed()) ok = 0;
  return ok;
}

int CMarkupFileTransport::CloseLocalWrite() {
  int fd = fd_;
  // Cleared first, so that a later Abandon does not close the same descriptor number again.
  fd_ = -1;
  if (replacing_) {
    replacing_ = false;
    // A stream with an error must not take the old file's place.
    if (Failed()) {
      replacement_.Abandon();
      return 0;
    }
    if (!replacement_.Commit()) {
      SetError(kMarkupWriteFailed);
      return 0;
    }
    return 1;
  }
  // Taking the name out of the member keeps Abandon from deleting the finished file.
  std::string target = std::move(write_target_);
  write_target_.clear();
  // EINVAL is let through because fsync gives it for a descriptor that does not support syncing.
  bool ok = !Failed() && (fsync(fd) == 0 || errno == EINVAL);
  // close can report a write error that had been delayed, so its result counts too.
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(target.c_str());
    SetError(kMarkupWriteFailed);
    return 0;
  }
  // Syncing the file does not cover its entry in the folder, so the folder is synced as well.
  lumen::SyncFolder(lumen::FolderOfNativePath(target));
  return 1;
}

int CMarkupFileTransport::CloseUpload(int use_post) {
  // fclose stands first so that it runs even after an error, and because it flushes the bytes
  // SendFile reads back through the file's name.
  bool ok = fclose(upload_file_) == 0 && !Failed();
  upload_file_ = nullptr;
  if (ok) {
    const char* object = object_path_.c_str();
    auto send = [&] {
      return use_post ? PostFile(connection_, object, upload_name_.c_str())
                      : PutFile(connection_, object, upload_name_.c_str());
    };
    // A failed send is tried once more. SendFile opens the file anew, so the second attempt starts
    // from the first byte.
    ok = send() || send();
  }
  RemoveUploadFile();
  if (!ok) SetError(kMarkupWriteFailed);
  return ok ? 1 : 0;
}

// Handles are closed from the innermost outward, request, connection, root, and nulled so that a
// repeated call does nothing.
void CMarkupFileTransport::CloseInternet() {
  if (request_) InternetCloseHandle(request_);
  if (connection_) InternetCloseHandle(connection_);
  if (root_) InternetCloseHandle(root_);
  request_ = connection_ = root_ = nullptr;
}

int CMarkupFileTransport::PutFile(HINTERNET connection, const char* object, const char* file) {
  return SendFile("PUT", connection, object, file);
}

int CMarkupFileTransport::PostFile(HINTERNET connection, const char* object, const char* file) {
  return SendFile("POST", connection, object, file);
}

int CMarkupFileTransport::SendFile(const char* verb, HINTERNET connection, const char* object, const char* file) {
  DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | (secure_ ? INTERNET_FLAG_SECURE : 0);
  HINTERNET request = HttpOpenRequestA(connection, verb, object, nullptr, nullptr, nullptr, flags, 0);
  if (!request) return 0;
  int fd = open(file, O_RDONLY | O_CLOEXEC);
  struct stat st;
  // dwBufferTotal below holds 32 bits, so a larger file is refused before anything is sent.
  bool ok = fd >= 0 && fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) <= 0xFFFFFFFFull;
  if (ok && st.st_size == 0) ok = HttpAddRequestHeadersA(request, "Content-Length: 0", DWORD(-1), HTTP_ADDREQ_FLAG_ADD);
  if (ok) {
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = static_cast<DWORD>(st.st_size);
    ok = HttpSendRequestExA(request, &buffers, nullptr, 0, 0) != FALSE;
  }
  uint64_t sent = 0;
  while (ok) {
    char piece[kUploadPieceBytes];
    ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    DWORD written = 0;
    // A piece the connection took only in part ends the upload as failed.
    ok = InternetWriteFile(request, piece, static_cast<DWORD>(got), &written) && written == static_cast<DWORD>(got);
    sent += static_cast<uint64_t>(got);
    // A short read is taken as the end of the file; if it was not, the comparison of `sent` with
    // the size below fails the upload.
    if (static_cast<size_t>(got) < sizeof piece) break;
  }
  if (fd >= 0) close(fd);
  // The size was announced before the body, so the byte count has to match it. Ending the request
  // comes before the status query, which needs the server's reply.
  ok = ok && sent == static_cast<uint64_t>(st.st_size) && HttpEndRequestA(request, nullptr, 0, 0);
  bool present = false;
  // NumberInfo sets `present` before the right operand is read; a reply without a status is a
  // failure.
  if (ok) ok = IsSuccessStatus(NumberInfo(request, HTTP_QUERY_STATUS_CODE, &present)) && present;
  InternetCloseHandle(request);
  return ok ? 1 : 0;
}

// --- Names and folders ---

void CMarkupFileTransport::DeleteFile(std::string_view name) {
  if (name.empty() || IsMarkupUrl(name)) return;
  std::string native = lumen::NativePath(name);
  // The content decides, not the name: a file that does not look like binary markup is left in
  // place, and the caller is not told.
  if (!native.empty() && LooksLikeBinaryMarkupFile(native)) unlink(native.c_str());
}

void CMarkupFileTransport::SplitPath(std::string_view path) {
  lumen::PathParts parts = lumen::SplitPath(path);
  drive_ = parts.drive;
  folder_ = parts.dir;
  // One trailing separator is dropped, so a root folder "\" becomes empty; extension_ is taken as
  // SplitPath gives it.
  if (!folder_.empty() && (folder_.back() == '\\' || folder_.back() == '/')) folder_.pop_back();
  base_ = parts.fname;
  extension_ = parts.ext;
}

std::string CMarkupFileTransport::ReplaceExtension(std::string_view path, std::string_view extension) {
  lumen::PathParts parts = lumen::SplitPath(path);
  return lumen::MakePath(parts.drive, parts.dir, parts.fname, extension);
}

// Finds a free name but creates nothing, so the name is not reserved; OpenWriteNumbered claims its
// file as it picks the number.
int CMarkupFileTransport::MakeNumberedName(std::string* path, int file_type) {
  int count = NumberedNameCount(file_type);
  for (int index = 0; index < count; ++index) {
    std::string candidate = ReplaceExtension(*path, NumberedExtension(index, file_type));
    if (!FileExists(candidate)) {
      *path = candidate;
      return 1;
    }
  }
  return 0;
}

int CMarkupFileTransport::FileExists(std::string_view name) {
  std::string text(name);
  // Folders count as well, so a number borne by a folder is passed over.
  return GetFileAttributesA(text.c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int CMarkupFileTransport::FindNextMarkupFile(int first, std::string* path) {
  // With `first` set, *path is the pattern; afterwards it is output only, and the search goes on
  // from find_. The end of the search closes it.
  if (first) {
    CloseSearch();
    SplitPath(*path);
    size_t end = path->find_last_of("\\/:");
    // Found names come without their folder, so the pattern's own is kept to put in front:
    // "C:\docs\plan.*" leaves "C:\docs\". The colon covers "C:plan.*".
    search_prefix_ = end == std::string::npos ? std::string() : path->substr(0, end + 1);
    find_ = FindFirstFileA(path->c_str(), &find_data_);
    if (find_ == INVALID_HANDLE_VALUE) return 0;
  } else if (find_ == INVALID_HANDLE_VALUE || !FindNextFileA(find_, &find_data_)) {
    CloseSearch();
    return 0;
  }
  while (find_data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (!FindNextFileA(find_, &find_data_)) {
      CloseSearch();
      return 0;
    }
  }
  *path = search_prefix_ + find_data_.cFileName;
  return 1;
}

void CMarkupFileTransport::CloseSearch() {
  // The mark for no search is INVALID_HANDLE_VALUE, which FindFirstFileA returns on failure, not
  // null.
  if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
  find_ = INVALID_HANDLE_VALUE;
}

// --- Text sink ---

int CMarkupStringSink::Write(const void* text, uint32_t) {
  if (!text) return 0;
  // The byte count is ignored: the text must end in a zero byte, and whatever follows the first
  // one is not appended.
  text_ += static_cast<const char*>(text);
  return 1;
}

}  // namespace lumen::control
