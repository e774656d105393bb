// Path split, relative-URL resolution in the manner of RFC 1808, and where a model's references
// (inline nodes and external prototypes) lead: inside the model's folder tree, or where the host says.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/paths.h"
#include "oxu_kit_private.h"

int32_t oxu_path_split(const char* path, int32_t* folder_length, int32_t* extension_position) {
  const char* slash = std::strrchr(path, '\\');
  *folder_length = slash != nullptr ? static_cast<int32_t>(slash - path + 1) : 0;
  const char* dot = std::strrchr(path + *folder_length, '.');
  *extension_position = dot != nullptr ? static_cast<int32_t>(dot - path) : static_cast<int32_t>(std::strlen(path));
  return OXU_OK;
}

namespace {
struct Url {
  std::string scheme, netloc, params, query, fragment, folder, last;
  bool has_scheme = false, has_netloc = false, has_params = false, has_query = false, has_fragment = false;
  bool absolute = false;
  bool has_path() const { return !folder.empty() || !last.empty(); }
};

bool cut_after(std::string& text, char mark, std::string& part) {
  size_t at = text.find(mark);
  if (at == std::string::npos) return false;
  part = text.substr(at + 1);
  text.erase(at);
  return true;
}

Url parse(std::string text) {
  Url url;
  for (char& c : text)
    if (c == '\\') c = '/';
  url.has_fragment = cut_after(text, '#', url.fragment);
  size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 0) {
    bool scheme_chars = true;
    for (size_t i = 0; i < colon; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') scheme_chars = false;
    }
    if (scheme_chars) {
      url.has_scheme = true;
      url.scheme = text.substr(0, colon);
      text.erase(0, colon + 1);
    }
  }
  if (text.compare(0, 2, "//") == 0) {
    size_t end = text.find('/', 2);
    url.has_netloc = true;
    url.netloc = text.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    text.erase(0, end == std::string::npos ? text.size() : end);
  }
  url.has_query = cut_after(text, '?', url.query);
  url.has_params = cut_after(text, ';', url.params);
  url.absolute = !text.empty() && text[0] == '/';
  if (url.absolute) text.erase(0, 1);
  size_t slash = text.rfind('/');
  url.folder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
  url.last = slash == std::string::npos ? text : text.substr(slash + 1);
  return url;
}

void inherit(Url& rel, const Url& base) {
  if (rel.has_scheme) return;
  rel.has_scheme = base.has_scheme;
  rel.scheme = base.scheme;
  if (rel.has_netloc) return;
  rel.has_netloc = base.has_netloc;
  rel.netloc = base.netloc;
  if (rel.absolute) return;
  if (!rel.has_path()) {
    rel.absolute = base.absolute;
    rel.folder = base.folder;
    rel.last = base.last;
    if (rel.has_params) return;
    rel.has_params = base.has_params;
    rel.params = base.params;
    if (rel.has_query) return;
    rel.has_query = base.has_query;
    rel.query = base.query;
    return;
  }
  rel.absolute = base.absolute;
  rel.folder = base.folder + rel.folder;
}

// Segments keep their "/" (all but perhaps the last); see the removal rules of the normalisation.
std::string normalise(const std::string& path) {
  std::vector<std::string> segments;
  for (size_t start = 0; start < path.size();) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string::npos ? path.size() : slash + 1;
    segments.push_back(path.substr(start, end - start));
    start = end;
  }
  for (size_t i = 0; i < segments.size();) {
    const std::string& s = segments[i];
    bool final = i + 1 == segments.size();
    if (s == "/" || s == "./" || (final && s == ".")) {
      segments.erase(segments.begin() + static_cast<long>(i));
    } else if ((s == "../" || (final && s == "..")) && i > 0 && segments[i - 1] != "../") {
      segments.erase(segments.begin() + static_cast<long>(i) - 1, segments.begin() + static_cast<long>(i) + 1);
      --i;
    } else {
      ++i;
    }
  }
  std::string out;
  for (const std::string& s : segments) out += s;
  return out;
}

