// The one byte stream every markup file and markup text is read and written through:
// CMarkupFileTransport reads a local file or an http(s) URL, writes a local file, or collects the
// bytes for a URL in a private temporary file that it uploads (PUT or POST) when it is closed.
// CMarkupStringSink is the same stream writing into a text.
//
// Failures go to the markup context's LastError (4 write failed, 5 read failed or short, 6 open for
// reading failed, 7 create failed); once it is set every further Read and Write does nothing, so a
// reader or writer stops at the first failure.
//
// Local saves never lose the old file: the bytes go to a new file beside the target, which replaces
// the target only when Close finds every write done. An upload that the server refuses (a status
// outside 200-299) or that breaks off is a write failure too. User names and passwords in URLs are
// refused over plain http and never kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/file_replace.h"
#include "kernel/files.h"
#include "net/wininet.h"

namespace lumen::control {

class CMarkupContext;

class CMarkupFileTransport {
 public:
  // Bytes remaining in a stream whose size is not known (a URL reply without a length).
  static constexpr uint64_t kUnknownSize = UINT64_MAX;
  // Longest upload object path (path and query) accepted.
  static constexpr size_t kMaxObjectPath = 519;
  // Pieces an upload body is sent in.
  static constexpr DWORD kUploadPieceBytes = 1024;

  explicit CMarkupFileTransport(CMarkupContext* context);
  // Closes whatever is open; a local write that was not closed is abandoned (the old file stays).
  virtual ~CMarkupFileTransport();
  CMarkupFileTransport(const CMarkupFileTransport&) = delete;
  CMarkupFileTransport& operator=(const CMarkupFileTransport&) = delete;

  // 1 when all `count` bytes were written, else 0.
  virtual int Write(const void* bytes, uint32_t count);
  // 1 when exactly `count` bytes were read, else 0 (LastError 5, also when fewer than `count` bytes
  // remain, which is known before anything is read).
  virtual int Read(void* buffer, uint32_t count);
  // Moves the read or write position (FILE_BEGIN, FILE_CURRENT, FILE_END); the new position, which
  // becomes the position, or INVALID_SET_FILE_POINTER.
  virtual DWORD Seek(LONG distance, DWORD method);
  // A local file or an http(s) URL. 1 or 0.
  virtual int OpenRead(std::string_view name);
  // What a local write may replace: an existing file of another kind is never overwritten.
  enum class Replaces { kBinaryMarkup, kMarkupXml };
  // A local file (replaced only when Close succeeds) or an http(s) URL to upload to. 1 or 0; an
  // existing local file that is not empty and not of the kind `replaces` names is kept, with
  // LastError 8.
  virtual int OpenWrite(std::string_view name, Replaces replaces = Replaces::kBinaryMarkup);
  // Ends the stream: a local write replaces its target, a URL write uploads (POST when `use_post`,
  // else PUT; tried twice). 1 on success, 0 when the write failed or the upload did not succeed
  // (LastError 4).
  virtual int Close(int use_post);

  // A new local file that must not exist yet (created exclusively, O_CREAT | O_EXCL), written in
  // place; Close removes it again when the stream failed. 0 with LastError 7 when it cannot be
  // made; `exists` (optional) tells that the name was taken.
  int OpenWriteNew(std::string_view name, bool* exists = nullptr);
  // Opens the first free per-user name of `*path` (a name ending in "." + the markup extension) for
  // writing, exclusively, going on to the next number when another writer took one first; *path
  // then holds it. 0 without a code when every number is in use, 0 with LastError 7 when a file
  // cannot be made.
  int OpenWriteNumbered(std::string* path, int file_type);

  // Bytes left to read, or kUnknownSize.
  uint64_t Remaining() const;
  // Whether `count` more bytes can be read; when not, fails as a short read does (LastError 5).
  bool CanRead(uint64_t count);
  // Bytes transferred since opening, or the result of the last Seek.
  uint64_t Position() const { return position_; }
  // Whether a read since the open asked for bytes past the end of the stream (a file cut short).
  bool ReachedEnd() const { return reached_end_; }
  bool IsUrlMode() const { return url_mode_; }
  CMarkupContext* Context() const { return context_; }

  // An upload of a local file to the object path over an open connection. 1 when the server
  // answered with a status of 200-299.
  int PutFile(HINTERNET connection, const char* object, const char* file);
  int PostFile(HINTERNET connection, const char* object, const char* file);

