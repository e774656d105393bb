// HTTP client calls with the WinINet names, handles, flags and error codes, over libcurl: sessions,
// connections, requests with bodies (whole or streamed), GETs of URLs, reading and seeking in replies,
// reply headers, options and the per-user URL cache. Every call is synchronous and bounded by the
// handle's time-outs; errors are reported through GetLastError with the ERROR_INTERNET_* values.
//
// Text is UTF-8; only the narrow ("A") forms exist. A reply is kept whole as it arrives (in memory,
// then in an unnamed temporary file), so InternetSetFilePointer can move anywhere in it.
#pragma once

#include "kernel/files.h"  // FILE_BEGIN, FILE_CURRENT, FILE_END, INVALID_SET_FILE_POINTER
#include "kernel/wintypes.h"

using HINTERNET = void*;
using LPHINTERNET = HINTERNET*;
using INTERNET_PORT = WORD;

// --- Errors (GetLastError) ---
inline constexpr DWORD INTERNET_ERROR_BASE = 12000;
inline constexpr DWORD ERROR_INTERNET_OUT_OF_HANDLES = 12001;
inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_PROTOCOL_NOT_FOUND = 12008;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
inline constexpr DWORD ERROR_INTERNET_OPTION_NOT_SETTABLE = 12011;
inline constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPERATION = 12016;
inline constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_INTERNET_ITEM_NOT_FOUND = 12028;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_ERRORS = 12055;
inline constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12153;
inline constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
inline constexpr DWORD ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
inline constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
inline constexpr DWORD ERROR_INTERNET_SERVER_UNREACHABLE = 12164;
inline constexpr DWORD ERROR_INTERNET_PROXY_SERVER_UNREACHABLE = 12165;
inline constexpr DWORD ERROR_INTERNET_SEC_INVALID_CERT = 12169;
// A reply (or a cache entry) beyond the size the caller or this layer accepts.
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

// --- InternetOpen ---
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // proxy from http_proxy/https_proxy/no_proxy
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY = 4;
inline constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000;  // refused: every call here is synchronous
inline constexpr DWORD INTERNET_FLAG_FROM_CACHE = 0x01000000;
inline constexpr DWORD INTERNET_FLAG_OFFLINE = INTERNET_FLAG_FROM_CACHE;

// --- InternetConnect ---
inline constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;  // the scheme's default port
inline constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_GOPHER_PORT = 70;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
inline constexpr DWORD INTERNET_SERVICE_FTP = 1;
inline constexpr DWORD INTERNET_SERVICE_GOPHER = 2;
inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// --- Request flags (HttpOpenRequest, InternetOpenUrl) ---
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr DWORD INTERNET_FLAG_RAW_DATA = 0x40000000;
inline constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
inline constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
inline constexpr DWORD INTERNET_FLAG_DONT_CACHE = INTERNET_FLAG_NO_CACHE_WRITE;
inline constexpr DWORD INTERNET_FLAG_MAKE_PERSISTENT = 0x02000000;
inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
inline constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
inline constexpr DWORD INTERNET_FLAG_READ_PREFETCH = 0x00100000;
inline constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
inline constexpr DWORD INTERNET_FLAG_NO_AUTH = 0x00040000;
inline constexpr DWORD INTERNET_FLAG_CACHE_IF_NET_FAIL = 0x00010000;
// Certificate checks are never relaxed: these two are accepted and change nothing.
inline constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;
inline constexpr DWORD INTERNET_FLAG_RESYNCHRONIZE = 0x00000800;
inline constexpr DWORD INTERNET_FLAG_HYPERLINK = 0x00000400;
inline constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;
inline constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;  // sends "Pragma: no-cache"
inline constexpr DWORD INTERNET_FLAG_FORMS_SUBMIT = 0x00000040;
inline constexpr DWORD INTERNET_FLAG_NEED_FILE = 0x00000010;
inline constexpr DWORD INTERNET_FLAG_TRANSFER_ASCII = 0x00000001;
inline constexpr DWORD INTERNET_FLAG_TRANSFER_BINARY = 0x00000002;