std::string compose(const Url& url) {
  std::string out;
  if (url.has_scheme) out += url.scheme + ":";
  if (url.has_netloc) out += "//" + url.netloc;
  if (url.absolute) out += "/";
  out += normalise(url.folder + url.last);
  if (url.has_params) out += ";" + url.params;
  if (url.has_query) out += "?" + url.query;
  if (url.has_fragment) out += "#" + url.fragment;
  return out;
}
}  // namespace

char* oxu_url_resolve(const char* base, const char* relative) {
  if (base == nullptr || *base == '\0') return oxu_strdup(relative != nullptr ? relative : "");
  if (relative == nullptr || *relative == '\0') return oxu_strdup(base);
  Url rel = parse(relative);
  inherit(rel, parse(base));
  return oxu_strdup(compose(rel).c_str());
}

// ---- References of a model -----------------------------------------------------------------------------
namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A local path written as a URL path: the characters that would start a URL's scheme, query,
// parameters or fragment, and "%" itself, escaped, so that a reference resolved against it keeps the
// path as it is.
std::string url_of_path(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (std::strchr("%#?;:", c) == nullptr) {
      out += c;
      continue;
    }
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
    out += escape;
  }
  return out;
}

bool has_scheme(const std::string& text, size_t* colon) {
  *colon = text.find(':');
  return *colon != std::string::npos && *colon > 1 && text.find('/') > *colon;
}

// The native path a location names, or "" for a URL of another scheme or host. A one-letter scheme
// is a drive letter. A file URL's escapes are decoded; with `url` a location without a scheme is a
// relative URL, whose escapes are decoded too, else a path taken as it is.
std::string local_path(const std::string& location, bool url) {
  std::string text = location;
  for (char& c : text)
    if (c == '\\') c = '/';
  size_t colon = 0;
  const bool scheme = has_scheme(text, &colon);
  if (scheme) {
    if (oxu_strcasecmp(text.substr(0, colon).c_str(), "file") != 0) return "";
    text.erase(0, colon + 1);
    if (text.compare(0, 2, "//") == 0) {
      size_t end = text.find('/', 2);
      std::string host = text.substr(2, end == std::string::npos ? std::string::npos : end - 2);
      if (!host.empty() && oxu_strcasecmp(host.c_str(), "localhost") != 0) return "";
      text.erase(0, end == std::string::npos ? text.size() : end);
    }
  }
  if (scheme || url) {
    size_t cut = text.find_first_of("?#");
    if (cut != std::string::npos) text.erase(cut);
    text = percent_decoded(text);
  }
  return lumen::NativePath(text);
}

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;  // a missing target: NativePath already resolved "." and ".." by name
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || path[folder.size()] == '/');
}

bool is_file(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The host's answer for a reference the model cannot open on its own: the file it names instead, or
// "" to go without.
std::string host_reference(const std::string& offered) {
  HookList* hooks = nullptr;
  OxuReferenceRequest request{offered.c_str(), nullptr, 3};
  if (oxu_hook_find_or_create(kOxuReferenceHook, &hooks) == OXU_OK && hooks != nullptr) oxu_hook_call(hooks, &request);
  std::string path;
  if (request.action == 4 && request.replacement != nullptr) path = local_path(request.replacement, false);
  std::free(request.replacement);
  path = path.empty() ? "" : canonical(path);
  return is_file(path) ? path : "";
}
}  // namespace

char* oxu_reference_path(const char* base, const char* url) {
  if (base == nullptr || url == nullptr) return nullptr;
  const std::string base_path = local_path(base, false);
  if (base_path.empty()) return nullptr;
  char* resolved = oxu_url_resolve(url_of_path(base_path).c_str(), url);
  if (resolved == nullptr) return nullptr;
  const std::string target = resolved;
  std::free(resolved);
  const std::string path = local_path(target, true);
  const std::string file = path.empty() ? "" : canonical(path);
  if (!file.empty() && inside(file, canonical(folder_of(base_path))) && is_file(file)) return oxu_strdup(file.c_str());
  const std::string answer = host_reference(path.empty() ? target : path);
  return answer.empty() ? nullptr : oxu_strdup(answer.c_str());
}
