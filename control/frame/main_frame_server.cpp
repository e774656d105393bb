// The frame's server file commands: identity names, the cache check, the upload with its status
// texts and the host's Progress event, and the busy query.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "control/core/server_upload.h"
#include "control/frame/main_frame.h"
#include "control/frame/zip_archive_dlg.h"

namespace lumen::control {

namespace {

// The state's server as a connection for one call. The session stays the state's: it is handed
// back before the connection goes, so the connection never closes it.
class BorrowedConnection {
 public:
  explicit BorrowedConnection(const CControlState& state) {
    server_.IsapiUrl = state.IsapiUrl;
    server_.ServerSession = state.ServerSession;
    server_.ServerName = state.ServerName;
    server_.ServerPort = state.ServerPort;
    server_.ServerSecure = state.ServerSecure;
    server_.ServerPath = state.ServerPath;
  }
  ~BorrowedConnection() { server_.ServerSession = nullptr; }
  BorrowedConnection(const BorrowedConnection&) = delete;
  BorrowedConnection& operator=(const BorrowedConnection&) = delete;
  const ServerConnection& get() const { return server_; }

 private:
  ServerConnection server_;
};

// The status texts of the upload when the translation file has none.
constexpr const char* kCachedText = "The server already has this file.";
constexpr const char* kRefusedText = "The server refused to create the upload file.";

// A listing names no more entries than an archive the control opens itself may have.
constexpr int kMaxListedEntries = 65536;

// The decimal number at the start of the text, as atoi reads it, held to the int range.
int DecimalValue(std::string_view text) {
  const std::string copy(text.substr(0, 32));
  const long long value = std::strtoll(copy.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

bool CMainFrame::ParseServerZipListing(const std::string& text, std::vector<ZipEntryInfo>* entries) {
  entries->clear();
  const std::string_view reply(text);
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < reply.size();) {
    size_t end = reply.find('\n', start);
    if (end == std::string_view::npos) end = reply.size();
    lines.push_back(reply.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty() || lines[0].find("OK") == std::string_view::npos) return false;
  const size_t colon = lines[0].find(':');
  int count = colon == std::string_view::npos ? 0 : DecimalValue(lines[0].substr(colon + 1));
  if (count < 0) count = 0;
  if (count > kMaxListedEntries) count = kMaxListedEntries;
  for (int i = 0; i < count && 1 + 3 * static_cast<size_t>(i) + 2 < lines.size(); ++i) {
    ZipEntryInfo entry;
    const std::string_view name = lines[1 + 3 * i];
    const size_t length = std::min(name.size(), sizeof(entry.Name) - 1);
    name.copy(entry.Name, length);
    entry.Name[length] = '\0';
    entry.Size = DecimalValue(lines[2 + 3 * i]);
    entry.Time = DecimalValue(lines[3 + 3 * i]);
    entries->push_back(entry);
  }
  return true;
}

int CMainFrame::MakeUploadName(const std::string& path, std::string* name) {
  if (!name) return 0;
  return lumen::control::MakeUploadName(path, name);
}

int CMainFrame::CheckServerFile(const std::string& name, std::string* server_name) {
  if (!State || !server_name || !OpenServerSession()) return 0;
  BorrowedConnection server(*State);
  return lumen::control::CheckServerFile(server.get(), name, server_name);
}

int CMainFrame::UploadFile(const std::string& path, const std::string& name, std::string* server_name,
                           int check_cache, int skip_check) {
  if (!State || !server_name || !OpenServerSession()) return 0;
  BorrowedConnection server(*State);
  const UploadResult result = lumen::control::UploadFile(
      server.get(), path, name, server_name, check_cache != 0, skip_check != 0, [this](int percent) {
        int32_t abort = 0;
        if (State->Control) State->Control->FireProgress(percent, &abort);
        return abort == 0;
      });
  if (result == UploadResult::kCached || result == UploadResult::kRefused) {
    const bool cached = result == UploadResult::kCached;
    std::string text = cached ? kCachedText : kRefusedText;
    State->GetTranslatedString(0, cached ? 157 : 158, &text);
    StatusText = text;
  }
  return UploadSucceeded(result) ? 1 : 0;
}

int CMainFrame::IsServerBusy(const std::string& url) { return lumen::control::IsServerBusy(url); }

}  // namespace lumen::control
