// A whole HTTP reply (status line, headers, body) from a loopback server of this process, read
// through the request layer: its status, its numbers and texts as the callers ask for them, its body.
#include <cstring>
#include <string>

#include "fuzz/loopback_reply_server.h"
#include "net/wininet.h"

namespace {

void QueryNumber(HINTERNET request, DWORD level) {
  DWORD value = 0, length = sizeof value;
  HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr);
}

void QueryText(HINTERNET request, DWORD level) {
  char text[256];
  DWORD length = sizeof text;
  HttpQueryInfoA(request, level, text, &length, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HINTERNET session = InternetOpenA("LumenFuzz", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  lumen::fuzz::LoopbackReplyServer server({std::string(reinterpret_cast<const char*>(data), size)}, false);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = connection ? HttpOpenRequestA(connection, "GET", "/reply", nullptr, nullptr, nullptr,
                                                    INTERNET_FLAG_RELOAD, 0)
                                 : nullptr;
  if (request && HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
    for (DWORD level : {HTTP_QUERY_STATUS_CODE, HTTP_QUERY_CONTENT_LENGTH, HTTP_QUERY_COST, HTTP_QUERY_ETAG})
      QueryNumber(request, level);
    for (DWORD level : {HTTP_QUERY_STATUS_TEXT, HTTP_QUERY_CONTENT_TYPE, HTTP_QUERY_RAW_HEADERS_CRLF,
                        HTTP_QUERY_RAW_HEADERS, HTTP_QUERY_VERSION})
      QueryText(request, level);
    char custom[64] = "X-Count";
    DWORD length = sizeof custom;
    HttpQueryInfoA(request, HTTP_QUERY_CUSTOM | HTTP_QUERY_FLAG_NUMBER, custom, &length, nullptr);
    char body[4096];
    DWORD read = 0;
    while (InternetReadFile(request, body, sizeof body, &read) && read > 0) {
    }
  }
  if (request) InternetCloseHandle(request);
  if (connection) InternetCloseHandle(connection);
  server.Stop();
  return 0;
}
