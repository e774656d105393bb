#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/wininet.h"

namespace {

// The buffers the server session uses: 1024 bytes for host and path, 128 for user and password.
struct Cracked {
  BOOL ok = FALSE;
  DWORD error = 0;
  URL_COMPONENTSA parts{};
  char scheme[32] = {};
  char host[1024] = {};
  char user[128] = {};
  char password[128] = {};
  char path[1024] = {};
};

Cracked Crack(const char* url, DWORD flags = 0) {
  Cracked c;
  c.parts.dwStructSize = sizeof c.parts;
  c.parts.lpszScheme = c.scheme;
  c.parts.dwSchemeLength = sizeof c.scheme;
  c.parts.lpszHostName = c.host;
  c.parts.dwHostNameLength = sizeof c.host;
  c.parts.lpszUserName = c.user;
  c.parts.dwUserNameLength = sizeof c.user;
  c.parts.lpszPassword = c.password;
  c.parts.dwPasswordLength = sizeof c.password;
  c.parts.lpszUrlPath = c.path;
  c.parts.dwUrlPathLength = sizeof c.path;
  c.ok = InternetCrackUrlA(url, 0, flags, &c.parts);
  c.error = c.ok ? 0 : GetLastError();
  return c;
}

struct CrackCase {
  const char* url;
  INTERNET_SCHEME scheme;
  const char* host;
  INTERNET_PORT port;
  const char* user;
  const char* password;
  const char* path;  // with the query: the extra part is not asked for
};

TEST(CrackUrl, SplitsIntoTheBuffersWithTheirLengths) {
  const CrackCase cases[] = {
      {"https://docs.example.com/scripts/ext.dll", INTERNET_SCHEME_HTTPS, "docs.example.com", 443, "", "",
       "/scripts/ext.dll"},
      {"http://docs.example.com:8080/scripts/ext.dll", INTERNET_SCHEME_HTTP, "docs.example.com", 8080, "", "",
       "/scripts/ext.dll"},
      {"http://anna:p%40ss:w@host/a/b?x=1&y=2#top", INTERNET_SCHEME_HTTP, "host", 80, "anna", "p%40ss:w",
       "/a/b?x=1&y=2#top"},
      {"HTTP://[::1]:81/x", INTERNET_SCHEME_HTTP, "::1", 81, "", "", "/x"},
      {"http://host", INTERNET_SCHEME_HTTP, "host", 80, "", "", ""},
      {"http://host?IsBusy", INTERNET_SCHEME_HTTP, "host", 80, "", "", "?IsBusy"},
      {"ftp://files.example.com/pub/a.dgn", INTERNET_SCHEME_FTP, "files.example.com", 21, "", "", "/pub/a.dgn"},
      {"file:///C:/dir/x.txt", INTERNET_SCHEME_FILE, "", 0, "", "", "/C:/dir/x.txt"},
  };
  for (const CrackCase& c : cases) {
    SCOPED_TRACE(c.url);
    Cracked r = Crack(c.url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.parts.nScheme, c.scheme);
    EXPECT_STREQ(r.host, c.host);
    EXPECT_EQ(r.parts.dwHostNameLength, std::strlen(c.host));
    EXPECT_EQ(r.parts.nPort, c.port);
    EXPECT_STREQ(r.user, c.user);
    EXPECT_STREQ(r.password, c.password);
    EXPECT_STREQ(r.path, c.path);
    EXPECT_EQ(r.parts.dwUrlPathLength, std::strlen(c.path));
  }
}

TEST(CrackUrl, DecodesWhenAsked) {
  Cracked r = Crack("http://a%20b:p%40ss@host/my%20file.dgn", ICU_DECODE);
  ASSERT_TRUE(r.ok);
  EXPECT_STREQ(r.user, "a b");
  EXPECT_STREQ(r.password, "p@ss");
  EXPECT_STREQ(r.path, "/my file.dgn");
}

TEST(CrackUrl, ShortBufferGivesTheSizeNeeded) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  char host[64];
  char path[5];
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  EXPECT_FALSE(InternetCrackUrlA("http://host/scripts/ext.dll", 0, 0, &parts));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(parts.dwUrlPathLength, std::strlen("/scripts/ext.dll") + 1);
}

TEST(CrackUrl, PointerModePointsIntoTheUrlAndSplitsTheExtraPart) {
  const char* url = "http://host:81/doc.dgn?page=2#x";
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  ASSERT_TRUE(InternetCrackUrlA(url, 0, 0, &parts));
  EXPECT_EQ(std::string(parts.lpszHostName, parts.dwHostNameLength), "host");
  EXPECT_EQ(parts.lpszHostName, url + 7);
  EXPECT_EQ(std::string(parts.lpszUrlPath, parts.dwUrlPathLength), "/doc.dgn");
  EXPECT_EQ(std::string(parts.lpszExtraInfo, parts.dwExtraInfoLength), "?page=2#x");
  EXPECT_EQ(parts.lpszUserName, nullptr);
  EXPECT_EQ(parts.dwUserNameLength, 0u);
}

TEST(CrackUrl, RefusesBadUrls) {
  const struct {
    const char* url;
    DWORD error;
  } cases[] = {
      {"no scheme at all", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"unknownscheme://host/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"http:/host/x", ERROR_INTERNET_INVALID_URL},
      {"http:///x", ERROR_INTERNET_INVALID_URL},
      {"http://host:99999/", ERROR_INTERNET_INVALID_URL},
      {"http://host:8a/", ERROR_INTERNET_INVALID_URL},
      {"http://ho st/", ERROR_INTERNET_INVALID_URL},
      {"http://[::1/", ERROR_INTERNET_INVALID_URL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Cracked r = Crack(c.url);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
  URL_COMPONENTSA wrong_size{};
  wrong_size.dwStructSize = 12;
  EXPECT_FALSE(InternetCrackUrlA("http://host/", 0, 0, &wrong_size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