// --- HttpAddRequestHeaders ---
inline constexpr DWORD HTTP_ADDREQ_INDEX_MASK = 0x0000FFFF;
inline constexpr DWORD HTTP_ADDREQ_FLAGS_MASK = 0xFFFF0000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA = 0x40000000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON = 0x01000000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_COALESCE = HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA;
inline constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

// --- HttpQueryInfo ---
inline constexpr DWORD HTTP_QUERY_MIME_VERSION = 0;
inline constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
inline constexpr DWORD HTTP_QUERY_CONTENT_TRANSFER_ENCODING = 2;
inline constexpr DWORD HTTP_QUERY_CONTENT_ID = 3;
inline constexpr DWORD HTTP_QUERY_CONTENT_DESCRIPTION = 4;
inline constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr DWORD HTTP_QUERY_CONTENT_LANGUAGE = 6;
inline constexpr DWORD HTTP_QUERY_ALLOW = 7;
inline constexpr DWORD HTTP_QUERY_PUBLIC = 8;
inline constexpr DWORD HTTP_QUERY_DATE = 9;
inline constexpr DWORD HTTP_QUERY_EXPIRES = 10;
inline constexpr DWORD HTTP_QUERY_LAST_MODIFIED = 11;
inline constexpr DWORD HTTP_QUERY_MESSAGE_ID = 12;
inline constexpr DWORD HTTP_QUERY_URI = 13;
inline constexpr DWORD HTTP_QUERY_DERIVED_FROM = 14;
inline constexpr DWORD HTTP_QUERY_COST = 15;
inline constexpr DWORD HTTP_QUERY_LINK = 16;
inline constexpr DWORD HTTP_QUERY_PRAGMA = 17;
inline constexpr DWORD HTTP_QUERY_VERSION = 18;
inline constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
inline constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
inline constexpr DWORD HTTP_QUERY_RAW_HEADERS = 21;       // NUL after each line, a second NUL at the end
inline constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;  // CR LF after each line, an empty line at the end
inline constexpr DWORD HTTP_QUERY_CONNECTION = 23;
inline constexpr DWORD HTTP_QUERY_ACCEPT = 24;
inline constexpr DWORD HTTP_QUERY_CONTENT_ENCODING = 29;
inline constexpr DWORD HTTP_QUERY_LOCATION = 33;
inline constexpr DWORD HTTP_QUERY_SERVER = 37;
inline constexpr DWORD HTTP_QUERY_USER_AGENT = 39;
inline constexpr DWORD HTTP_QUERY_WWW_AUTHENTICATE = 40;
inline constexpr DWORD HTTP_QUERY_ACCEPT_RANGES = 42;
inline constexpr DWORD HTTP_QUERY_SET_COOKIE = 43;
inline constexpr DWORD HTTP_QUERY_COOKIE = 44;
inline constexpr DWORD HTTP_QUERY_REQUEST_METHOD = 45;
inline constexpr DWORD HTTP_QUERY_REFERER = 35;
inline constexpr DWORD HTTP_QUERY_CONTENT_DISPOSITION = 47;
inline constexpr DWORD HTTP_QUERY_AUTHORIZATION = 28;
inline constexpr DWORD HTTP_QUERY_ETAG = 54;
inline constexpr DWORD HTTP_QUERY_HOST = 55;
inline constexpr DWORD HTTP_QUERY_TRANSFER_ENCODING = 63;
inline constexpr DWORD HTTP_QUERY_CACHE_CONTROL = 49;
inline constexpr DWORD HTTP_QUERY_CUSTOM = 65535;  // the buffer holds the header's name on the way in
inline constexpr DWORD HTTP_QUERY_HEADER_MASK = 0x0000FFFF;
inline constexpr DWORD HTTP_QUERY_MODIFIER_FLAGS_MASK = 0xF0000000;
inline constexpr DWORD HTTP_QUERY_FLAG_REQUEST_HEADERS = 0x80000000;
inline constexpr DWORD HTTP_QUERY_FLAG_SYSTEMTIME = 0x40000000;  // not supported
inline constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;      // a DWORD in place of text
inline constexpr DWORD HTTP_QUERY_FLAG_COALESCE = 0x10000000;

