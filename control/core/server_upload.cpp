/*
 * Puts a local file on the document server and finds the files a drawing refers to on the local
 * disc. A file is first given a name built from its name, size and write time, and the server is
 * asked about that name before any data is sent. An upload then follows a fixed order of requests:
 * check, create, and one request per piece, each judged by the status number its reply starts
 * with. The name the server returns from the create step addresses the pieces, so no piece can be
 * sent before it. The reference search sends nothing to the server; it tests a name's form first
 * and then tries folders in turn.
 */
#include "control/core/server_upload.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "control/core/file_routines.h"
#include "control/output/base64.h"
#include "kernel/files.h"
#include "kernel/handles.h"

namespace lumen::control {

namespace {

// Paths longer than this (terminator excluded) are never made.
constexpr size_t kMaxPathChars = kPathBufferSize - 1;

// Only the bytes A to Z change, whatever the locale, so bytes of other alphabets in a file name
// stay as they are.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool Exists(const std::string& path) {
  return !path.empty() && path.size() <= kMaxPathChars && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Closes the handle when it goes out of scope.
struct FileCloser {
  HANDLE handle;
  ~FileCloser() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// A request that fails leaves the reply empty, which carries no status number, so the callers'
// comparisons with 200, 201 or 100 treat it like a refusal.
std::string Post(const ServerConnection& server, const std::string& body) {
  std::string reply;
  SendServerRequest(server, server.ServerSession, FormRequestObject(server), body, &reply);
  return reply;
}

}  // namespace

std::string UploadIdentityName(std::string_view path, DWORD size_low, DWORD write_time_high, DWORD write_time_low) {
  const std::string whole(path);
  std::string stem = GetFileNamePart(whole.c_str());
  // Cuts at the first dot, so "Plan.v2.DWG" gives the stem "Plan". A name that begins with a dot
  // is kept whole, since cutting it would leave nothing.
  if (const size_t dot = stem.find('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  // Three groups of a hyphen and at most eight hex digits need 27 characters and the terminator,
  // so 40 is enough.
  char numbers[40];
  std::snprintf(numbers, sizeof(numbers), "-%X-%X-%X", static_cast<unsigned>(size_low),
                static_cast<unsigned>(write_time_high), static_cast<unsigned>(write_time_low));
  std::string name = stem + numbers;
  // The extension comes from the last dot, unlike the stem: "Plan.v2.DWG" with size 0x1234 and
  // times 1 and 0xFF ends as "plan-1234-1-ff.dwg".
  if (const size_t dot = whole.rfind('.'); dot != std::string::npos) name += whole.substr(dot);
  return LowerAscii(std::move(name));
}

int MakeUploadName(const std::string& path, std::string* name) {
  FileCloser file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.handle, &info)) return 0;
  *name = UploadIdentityName(path, info.nFileSizeLow, info.ftLastWriteTime.dwHighDateTime,
                             info.ftLastWriteTime.dwLowDateTime);
  return 1;
}

int CheckServerFile(const ServerConnection& server, std::string_view name, std::string* server_name) {
  const std::string reply = Post(server, CheckFileBody(name, true, false));
  // The caller's server_name is written only on status 200 and keeps its old value otherwise.
  if (ReplyStatus(reply) != 200) return 0;
  *server_name = std::string(ReplyStatusValue(reply));
  return 1;
}

UploadResult UploadFile(const ServerConnection& server, const std::string& path, std::string_view name,
                        std::string* server_name, bool check_cache, bool skip_check, const UploadProgress& progress) {
  if (!skip_check) {
    const std::string reply = Post(server, CheckFileBody(name, check_cache, true));
    if (ReplyStatus(reply) == 200) {
      *server_name = std::string(ReplyStatusValue(reply));
      return UploadResult::kCached;
    }
  }
  // From here server_name is set even if a later step fails, so callers must go by the result and
  // not by whether a name came back.
  const std::string created = Post(server, CreateUploadFileBody(name));
  if (ReplyStatus(created) != 201) return UploadResult::kRefused;
  *server_name = std::string(ReplyStatusValue(created));

  FileCloser file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return UploadResult::kFailed;
  const DWORD size = GetFileSize(file.handle, nullptr);

  std::vector<uint8_t> piece(kUploadPieceBytes), packed(kUploadPieceBytes);
  std::vector<char> text(static_cast<size_t>(Base64EncodedLength(static_cast<int>(kUploadPieceBytes), 0)) + 1);
  uint64_t total = 0;
  int last_percent = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.handle, piece.data(), kUploadPieceBytes, &got, nullptr) || got == 0) break;
    // compress reads this as the room available and overwrites it with the packed length, so it
    // has to be reset for each piece.
    uLongf packed_size = static_cast<uLongf>(packed.size());
    // The output buffer is no larger than a full piece. Data that would grow beyond it makes
    // compress fail, and the piece then goes out raw, without an uncompressed size.
    const bool compressed = compress(packed.data(), &packed_size, piece.data(), got) == Z_OK;
    const uint8_t* data = compressed ? packed.data() : piece.data();
    const int length = compressed ? static_cast<int>(packed_size) : static_cast<int>(got);
    int text_length = 0;
    if (!Base64Encode(data, length, text.data(), &text_length, 0)) return UploadResult::kFailed;
    const std::string body =
        AddUploadDataBody(*server_name, std::string_view(text.data(), static_cast<size_t>(text_length)),
                          compressed ? std::optional<int64_t>(got) : std::nullopt);
    const std::string reply = Post(server, body);
    total += got;
    bool go_on = true;
    // An empty file gets no percentage, and the test keeps the division below from dividing by
    // zero.
    if (size > 0) {
      const int percent = static_cast<int>(std::min<uint64_t>(total * 100 / size, 100));
      // The host is told only when the whole percentage changes. A file of 40000 bytes goes in
      // pieces of 16384, 16384 and 7232 and reports 40, 81 and 100.
      if (percent != last_percent) {
        last_percent = percent;
        if (progress && !progress(percent)) go_on = false;
      }
    }
    // Tested before the host's wish to stop, so a piece the server did not accept gives kFailed
    // even if the host aborted at the same moment.
    if (ReplyStatus(reply) != 100) return UploadResult::kFailed;
    // An upload the host stopped is incomplete: it must not be opened as if it were the file.
    if (!go_on) return UploadResult::kAborted;
    // A short piece is the last one. A file whose size is an exact multiple of the piece size ends
    // at the next read, which gets 0 bytes.
    if (got != kUploadPieceBytes) break;
  }
  return UploadResult::kUploaded;
}

