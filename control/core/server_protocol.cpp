#include "control/core/server_protocol.h"

#include <cstring>

#include "kernel/ascii_text.h"

namespace lumen::control {
namespace {

constexpr DWORD kPieceSize = 1023;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ApplyTimeouts(HINTERNET handle, const ServerTimeouts& timeouts) {
  DWORD connect = timeouts.connect_ms;
  DWORD send = timeouts.send_ms;
  DWORD receive = timeouts.receive_ms;
  InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &send, sizeof send);
  InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

// Error pages are no replies: only a 2xx status counts.
bool StatusIsSuccess(HINTERNET request) {
  DWORD status = 0;
  DWORD length = sizeof status;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr)) {
    return false;
  }
  return status >= 200 && status < 300;
}

// Reads the reply in pieces and appends its bytes (zero bytes included). False, with nothing
// appended, when a read fails (the reply was cut short) or the reply exceeds `max_size`.
bool ReadReply(HINTERNET request, std::string* out, size_t max_size) {
  std::string reply;
  char piece[kPieceSize + 1];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request, piece, kPieceSize, &read)) return false;
    if (read == 0) break;
    if (reply.size() + read > max_size) return false;
    reply.append(piece, read);
  }
  out->append(reply);
  return true;
}

// Connects and opens the POST; false (nothing left open) when either fails.
bool OpenPost(const ServerConnection& server, HINTERNET internet, const std::string& object, DWORD flags,
              HINTERNET* connection, HINTERNET* request) {
  *request = nullptr;
  *connection = InternetConnectA(internet, server.ServerName.c_str(), server.ServerPort, nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0);
  if (*connection == nullptr) return false;
  if (server.ServerSecure) flags |= INTERNET_FLAG_SECURE;
  *request = HttpOpenRequestA(*connection, "POST", object.c_str(), "HTTP/1.0", nullptr, nullptr, flags, 0);
  return *request != nullptr;
}

bool SendBody(HINTERNET request, const std::string& body) {
  return HttpSendRequestA(request, nullptr, 0, const_cast<char*>(body.data()), static_cast<DWORD>(body.size())) != 0;
}

void PostAndRead(const ServerConnection& server, HINTERNET internet, const std::string& object,
                 const std::string& body, DWORD flags, bool form_header, std::string* reply) {
  reply->clear();
  if (internet == nullptr) return;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  if (OpenPost(server, internet, object, flags, &connection, &request)) {
    bool ready = true;
    if (form_header) {
      static const char kHeader[] = "Content-Type: application/x-www-form-urlencoded\r\n";
      ready = HttpAddRequestHeadersA(request, kHeader, static_cast<DWORD>(std::strlen(kHeader)),
                                     HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD) != 0;
    }
    if (ready && SendBody(request, body) && StatusIsSuccess(request)) {
      ReadReply(request, reply, server.MaxReplySize);
    }
  }
  if (request != nullptr) InternetCloseHandle(request);
  if (connection != nullptr) InternetCloseHandle(connection);
}

}  // namespace

// --- Escaping ---

void EscapeFormValue(std::string* text) {
  std::string out;
  out.reserve(text->size());
  for (char c : *text) {
    switch (c) {
      case '%': out.append("%25"); break;
      case '#': out.append("%23"); break;
      case ' ': out.append("%20"); break;
      case '=': out.append("%3d"); break;
      case '+': out.append("%2b"); break;
      case '&': out.append("%26"); break;
      default: out.push_back(c);
    }
  }
  text->swap(out);
}

void UrlEncode(std::string_view text, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  out->clear();
  out->reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out->push_back('+');
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               (c != 0 && std::strchr("/.-:;,", c) != nullptr)) {
      out->push_back(static_cast<char>(c));
    } else {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    }
  }
}

void UrlDecode(std::string_view text, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out->push_back(' ');
    } else if (c == '%') {
      // Up to two characters; the number ends at the first that is no hexadecimal digit.
      int value = 0;
      size_t taken = 0;
      while (taken < 2 && i + 1 + taken < text.size()) {
        int digit = HexDigit(text[i + 1 + taken]);
        if (digit < 0) break;
        value = value * 16 + digit;
        ++taken;
      }
      // The characters after "%" are used up even where they are no digits.
      size_t consumed = text.size() - (i + 1) < 2 ? text.size() - (i + 1) : 2;
      out->push_back(static_cast<char>(value));
      i += consumed;
    } else {
      out->push_back(c);
    }
  }
}