  // Deletes a local markup file; a file that does not begin like a binary markup file is kept (an
  // outside name must not make us delete anything else). Failures are ignored.
  void DeleteFile(std::string_view name);
  // Takes the path apart into the parts below (the folder without its trailing separator).
  void SplitPath(std::string_view path);
  const std::string& Drive() const { return drive_; }
  const std::string& Folder() const { return folder_; }
  const std::string& BaseName() const { return base_; }
  const std::string& Extension() const { return extension_; }
  // drive + folder (with its separator) + base name + "." + extension.
  static std::string ReplaceExtension(std::string_view path, std::string_view extension);
  // Replaces the extension of *path by the first number whose file does not exist (000-999 for file
  // type 1, X00-X9Z for file type 2). 1, or 0 when every number is in use (or the type has none).
  static int MakeNumberedName(std::string* path, int file_type);
  static int FileExists(std::string_view name);
  // The files of a per-user search pattern ("folder\base.*"), one a call: `first` starts the search.
  // 1 with the next path (the pattern's drive and folder, then the found name), 0 at the end.
  // Folders are not returned.
  int FindNextMarkupFile(int first, std::string* path);

 protected:
  CMarkupContext* context_;

 private:
  // Drops whatever is open without finishing it.
  void Abandon();
  // Every open starts afresh: counts, position and the context's last error.
  void BeginOpen(bool reading);
  int OpenUrlRead(std::string_view name);
  int OpenUrlWrite(std::string_view name);
  int OpenLocalWrite(std::string_view name, bool exclusive, bool* exists, Replaces replaces = Replaces::kBinaryMarkup);
  int SendFile(const char* verb, HINTERNET connection, const char* object, const char* file);
  void SetError(int32_t code);
  bool Failed() const;
  int CloseLocalWrite();
  int CloseUpload(int use_post);
  void CloseInternet();
  void RemoveUploadFile();
  void CloseSearch();

  // Local file.
  int fd_ = -1;
  std::string write_target_;  // native; the file an exclusive write made
  FileReplacement replacement_;
  bool replacing_ = false;
  uint64_t size_ = 0;  // of a file opened for reading
  static constexpr size_t kReadBufferBytes = 64 * 1024;
  std::vector<uint8_t> read_buffer_;
  size_t read_next_ = 0, read_end_ = 0;
  DWORD byte_count_ = 0;
  // Folder scan.
  HANDLE find_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA find_data_{};
  std::string search_prefix_;  // the pattern's drive and folder, with its separator
  // URL mode.
  bool url_mode_ = false;
  HINTERNET root_ = nullptr;
  HINTERNET connection_ = nullptr;
  HINTERNET request_ = nullptr;
  uint64_t reply_length_ = kUnknownSize;
  bool reading_ = false;
  FILE* upload_file_ = nullptr;
  std::string upload_name_;
  std::string upload_folder_;
  std::string object_path_;
  bool secure_ = false;
  uint64_t position_ = 0;
  bool reached_end_ = false;
  // Parts of the last SplitPath.
  std::string drive_, folder_, base_, extension_;
};

// The stream writing into a text: every write is a zero-terminated text, appended whole (the count
// is not used).
class CMarkupStringSink : public CMarkupFileTransport {
 public:
  explicit CMarkupStringSink(CMarkupContext* context) : CMarkupFileTransport(context) {}
  ~CMarkupStringSink() override = default;

  int Write(const void* text, uint32_t count) override;
  const std::string& Text() const { return text_; }
  std::string TakeText() { return std::move(text_); }

 private:
  std::string text_;
};

// Whether a name is a URL for the transport: "http:" or "https:" at its start, in any case.
bool IsMarkupUrl(std::string_view name);

// Removes the new files that saves killed on the way left in the folder of a local markup path
// (those no living writer holds), unless that folder is `swept` already; the folder. URLs have none.
std::string RemoveStaleReplacementsBeside(std::string_view markup_path, std::string_view swept = {});

// Takes the advisory lock that every save of a shared markup file (one for all users) holds from
// reading the other users' blocks to replacing the file, so that two saves of one file cannot drop
// each other's users. The lock is on the file's folder. False when it cannot be had in time.
bool LockMarkupFolder(std::string_view markup_path, lumen::FolderLock* lock,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace lumen::control
