// Sending local files to the document server: the identity name a file is cached under, the cache
// check, the upload in compressed Base64 pieces, and the search for the files a drawing references.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "control/core/server_protocol.h"
#include "kernel/wintypes.h"

namespace lumen::control {

// Pieces of a file are read, compressed and sent this many bytes at a time.
inline constexpr DWORD kUploadPieceBytes = 16384;

// The identity name of a file from its path, size (low 32 bits) and last-write time: the file-name
// part up to its first ".", "-" and the three numbers in hexadecimal, then the path from its last
// "." on; all in lower case ("plan-1234-1-ff.dwg").
std::string UploadIdentityName(std::string_view path, DWORD size_low, DWORD write_time_high, DWORD write_time_low);
// The identity name of the file on disc: 1, or 0 when it cannot be opened or examined.
int MakeUploadName(const std::string& path, std::string* name);

// "CheckFile" without upload: 1 and the server's name when the server has the file cached.
int CheckServerFile(const ServerConnection& server, std::string_view name, std::string* server_name);

// Told the percentage after each piece; returning false aborts the upload.
using UploadProgress = std::function<bool(int percent)>;

// How an upload ended.
enum class UploadResult {
  kFailed = 0,
  kUploaded = 1,   // every piece was accepted
  kCached = 2,     // the server had the file already (nothing sent)
  kRefused = 3,    // the server refused to create the upload file
  kAborted = 4,    // the host aborted; the upload is incomplete and must not be used
};

// Puts the local file on the server under `name`: first asks whether it has the file (unless
// `skip_check`), else creates the upload file and sends the pieces. `server_name` gets the name the
// server gave. Only kUploaded and kCached leave a usable file.
UploadResult UploadFile(const ServerConnection& server, const std::string& path, std::string_view name,
                        std::string* server_name, bool check_cache, bool skip_check,
                        const UploadProgress& progress = {});
inline bool UploadSucceeded(UploadResult result) {
  return result == UploadResult::kUploaded || result == UploadResult::kCached;
}

// Whether a referenced name from the server may be looked for at all: relative, without "..", no
// drive, no URL.
bool IsSafeReferenceName(std::string_view name);
// Looks for a referenced file inside the document's folder, then in the ";"-separated search
// folders: 1 and the path when one exists. Unsafe names are never looked for.
int FindXrefFile(std::string_view search_folders, std::string_view document_folder, std::string_view name,
                 std::string* found);

}  // namespace lumen::control