// --- Form bodies ---

FormRequest::FormRequest(std::string_view command) {
  body_ = "MfcISAPICommand=FormRequest&Command=";
  body_.append(command);
}

FormRequest& FormRequest::Field(std::string_view name, std::string_view value) {
  std::string escaped(value);
  EscapeFormValue(&escaped);
  body_.append("&").append(name).append("=").append(escaped);
  return *this;
}

FormRequest& FormRequest::UrlEncodedField(std::string_view name, std::string_view value) {
  std::string encoded;
  UrlEncode(value, &encoded);
  body_.append("&").append(name).append("=").append(encoded);
  return *this;
}

FormRequest& FormRequest::Number(std::string_view name, int64_t value) {
  body_.append("&").append(name).append("=").append(std::to_string(value));
  return *this;
}

std::string GetCalibrationValuesBody() { return FormRequest("GetCalibrationValues").body(); }

std::string FileStreamBody(std::string_view file_name, bool uploaded) {
  FormRequest form("FileStream");
  uploaded ? form.UrlEncodedField("FileName", file_name) : form.Field("FileName", file_name);
  return form.body();
}

std::string FileStreamPageBody(int layout, int page, std::string_view file_name, bool uploaded) {
  FormRequest form("FileStreamPage");
  form.Number("Layout", layout).Number("Page", page);
  uploaded ? form.UrlEncodedField("FileName", file_name) : form.Field("FileName", file_name);
  return form.body();
}

std::string FileListXrefsBody(std::string_view file_name) {
  return FormRequest("FileListXrefs").UrlEncodedField("FileName", file_name).body();
}

bool ReadXrefListReply(std::string_view reply, std::vector<std::string>* names) {
  names->clear();
  const size_t first_end = reply.find('\n');
  if (reply.substr(0, first_end).find("OK") == std::string_view::npos) return false;
  const std::string_view lines = first_end == std::string_view::npos ? std::string_view() : reply.substr(first_end + 1);
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view name = lines.substr(start, end - start);
    start = end + 1;
    if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
    if (!name.empty()) names->emplace_back(name);
  }
  return true;
}

std::string FileListZipBody(std::string_view file_name) {
  return FormRequest("FileListZIP").Field("FileName", file_name).body();
}

std::string FileExtractStreamBody(std::string_view file_name, std::string_view archive) {
  return FormRequest("FileExtractStream").Field("FileName", file_name).Field("Archive", archive).body();
}

std::string CheckFileBody(std::string_view file_name, bool check_cache, bool check_upload) {
  return FormRequest("CheckFile")
      .Field("FileName", file_name)
      .Number("CheckCache", check_cache ? 1 : 0)
      .Number("CheckUpload", check_upload ? 1 : 0)
      .body();
}

std::string CreateUploadFileBody(std::string_view file_name) {
  return FormRequest("CreateUploadFile").Field("FileName", file_name).body();
}

std::string AddUploadDataBody(std::string_view upload_name, std::string_view base64_data,
                              std::optional<int64_t> uncompressed_size) {
  FormRequest form("AddUploadData");
  form.UrlEncodedField("UploadFileName", upload_name).Field("FileData", base64_data);
  if (uncompressed_size) form.Number("UnCompressedSize", *uncompressed_size);
  return form.body();
}

std::string GetWelcomeDocumentBody() { return FormRequest("GetWelcomeDocument").body(); }
std::string GetVersionBody() { return FormRequest("GetVersion").body(); }
std::string ListExportFormatsBody() { return FormRequest("ListExportFormats").Field("Format", "RAW").body(); }

std::string ExportMarkupBody(std::string_view export_format, std::string_view upi, std::string_view file_name,
                             std::string_view markup_file) {
  return FormRequest("ExportMarkup")
      .Field("ExportFormat", export_format)
      .Field("UPI", upi)
      .Field("FileName", file_name)
      .Field("MarkupFile", markup_file)
      .body();
}

std::string FileConvertBody(std::string_view format, std::string_view upi, std::string_view file_name,
                            int multi_page, int raster) {
  return FormRequest("FileConvert")
      .Field("Format", format)
      .Field("UPI", upi)
      .Field("FileName", file_name)
      .Number("MultiPage", multi_page)
      .Number("Raster", raster)
      .body();
}

std::string CollaborationBody(std::string_view command_type,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  FormRequest form("Collaboration");
  form.Field("CommandType", command_type);
  for (const auto& [name, value] : fields) form.Field(name, value);
  return form.body();
}

