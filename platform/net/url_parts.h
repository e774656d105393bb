// Splitting a URL into its parts, shared by InternetCrackUrl, the requests, the URL cache and the
// URL reader. The parts are views into the text given.
#pragma once

#include <string>
#include <string_view>

#include "net/wininet.h"

namespace lumen::net {

struct UrlParts {
  std::string_view scheme;  // as written
  INTERNET_SCHEME scheme_id = INTERNET_SCHEME_UNKNOWN;
  std::string_view user;
  std::string_view password;
  std::string_view host;  // an IPv6 address without its brackets
  bool port_given = false;
  INTERNET_PORT port = 0;  // the scheme's default when none is given
  std::string_view path;   // from the "/" after the host up to "?" or "#"
  std::string_view extra;  // from "?" or "#" to the end
};

// Longest URL accepted anywhere in this layer.
inline constexpr size_t kMaxUrlLength = 64 * 1024;

// False with ERROR_INTERNET_UNRECOGNIZED_SCHEME (no scheme, or one this layer does not know) or
// ERROR_INTERNET_INVALID_URL (no host for a scheme that needs one, a bad port, forbidden characters).
bool SplitUrl(std::string_view url, UrlParts* parts, DWORD* error);

INTERNET_PORT DefaultPort(INTERNET_SCHEME scheme);
// "%41" -> "A"; an incomplete escape stays as written.
std::string PercentDecode(std::string_view text);
// `text` with controls, space, bytes from 0x7F and `also` as %XX (upper-case hex digits).
std::string PercentEscape(std::string_view text, char also);
// The request target as sent: bytes that cannot stand in a request line (controls, space, bytes from
// 0x7F, "#") become %XX; everything else, "%" included, is kept.
std::string EscapeRequestTarget(std::string_view object);
// host, or [host] for an IPv6 address.
std::string HostForUrl(std::string_view host);
bool IsLoopbackHost(std::string_view host);
// The URL without user name and password, for messages and keys.
std::string UrlWithoutCredentials(const UrlParts& parts);

}  // namespace lumen::net
