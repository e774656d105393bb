/*
 * Cuts a URL into scheme, user information, host, port, path and extra, and holds the helpers that
 * decode such pieces or write them back. SplitUrl clears the result and works from left to right:
 * the scheme first, since it decides whether an authority follows and which port is the default,
 * then the authority, then the tail. The first step that fails ends the work with its error code.
 * The parts are views into the caller's text, still escaped, so that text must outlive them.
 */
#include "net/url_parts.h"

#include "kernel/ascii_text.h"

#include <cctype>

namespace lumen::net {
namespace {

INTERNET_SCHEME SchemeId(std::string_view scheme) {
  static constexpr struct {
    std::string_view name;
    INTERNET_SCHEME id;
  } kSchemes[] = {{"http", INTERNET_SCHEME_HTTP},     {"https", INTERNET_SCHEME_HTTPS},
                  {"ftp", INTERNET_SCHEME_FTP},       {"gopher", INTERNET_SCHEME_GOPHER},
                  {"file", INTERNET_SCHEME_FILE},     {"news", INTERNET_SCHEME_NEWS},
                  {"mailto", INTERNET_SCHEME_MAILTO}};
  for (const auto& s : kSchemes)
    if (EqualsAsciiNoCase(scheme, s.name)) return s.id;
  return INTERNET_SCHEME_UNKNOWN;
}

bool HostCharOk(char c) {
  // std::isalnum needs a value in the unsigned char range; a negative char would be undefined
  // behaviour. Bytes from 0x80 pass, so UTF-8 host names are accepted.
  unsigned char u = static_cast<unsigned char>(c);
  if (std::isalnum(u) || u >= 0x80) return true;
  return std::string_view("-._~!$&'()*+,;=%").find(c) != std::string_view::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

INTERNET_PORT DefaultPort(INTERNET_SCHEME scheme) {
  switch (scheme) {
    case INTERNET_SCHEME_HTTP: return INTERNET_DEFAULT_HTTP_PORT;
    case INTERNET_SCHEME_HTTPS: return INTERNET_DEFAULT_HTTPS_PORT;
    case INTERNET_SCHEME_FTP: return INTERNET_DEFAULT_FTP_PORT;
    case INTERNET_SCHEME_GOPHER: return INTERNET_DEFAULT_GOPHER_PORT;
    default: return 0;
  }
}

namespace {

// The scheme before the first ":", which must be one this layer knows; `rest` is what follows.
DWORD ReadScheme(std::string_view url, UrlParts* parts, std::string_view* rest) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  std::string_view scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  parts->scheme = scheme;
  parts->scheme_id = SchemeId(scheme);
  if (parts->scheme_id == INTERNET_SCHEME_UNKNOWN) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  *rest = url.substr(colon + 1);
  return ERROR_SUCCESS;
}

// "user:password@" at the front of the authority, taken off it.
void TakeUserInfo(std::string_view* authority, UrlParts* parts) {
  // The last "@" ends the user information and the first ":" inside it ends the user name. From
  // "a:b@c@host" come user "a", password "b@c" and the remaining authority "host".
  size_t at = authority->rfind('@');
  if (at == std::string_view::npos) return;
  std::string_view userinfo = authority->substr(0, at);
  size_t split = userinfo.find(':');
  parts->user = userinfo.substr(0, split);
  if (split != std::string_view::npos) parts->password = userinfo.substr(split + 1);
  authority->remove_prefix(at + 1);
}

// "[v6 address]" with an optional ":port" after it.
DWORD ReadBracketedHost(std::string_view authority, UrlParts* parts, std::string_view* port_text,
                        bool* has_port_separator) {
  size_t close = authority.find(']');
  if (close == std::string_view::npos) return ERROR_INTERNET_INVALID_URL;
  // For "[::1]:8080" the "]" is at 4, so the host is the 3 characters from 1, "::1", and the port
  // text is "8080".
  parts->host = authority.substr(1, close - 1);
  for (char c : parts->host)
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.' && c != '%')
      return ERROR_INTERNET_INVALID_URL;
  std::string_view after = authority.substr(close + 1);
  if (after.empty()) return ERROR_SUCCESS;
  if (after[0] != ':') return ERROR_INTERNET_INVALID_URL;
  *has_port_separator = true;
  *port_text = after.substr(1);
  return ERROR_SUCCESS;
}

// "host" with an optional ":port".
DWORD ReadPlainHost(std::string_view authority, UrlParts* parts, std::string_view* port_text,
                    bool* has_port_separator) {
  // The first ":" ends the host, so an IPv6 address without brackets fails: "::1" gives an empty
  // host and the port text ":1", which ReadPort refuses because ":" is not a digit.
  size_t split = authority.find(':');
  parts->host = authority.substr(0, split);
  if (split != std::string_view::npos) {
    *has_port_separator = true;
    *port_text = authority.substr(split + 1);
  }
  for (char c : parts->host)
    if (!HostCharOk(c)) return ERROR_INTERNET_INVALID_URL;
  return ERROR_SUCCESS;
}

// The port as written (1 to 65535, at most five digits), or the scheme's default.
DWORD ReadPort(std::string_view port_text, bool has_port_separator, UrlParts* parts) {
  // Set first, so "host" and "host:" both succeed with the default port while port_given stays
  // false.
  parts->port = DefaultPort(parts->scheme_id);
  if (!has_port_separator || port_text.empty()) return ERROR_SUCCESS;
  // Five digits reach at most 99999, so the sum below cannot overflow before the range check.
  if (port_text.size() > 5) return ERROR_INTERNET_INVALID_URL;
  uint32_t port = 0;
  for (char c : port_text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return ERROR_INTERNET_INVALID_URL;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return ERROR_INTERNET_INVALID_URL;
  parts->port = static_cast<INTERNET_PORT>(port);
  parts->port_given = true;
  return ERROR_SUCCESS;
}

// The authority: user information, host and port.
DWORD ReadAuthority(std::string_view authority, UrlParts* parts) {
  // Must come first: a password may hold ":", which the host readers would take for the port
  // separator.
  TakeUserInfo(&authority, parts);
  std::string_view port_text;
  bool has_port_separator = false;
  DWORD code = !authority.empty() && authority[0] == '['
                   ? ReadBracketedHost(authority, parts, &port_text, &has_port_separator)
                   : ReadPlainHost(authority, parts, &port_text, &has_port_separator);
  if (code != ERROR_SUCCESS) return code;
  code = ReadPort(port_text, has_port_separator, parts);
  if (code != ERROR_SUCCESS) return code;
  if (parts->host.empty() && parts->scheme_id != INTERNET_SCHEME_FILE) return ERROR_INTERNET_INVALID_URL;
  return ERROR_SUCCESS;
}

// The path up to "?" or "#", and the rest as extra; no line breaks or NULs anywhere in it.
DWORD ReadPathAndExtra(std::string_view tail, UrlParts* parts) {
  // "/a?b#c" gives path "/a" and extra "?b#c". With "?q" directly after the host the path stays
  // empty.
  size_t extra = tail.find_first_of("?#");
  parts->path = tail.substr(0, extra);
  if (extra != std::string_view::npos) parts->extra = tail.substr(extra);
  for (char c : tail)
    if (c == '\r' || c == '\n' || c == '\0') return ERROR_INTERNET_INVALID_URL;
  return ERROR_SUCCESS;
}

DWORD SplitUrlParts(std::string_view url, UrlParts* parts) {
  if (url.size() > kMaxUrlLength) return ERROR_INTERNET_INVALID_URL;
  std::string_view rest;
  DWORD code = ReadScheme(url, parts, &rest);
  if (code != ERROR_SUCCESS) return code;
  // These two have no authority, so the text after the colon becomes the path whole, a "?"
  // included, and host and port keep their cleared values.
  if (parts->scheme_id == INTERNET_SCHEME_NEWS || parts->scheme_id == INTERNET_SCHEME_MAILTO) {
    parts->path = rest;
    return ERROR_SUCCESS;
  }
  if (rest.substr(0, 2) != "//") return ERROR_INTERNET_INVALID_URL;
  rest.remove_prefix(2);
  size_t authority_end = rest.find_first_of("/?#");
  code = ReadAuthority(rest.substr(0, authority_end), parts);
  if (code != ERROR_SUCCESS) return code;
  if (authority_end == std::string_view::npos) return ERROR_SUCCESS;
  return ReadPathAndExtra(rest.substr(authority_end), parts);
}

}  // namespace

// After a failure parts may hold the pieces read so far. *error is written only then; on success
// it keeps the caller's value.
bool SplitUrl(std::string_view url, UrlParts* parts, DWORD* error) {
  *parts = UrlParts{};
  DWORD code = SplitUrlParts(url, parts);
  if (code == ERROR_SUCCESS) return true;
  *error = code;
  return false;
}

// Works in one pass, so decoded text is not decoded again: "%2541" gives "%41", not "A". The
// result may hold NUL bytes, from "%00".
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string PercentEscape(std::string_view text, char also) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // A space (0x20) becomes "%20": high half 2, low half 0. "%" is left alone unless it is passed
    // as `also`, so text that is already escaped is not escaped twice.
    if (u <= 0x20 || u >= 0x7F || c == also) {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string EscapeRequestTarget(std::string_view object) { return PercentEscape(object, '#'); }

std::string HostForUrl(std::string_view host) {
  std::string out;
  // A host from SplitUrl holds ":" only when it came in brackets, so the colon alone decides. The
  // host must be given without brackets, or they would be doubled.
  bool brackets = host.find(':') != std::string_view::npos;
  if (brackets) out += '[';
  out += host;
  if (brackets) out += ']';
  return out;
}

bool IsLoopbackHost(std::string_view host) {
  if (EqualsAsciiNoCase(host, "localhost") || host == "::1") return true;
  if (host.size() > 10 && EqualsAsciiNoCase(host.substr(host.size() - 10), ".localhost")) return true;
  if (host.substr(0, 4) != "127.") return false;
  // Only digits and dots may follow, so a name such as "127.example.com" does not count as a
  // loopback address.
  for (char c : host)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  return true;
}

std::string UrlWithoutCredentials(const UrlParts& parts) {
  std::string out;
  for (char c : parts.scheme) out.push_back(AsciiLower(c));
  out += "://";
  for (char c : HostForUrl(parts.host)) out.push_back(AsciiLower(c));
  if (parts.port_given && parts.port != DefaultPort(parts.scheme_id)) {
    out += ':';
    out += std::to_string(parts.port);
  }
  out += parts.path;
  out += parts.extra;
  return out;
}

}  // namespace lumen::net