inline constexpr DWORD HTTP_STATUS_OK = 200;
inline constexpr DWORD HTTP_STATUS_CREATED = 201;
inline constexpr DWORD HTTP_STATUS_NO_CONTENT = 204;
inline constexpr DWORD HTTP_STATUS_NOT_FOUND = 404;
inline constexpr DWORD HTTP_STATUS_SERVER_ERROR = 500;

// --- Options ---
inline constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr DWORD INTERNET_OPTION_CONNECT_RETRIES = 3;
inline constexpr DWORD INTERNET_OPTION_CONNECT_BACKOFF = 4;
inline constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
inline constexpr DWORD INTERNET_OPTION_CONTROL_SEND_TIMEOUT = INTERNET_OPTION_SEND_TIMEOUT;
inline constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr DWORD INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT = INTERNET_OPTION_RECEIVE_TIMEOUT;
inline constexpr DWORD INTERNET_OPTION_DATA_SEND_TIMEOUT = 7;
inline constexpr DWORD INTERNET_OPTION_DATA_RECEIVE_TIMEOUT = 8;
inline constexpr DWORD INTERNET_OPTION_HANDLE_TYPE = 9;
inline constexpr DWORD INTERNET_OPTION_READ_BUFFER_SIZE = 12;
inline constexpr DWORD INTERNET_OPTION_WRITE_BUFFER_SIZE = 13;
inline constexpr DWORD INTERNET_OPTION_PARENT_HANDLE = 21;
inline constexpr DWORD INTERNET_OPTION_REQUEST_FLAGS = 23;
inline constexpr DWORD INTERNET_OPTION_EXTENDED_ERROR = 24;
inline constexpr DWORD INTERNET_OPTION_USERNAME = 28;
inline constexpr DWORD INTERNET_OPTION_PASSWORD = 29;
inline constexpr DWORD INTERNET_OPTION_URL = 34;
inline constexpr DWORD INTERNET_OPTION_USER_AGENT = 41;
// Values of INTERNET_OPTION_HANDLE_TYPE.
inline constexpr DWORD INTERNET_HANDLE_TYPE_INTERNET = 1;
inline constexpr DWORD INTERNET_HANDLE_TYPE_CONNECT_HTTP = 3;
inline constexpr DWORD INTERNET_HANDLE_TYPE_HTTP_REQUEST = 13;

// --- Crack URL ---
inline constexpr DWORD ICU_ESCAPE = 0x80000000;  // not supported: refused
inline constexpr DWORD ICU_DECODE = 0x10000000;  // %xx in user, password, path and extra become bytes
inline constexpr DWORD INTERNET_MAX_HOST_NAME_LENGTH = 256;
inline constexpr DWORD INTERNET_MAX_USER_NAME_LENGTH = 128;
inline constexpr DWORD INTERNET_MAX_PASSWORD_LENGTH = 128;
inline constexpr DWORD INTERNET_MAX_PATH_LENGTH = 2048;
inline constexpr DWORD INTERNET_MAX_URL_LENGTH = 2083;

enum INTERNET_SCHEME : int32_t {
  INTERNET_SCHEME_PARTIAL = -2,
  INTERNET_SCHEME_UNKNOWN = -1,
  INTERNET_SCHEME_DEFAULT = 0,
  INTERNET_SCHEME_FTP = 1,
  INTERNET_SCHEME_GOPHER = 2,
  INTERNET_SCHEME_HTTP = 3,
  INTERNET_SCHEME_HTTPS = 4,
  INTERNET_SCHEME_FILE = 5,
  INTERNET_SCHEME_NEWS = 6,
  INTERNET_SCHEME_MAILTO = 7,
};

// Each part: a buffer and its size in bytes (with the NUL) gets a copy and the copied length; a null
// pointer with a length that is not 0 gets a pointer into the URL and the part's length; a null pointer
// with length 0 skips the part. When the extra part (query and fragment) is skipped, the path holds it.
struct URL_COMPONENTSA {
  DWORD dwStructSize;
  LPSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPSTR lpszUserName;
  DWORD dwUserNameLength;
  LPSTR lpszPassword;
  DWORD dwPasswordLength;
  LPSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};
using URL_COMPONENTS = URL_COMPONENTSA;
using LPURL_COMPONENTSA = URL_COMPONENTSA*;

