// The document server's form protocol: every command is an HTTP/1.0 POST of a form body
// "MfcISAPICommand=FormRequest&Command=<name>&<field>=<value>..." to the server path with
// "?FormRequest" appended; replies are text or content streams. Here are the escaping routines, the
// form bodies of the commands, the connection state and the transport over the WinINet calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/wininet.h"

namespace lumen::control {

// --- Escaping ---

// Makes a text safe as a form field value: "%" → "%25", "#" → "%23", " " → "%20", "=" → "%3d",
// "+" → "%2b", "&" → "%26"; every other byte stays. A standard form decoder gives the text back.
void EscapeFormValue(std::string* text);
// Space → "+"; letters, digits and "/.-:;," stay; every other byte → "%" and two lower-case hex digits.
void UrlEncode(std::string_view text, std::string* out);
// Appends the decoding: "+" → space, "%" and up to two hex digits → that byte.
void UrlDecode(std::string_view text, std::string* out);

// --- Form bodies ---

// A form request body under construction; every value is escaped completely unless the caller
// hands in a value already encoded with UrlEncode.
class FormRequest {
 public:
  explicit FormRequest(std::string_view command);
  // The value escaped with EscapeFormValue.
  FormRequest& Field(std::string_view name, std::string_view value);
  // The value encoded with UrlEncode.
  FormRequest& UrlEncodedField(std::string_view name, std::string_view value);
  FormRequest& Number(std::string_view name, int64_t value);
  const std::string& body() const { return body_; }

 private:
  std::string body_;
};

// The bodies of the commands the control sends, with their fields in the order the server reads
// them. `uploaded`: the file was uploaded by this control, so its server name is URL-encoded.
std::string GetCalibrationValuesBody();
std::string FileStreamBody(std::string_view file_name, bool uploaded);
std::string FileStreamPageBody(int layout, int page, std::string_view file_name, bool uploaded);
std::string FileListXrefsBody(std::string_view file_name);
// The reference names a "FileListXrefs" reply lists, one a line after its first (CR LF or LF, empty
// lines left out); false when the first line has no "OK".
bool ReadXrefListReply(std::string_view reply, std::vector<std::string>* names);
std::string FileListZipBody(std::string_view file_name);
std::string FileExtractStreamBody(std::string_view file_name, std::string_view archive);
std::string CheckFileBody(std::string_view file_name, bool check_cache, bool check_upload);
std::string CreateUploadFileBody(std::string_view file_name);
// `upload_name` is the server's name of the file (encoded here); `uncompressed_size` only for a
// compressed piece.
std::string AddUploadDataBody(std::string_view upload_name, std::string_view base64_data,
                              std::optional<int64_t> uncompressed_size);
std::string GetWelcomeDocumentBody();
std::string GetVersionBody();
std::string ListExportFormatsBody();
std::string ExportMarkupBody(std::string_view export_format, std::string_view upi, std::string_view file_name,
                             std::string_view markup_file);
std::string FileConvertBody(std::string_view format, std::string_view upi, std::string_view file_name,
                            int multi_page, int raster);
// "&Command=Collaboration&CommandType=<type>" and the fields in the order given.
std::string CollaborationBody(std::string_view command_type,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

// --- Reply conventions ---

// The status number a reply starts with (200, 201, 100, ...), or -1.
int ReplyStatus(std::string_view reply);
// The text after the status number and one separator (from the fifth character on).
std::string_view ReplyStatusValue(std::string_view reply);

// --- Connection and transport ---

// The parts of a URL as the control reads them, each cut to the field sizes the control has always
// used (host and path 1023 bytes, user name and password 127).
struct UrlParts {
  std::string host, path, user, password;
  INTERNET_PORT port = 0;  // 0: the scheme's default
};
// False when the URL cannot be split.
bool SplitUrl(const std::string& url, UrlParts* parts);

// Time-outs of every server request, in milliseconds.
struct ServerTimeouts {
  DWORD connect_ms = 30000;
  DWORD send_ms = 60000;
  DWORD receive_ms = 120000;
};

// The server members of the control state: the server URL, the session (opened once) and the
// parts of the URL that requests are addressed with.
struct ServerConnection {
  ServerConnection() = default;
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Closes the session; the next OpenServerSession opens a new one (after the URL changed).
  void CloseSession();

  std::string IsapiUrl;
  HINTERNET ServerSession = nullptr;
  std::string ServerName;
  INTERNET_PORT ServerPort = 0;
  int ServerSecure = 0;
  std::string ServerPath;
  ServerTimeouts Timeouts;
  // Text replies beyond this size are refused as failures.
  size_t MaxReplySize = 64u << 20;
};

// 1 when the session is open (now or before), 0 without a server URL or when it cannot be opened.
int OpenServerSession(ServerConnection& server);
// The object requests go to: ServerPath + "?FormRequest".
std::string FormRequestObject(const ServerConnection& server);
// Posts the body with the Content-Type of forms and reads the whole reply; the reply is empty when
// the request cannot be sent, the server answers with an error status, or the reply is cut short.
void SendServerRequest(const ServerConnection& server, HINTERNET internet, const std::string& object,
                       const std::string& body, std::string* reply);
// Posts and leaves the reply unread for the caller, who closes both handles. The request handle is
// null when the request cannot be made or sent or the server answers with an error status.
void OpenServerRequest(const ServerConnection& server, HINTERNET internet, const std::string& object,
                       const std::string& body, HINTERNET* connection, HINTERNET* request);
// The post of SendServerRequest on the connection's own session, without the added Content-Type.
void PostFormRequest(const ServerConnection& server, const std::string& object, const std::string& body,
                     std::string* reply);
// A GET of the URL whose reply is appended to `text`; nothing is appended on failure.
void GetUrlText(HINTERNET internet, int secure, const std::string& url, std::string* text,
                size_t max_size = 64u << 20);
// Asks the server at `url` (on a session of its own) whether it is busy: 1 when the reply starts
// with a decimal number that is not 0; 0 otherwise, also when the server cannot be reached.
int IsServerBusy(const std::string& url, const ServerTimeouts& timeouts = {});
// The busy answer's verdict: 1 when the decimal number the reply starts with is not zero.
int IsBusyAnswer(std::string_view reply);

}  // namespace lumen::control