bool IsSafeReferenceName(std::string_view name) {
  if (name.empty() || name.size() > kMaxPathChars) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (name.find(':') != std::string_view::npos) return false;  // drives, URLs, streams
  if (name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // Runs up to and including the end, so a name that ends in a separator has an empty last part,
  // which passes.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    // Compares whole path parts, so "a..b.dwg" passes while "plans/../a.dwg" does not.
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

int FindXrefFile(std::string_view search_folders, std::string_view document_folder, std::string_view name,
                 std::string* found) {
  if (!IsSafeReferenceName(name)) return 0;
  const std::string whole(name);
  const std::string folder(document_folder);
  const std::string file_part = GetFileNamePart(whole.c_str());
  char joined[kPathBufferSize];
  auto take = [found](const std::string& candidate) {
    if (!Exists(candidate)) return false;
    *found = candidate;
    return true;
  };
  // The document's folder goes first, with the name's own subfolders and then with the bare file
  // name, so a file beside the drawing wins over one in the search folders.
  if (!folder.empty()) {
    if (take(JoinPath(joined, folder.c_str(), whole.c_str()))) return 1;
    if (take(JoinPath(joined, folder.c_str(), file_part.c_str()))) return 1;
  }
  size_t start = 0;
  const std::string folders(search_folders);
  while (start < folders.size()) {
    size_t end = folders.find(';', start);
    if (end == std::string::npos) end = folders.size();
    std::string entry = folders.substr(start, end - start);
    start = end + 1;
    // Empty entries, as between two semicolons, are skipped; this also keeps back() and entry[0]
    // below valid.
    if (entry.empty()) continue;
    const char separator = IsUrl(entry.c_str()) ? '/' : '\\';
    if (entry.back() != separator) entry.push_back(separator);
    // An entry that starts with a dot is relative to the document's folder, not to the process's
    // current folder: ".\xrefs" with "C:\Docs" becomes "C:\Docs\.\xrefs\".
    if (entry[0] == '.') {
      std::string base = folder;
      if (!base.empty() && base.back() != '\\' && base.back() != '/') base.push_back('\\');
      entry = base + entry;
    }
    // Search folders are tried with the bare file name only; subfolders in the reference are
    // ignored here.
    if (take(entry + file_part)) return 1;
  }
  return 0;
}

}  // namespace lumen::control