// HttpSendRequestEx: dwBufferTotal is the size of the body that InternetWriteFile will deliver.
struct INTERNET_BUFFERSA {
  DWORD dwStructSize;
  INTERNET_BUFFERSA* Next;
  LPCSTR lpcszHeader;
  DWORD dwHeadersLength;
  DWORD dwHeadersTotal;
  LPVOID lpvBuffer;
  DWORD dwBufferLength;
  DWORD dwBufferTotal;
  DWORD dwOffsetLow;
  DWORD dwOffsetHigh;
};
using INTERNET_BUFFERS = INTERNET_BUFFERSA;
using LPINTERNET_BUFFERSA = INTERNET_BUFFERSA*;

// --- URL cache ---
inline constexpr DWORD NORMAL_CACHE_ENTRY = 0x00000001;
// The strings the entry points to follow the structure in the caller's buffer.
struct INTERNET_CACHE_ENTRY_INFOA {
  DWORD dwStructSize;
  LPSTR lpszSourceUrlName;
  LPSTR lpszLocalFileName;
  DWORD CacheEntryType;
  DWORD dwUseCount;
  DWORD dwHitRate;
  DWORD dwSizeLow;
  DWORD dwSizeHigh;
  FILETIME LastModifiedTime;
  FILETIME ExpireTime;
  FILETIME LastAccessTime;
  FILETIME LastSyncTime;
  LPSTR lpHeaderInfo;
  DWORD dwHeaderInfoSize;
  LPSTR lpszFileExtension;
  DWORD dwExemptDelta;
};
using INTERNET_CACHE_ENTRY_INFO = INTERNET_CACHE_ENTRY_INFOA;
using LPINTERNET_CACHE_ENTRY_INFOA = INTERNET_CACHE_ENTRY_INFOA*;

// --- Sessions and connections ---
// `proxy` (INTERNET_OPEN_TYPE_PROXY) is "host:port" or "http=host:port"; `proxy_bypass` a list of
// host names separated by spaces or ";". Loopback addresses are never sent through a proxy.
HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass, DWORD flags);
// Only the HTTP service exists. Port 0 is 80, or 443 for requests with INTERNET_FLAG_SECURE.
HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
// Closes the handle and every handle opened under it; a transfer in progress is abandoned.
BOOL InternetCloseHandle(HINTERNET handle);
// A null handle sets the defaults that later sessions start from. Time-outs are in milliseconds;
// 0 and 0xFFFFFFFF mean no limit.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);
BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length);
// The text that explains the calling thread's last failure (never with a user name or password).
BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD length);
BOOL InternetCrackUrlA(LPCSTR url, DWORD url_length, DWORD flags, LPURL_COMPONENTSA components);

// --- Requests ---
// `version` "HTTP/1.0" or null (HTTP/1.1). `object` is the path with its query.
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR referrer,
                           LPCSTR* accept_types, DWORD flags, DWORD_PTR context);
// `headers` are lines "Name: value" separated by CR LF; length (DWORD)-1 for a NUL-terminated text.
BOOL HttpAddRequestHeadersA(HINTERNET request, LPCSTR headers, DWORD length, DWORD modifiers);
// Sends the request with the optional body and waits for the reply's headers.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headers_length, LPVOID optional,
                      DWORD optional_length);
// Starts a request whose body of dwBufferTotal bytes follows through InternetWriteFile; HttpEndRequest
// ends it and waits for the reply. Writing more than the total, or ending with less, fails.
BOOL HttpSendRequestExA(HINTERNET request, LPINTERNET_BUFFERSA buffers_in, LPINTERNET_BUFFERSA buffers_out,
                        DWORD flags, DWORD_PTR context);
BOOL InternetWriteFile(HINTERNET request, LPCVOID buffer, DWORD to_write, LPDWORD written);
BOOL HttpEndRequestA(HINTERNET request, LPINTERNET_BUFFERSA buffers_out, DWORD flags, DWORD_PTR context);
// A GET of an http:// or https:// URL on the session; the handle is ready for InternetReadFile.
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headers_length, DWORD flags,
                           DWORD_PTR context);
