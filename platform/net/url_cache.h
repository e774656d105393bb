// The per-user URL cache: downloaded copies of URLs in $XDG_CACHE_HOME/lumen/urlcache (else
// ~/.cache/lumen/urlcache), a folder only this user may enter. Copies have random names and are
// created exclusively; an index file, changed under a lock, maps each URL to its copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/wintypes.h"

namespace lumen::net {

struct CacheEntry {
  std::string key;   // the URL as the cache knows it
  std::string path;  // native path of the copy
  uint64_t size = 0;
  uint64_t stored_ticks = 0;  // FILETIME ticks of the download
  std::string extension;      // without the dot; may be empty
};

// The cache's key for a URL: scheme and host in lower case, the default port and any user name
// and password left out. False for a URL that cannot be split.
bool UrlCacheKey(std::string_view url, std::string* key);

// The cache folder, made when missing; "" with *error when it cannot be made or is not safe (not a
// folder of this user's, or open to others).
std::string UrlCacheFolder(DWORD* error);

bool FindCacheEntry(std::string_view key, CacheEntry* entry);

// A new empty copy for `key`, opened for writing: *fd and *path. The extension is taken from the
// URL's last path segment when it is short and plain.
bool CreateCacheFile(std::string_view key, int* fd, std::string* path, DWORD* error);
// Records a written copy under its key; an earlier copy of the same key is removed.
bool CommitCacheEntry(std::string_view key, const std::string& path, DWORD* error);
// Removes the entry and its copy; false (ERROR_FILE_NOT_FOUND) without one.
bool RemoveCacheEntry(std::string_view key, DWORD* error);

}  // namespace lumen::net
