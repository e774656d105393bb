// URLs as hosts, servers and files hand them in: split into their parts, percent-decoded, escaped for
// a request line, cracked as InternetCrackUrl does, keyed for the URL cache; and the URL cache's
// index file, read from a cache folder of this process's own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "net/url_cache.h"
#include "net/url_parts.h"
#include "net/wininet.h"

namespace {

// The cache folder under a fresh XDG_CACHE_HOME: the path of its index file.
const std::string& IndexPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-fuzz-cache-" + std::to_string(getpid());
    mkdir(home.c_str(), 0700);
    setenv("XDG_CACHE_HOME", home.c_str(), 1);
    DWORD error = 0;
    const std::string folder = lumen::net::UrlCacheFolder(&error);
    if (folder.empty()) std::abort();
    return folder + "/index";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  DWORD error = 0;
  if (data[0] & 1) {
    // The bytes are the cache's index; a key is looked up in it and one committed over it.
    if (FILE* index = std::fopen(IndexPath().c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), index);
      std::fclose(index);
    }
    lumen::net::CacheEntry entry;
    lumen::net::FindCacheEntry("http://host/a.dwg", &entry);
    const size_t space = text.find(' ');
    if (space != std::string::npos) lumen::net::FindCacheEntry(lumen::net::PercentDecode(text.substr(0, space)), &entry);
    // A commit reads the index, changes it and writes it back.
    int fd = -1;
    std::string copy;
    if (lumen::net::CreateCacheFile("http://host/b.dwg", &fd, &copy, &error)) {
      close(fd);
      lumen::net::CommitCacheEntry("http://host/b.dwg", copy, &error);
      lumen::net::RemoveCacheEntry("http://host/b.dwg", &error);
    }
    return 0;
  }
  lumen::net::UrlParts parts;
  if (lumen::net::SplitUrl(text, &parts, &error)) {
    lumen::net::UrlWithoutCredentials(parts);
    lumen::net::HostForUrl(parts.host);
    lumen::net::IsLoopbackHost(parts.host);
    lumen::net::EscapeRequestTarget(parts.path);
  }
  const std::string decoded = lumen::net::PercentDecode(text);
  if (decoded.size() > text.size()) std::abort();
  std::string key;
  lumen::net::UrlCacheKey(text, &key);
  URL_COMPONENTSA components{};
  components.dwStructSize = sizeof components;
  char scheme[32], host[256], user[64], password[64], path[1024], extra[1024];
  components.lpszScheme = scheme, components.dwSchemeLength = sizeof scheme;
  components.lpszHostName = host, components.dwHostNameLength = sizeof host;
  components.lpszUserName = user, components.dwUserNameLength = sizeof user;
  components.lpszPassword = password, components.dwPasswordLength = sizeof password;
  components.lpszUrlPath = path, components.dwUrlPathLength = sizeof path;
  components.lpszExtraInfo = extra, components.dwExtraInfoLength = sizeof extra;
  InternetCrackUrlA(text.c_str(), static_cast<DWORD>(text.size()), ICU_DECODE, &components);
  return 0;
}