// Fills the buffer unless the reply ends first; 0 bytes read with TRUE is the end. A reply cut short
// (fewer bytes than its Content-Length, or a broken connection) fails once what arrived has been read.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD to_read, LPDWORD read);
BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags, DWORD_PTR context);
// Moves the read position in the reply (FILE_BEGIN, FILE_CURRENT, FILE_END); the new position, or
// INVALID_SET_FILE_POINTER (ERROR_NEGATIVE_SEEK) for a position before the start.
DWORD InternetSetFilePointer(HINTERNET request, LONG distance, PLONG distance_high, DWORD method,
                             DWORD_PTR context);
BOOL HttpQueryInfoA(HINTERNET request, DWORD info_level, LPVOID buffer, LPDWORD buffer_length, LPDWORD index);

// --- URL cache ($XDG_CACHE_HOME/lumen/urlcache) ---
// ERROR_FILE_NOT_FOUND without an entry; ERROR_INSUFFICIENT_BUFFER with the size needed in *size.
BOOL GetUrlCacheEntryInfoA(LPCSTR url, LPINTERNET_CACHE_ENTRY_INFOA info, LPDWORD size);
BOOL UnlockUrlCacheEntryFileA(LPCSTR url, DWORD reserved);
BOOL DeleteUrlCacheEntryA(LPCSTR url);

inline HINTERNET InternetOpen(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass, DWORD flags) {
  return InternetOpenA(agent, access_type, proxy, proxy_bypass, flags);
}
inline HINTERNET InternetConnect(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user,
                                 LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
  return InternetConnectA(session, server, port, user, password, service, flags, context);
}
inline BOOL InternetSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  return InternetSetOptionA(handle, option, buffer, length);
}
inline BOOL InternetQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length) {
  return InternetQueryOptionA(handle, option, buffer, length);
}
inline BOOL InternetGetLastResponseInfo(LPDWORD error, LPSTR buffer, LPDWORD length) {
  return InternetGetLastResponseInfoA(error, buffer, length);
}
inline BOOL InternetCrackUrl(LPCSTR url, DWORD url_length, DWORD flags, LPURL_COMPONENTSA components) {
  return InternetCrackUrlA(url, url_length, flags, components);
}
inline HINTERNET HttpOpenRequest(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version,
                                 LPCSTR referrer, LPCSTR* accept_types, DWORD flags, DWORD_PTR context) {
  return HttpOpenRequestA(connection, verb, object, version, referrer, accept_types, flags, context);
}
inline BOOL HttpAddRequestHeaders(HINTERNET request, LPCSTR headers, DWORD length, DWORD modifiers) {
  return HttpAddRequestHeadersA(request, headers, length, modifiers);
}
inline BOOL HttpSendRequest(HINTERNET request, LPCSTR headers, DWORD headers_length, LPVOID optional,
                            DWORD optional_length) {
  return HttpSendRequestA(request, headers, headers_length, optional, optional_length);
}
inline BOOL HttpSendRequestEx(HINTERNET request, LPINTERNET_BUFFERSA in, LPINTERNET_BUFFERSA out, DWORD flags,
                              DWORD_PTR context) {
  return HttpSendRequestExA(request, in, out, flags, context);
}
inline BOOL HttpEndRequest(HINTERNET request, LPINTERNET_BUFFERSA out, DWORD flags, DWORD_PTR context) {
  return HttpEndRequestA(request, out, flags, context);
}
inline HINTERNET InternetOpenUrl(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headers_length, DWORD flags,
                                 DWORD_PTR context) {
  return InternetOpenUrlA(session, url, headers, headers_length, flags, context);
}
inline BOOL HttpQueryInfo(HINTERNET request, DWORD info_level, LPVOID buffer, LPDWORD buffer_length,
                          LPDWORD index) {
  return HttpQueryInfoA(request, info_level, buffer, buffer_length, index);
}
inline BOOL GetUrlCacheEntryInfo(LPCSTR url, LPINTERNET_CACHE_ENTRY_INFOA info, LPDWORD size) {
  return GetUrlCacheEntryInfoA(url, info, size);
}
inline BOOL UnlockUrlCacheEntryFile(LPCSTR url, DWORD reserved) { return UnlockUrlCacheEntryFileA(url, reserved); }
inline BOOL DeleteUrlCacheEntry(LPCSTR url) { return DeleteUrlCacheEntryA(url); }
