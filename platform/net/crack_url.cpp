// InternetCrackUrl over the shared URL splitter.
#include <cstring>

#include "net/internet_objects.h"
#include "net/url_parts.h"

using namespace lumen::net;

namespace {

// Fills one part by the URL_COMPONENTS rules; false when its buffer is too small.
bool FillPart(LPSTR* text, DWORD* length, std::string_view value, std::string_view decoded, bool decode,
              bool* pointer_refused) {
  if (*text == nullptr && *length == 0) return true;
  if (*text == nullptr) {
    if (decode) {
      *pointer_refused = true;
      return true;
    }
    *text = value.empty() ? nullptr : const_cast<LPSTR>(value.data());
    *length = static_cast<DWORD>(value.size());
    return true;
  }
  std::string_view out = decode ? decoded : value;
  if (out.size() + 1 > *length) {
    *length = static_cast<DWORD>(out.size() + 1);
    return false;
  }
  if (!out.empty()) std::memcpy(*text, out.data(), out.size());
  (*text)[out.size()] = '\0';
  *length = static_cast<DWORD>(out.size());
  return true;
}

}  // namespace

BOOL InternetCrackUrlA(LPCSTR url, DWORD url_length, DWORD flags, LPURL_COMPONENTSA c) {
  if (url == nullptr || c == nullptr || c->dwStructSize != sizeof(URL_COMPONENTSA)) {
    SetInternetError(ERROR_INVALID_PARAMETER, "no URL or no URL_COMPONENTS of the right size");
    return FALSE;
  }
  if (flags & ICU_ESCAPE) {
    SetInternetError(ERROR_INVALID_PARAMETER, "escaping while splitting is not supported");
    return FALSE;
  }
  std::string_view text = url_length == 0 ? std::string_view(url, strnlen(url, kMaxUrlLength + 1))
                                          : std::string_view(url, url_length);
  UrlParts parts;
  DWORD error = 0;
  if (!SplitUrl(text, &parts, &error)) {
    SetInternetError(error, "the URL cannot be split");
    return FALSE;
  }
  bool decode = (flags & ICU_DECODE) != 0;
  bool extra_wanted = c->lpszExtraInfo != nullptr || c->dwExtraInfoLength != 0;
  std::string_view path = parts.path;
  if (!extra_wanted && !parts.extra.empty()) {
    const char* begin = path.empty() ? parts.extra.data() : path.data();
    path = std::string_view(begin, static_cast<size_t>(parts.extra.data() + parts.extra.size() - begin));
  }
  c->nScheme = parts.scheme_id;
  c->nPort = parts.port;
  bool fits = true;
  bool refused = false;
  fits &= FillPart(&c->lpszScheme, &c->dwSchemeLength, parts.scheme, parts.scheme, false, &refused);
  fits &= FillPart(&c->lpszHostName, &c->dwHostNameLength, parts.host, parts.host, false, &refused);
  fits &= FillPart(&c->lpszUserName, &c->dwUserNameLength, parts.user, PercentDecode(parts.user), decode, &refused);
  fits &= FillPart(&c->lpszPassword, &c->dwPasswordLength, parts.password, PercentDecode(parts.password), decode,
                   &refused);
  fits &= FillPart(&c->lpszUrlPath, &c->dwUrlPathLength, path, PercentDecode(path), decode, &refused);
  fits &= FillPart(&c->lpszExtraInfo, &c->dwExtraInfoLength, parts.extra, PercentDecode(parts.extra), decode,
                   &refused);
  if (refused) {
    SetInternetError(ERROR_INVALID_PARAMETER, "decoded parts need buffers of their own");
    return FALSE;
  }
  if (!fits) {
    SetInternetError(ERROR_INSUFFICIENT_BUFFER, "a part of the URL does not fit its buffer");
    return FALSE;
  }
  return TRUE;
}