int ReplyStatus(std::string_view reply) {
  int value = 0;
  size_t i = 0;
  while (i < reply.size() && i < 9 && reply[i] >= '0' && reply[i] <= '9') value = value * 10 + (reply[i++] - '0');
  return i == 0 ? -1 : value;
}

std::string_view ReplyStatusValue(std::string_view reply) { return reply.size() > 4 ? reply.substr(4) : std::string_view(); }

// --- Connection and transport ---

ServerConnection::~ServerConnection() { CloseSession(); }

void ServerConnection::CloseSession() {
  if (ServerSession != nullptr) InternetCloseHandle(ServerSession);
  ServerSession = nullptr;
}

bool SplitUrl(const std::string& url, UrlParts* out) {
  char host[1024] = {};
  char path[1024] = {};
  char user[128] = {};
  char password[128] = {};
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  parts.lpszUserName = user;
  parts.dwUserNameLength = sizeof user;
  parts.lpszPassword = password;
  parts.dwPasswordLength = sizeof password;
  if (!out || !InternetCrackUrlA(url.c_str(), 0, 0, &parts)) return false;
  out->host = host;
  out->path = path;
  out->user = user;
  out->password = password;
  out->port = parts.nPort;
  return true;
}

int OpenServerSession(ServerConnection& server) {
  if (server.ServerSession != nullptr) return 1;
  if (server.IsapiUrl.empty()) return 0;
  HINTERNET session = InternetOpenA("Lumener", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session == nullptr) return 0;
  UrlParts parts;
  if (!SplitUrl(server.IsapiUrl, &parts) || parts.host.empty()) {
    // A URL that names no server cannot be posted to.
    InternetCloseHandle(session);
    return 0;
  }
  ApplyTimeouts(session, server.Timeouts);
  server.ServerSession = session;
  server.ServerName = parts.host;
  server.ServerPath = parts.path;
  server.ServerSecure = StartsWithAsciiNoCase(server.IsapiUrl, "https:") ? 1 : 0;
  server.ServerPort = parts.port != 0 ? parts.port : INTERNET_DEFAULT_HTTP_PORT;
  return 1;
}

std::string FormRequestObject(const ServerConnection& server) { return server.ServerPath + "?FormRequest"; }

void SendServerRequest(const ServerConnection& server, HINTERNET internet, const std::string& object,
                       const std::string& body, std::string* reply) {
  PostAndRead(server, internet, object, body, INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION, true, reply);
}

void PostFormRequest(const ServerConnection& server, const std::string& object, const std::string& body,
                     std::string* reply) {
  PostAndRead(server, server.ServerSession, object, body, INTERNET_FLAG_NO_CACHE_WRITE, false, reply);
}

void OpenServerRequest(const ServerConnection& server, HINTERNET internet, const std::string& object,
                       const std::string& body, HINTERNET* connection, HINTERNET* request) {
  *connection = nullptr;
  *request = nullptr;
  if (internet == nullptr) return;
  if (!OpenPost(server, internet, object, INTERNET_FLAG_NO_CACHE_WRITE, connection, request)) return;
  if (!SendBody(*request, body) || !StatusIsSuccess(*request)) {
    InternetCloseHandle(*request);
    *request = nullptr;
  }
}

void GetUrlText(HINTERNET internet, int secure, const std::string& url, std::string* text, size_t max_size) {
  if (internet == nullptr) return;
  DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0);
  HINTERNET request = InternetOpenUrlA(internet, url.c_str(), nullptr, 0, flags, 0);
  if (request == nullptr) return;
  if (StatusIsSuccess(request)) ReadReply(request, text, max_size);
  InternetCloseHandle(request);
}

int IsServerBusy(const std::string& url, const ServerTimeouts& timeouts) {
  std::string reply = "0";
  HINTERNET session = InternetOpenA("Lumener", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session != nullptr) {
    ApplyTimeouts(session, timeouts);
    GetUrlText(session, StartsWithAsciiNoCase(url, "https:") ? 1 : 0, url + "?IsBusy", &reply, 4096);
    InternetCloseHandle(session);
  }
  return IsBusyAnswer(reply);
}

int IsBusyAnswer(std::string_view reply) {
  // The decimal number at the start: any digit other than 0 before the first non-digit.
  for (char c : reply) {
    if (c < '0' || c > '9') break;
    if (c != '0') return 1;
  }
  return 0;
}

}  // namespace lumen::control
