/*
 * Turns Windows paths into native ones, splits and joins path strings, and matches file names
 * against wildcards. NativePath drives the mapping: ReadPathStart picks the native start folder,
 * NormalComponents works out the dots, and FindIgnoringCase searches folders only when the exact
 * result does not exist. These steps pass on string views into the caller's path, which must stay
 * alive until the result is built. SplitPath, MakePath, FileNamePart, SameFileName and
 * WildcardMatch work on the text alone and do not touch the disk.
 */
#include "paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ascii_text.h"
#include "text_case.h"
#include "unicode.h"

namespace lumen {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Uses lstat, so a dangling symbolic link counts as existing and its exact name wins over a search
// without case. An empty path stands for the current folder, which lets a relative walk start from
// an empty base.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

std::string Join(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base.back() == '/') return base + std::string(name);
  return base + "/" + std::string(name);
}

// The entry of `folder` whose name equals `name` without regard to case; the first in byte order
// when several do, so the choice does not depend on the order of the directory.
bool FindNoCase(const std::string& folder, std::string_view name, std::string* found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    if (EqualsNoCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  if (matches.empty()) return false;
  *found = *std::min_element(matches.begin(), matches.end());
  return true;
}

std::string Fail(DWORD code, DWORD* error) {
  if (error) *error = code;
  return {};
}

}  // namespace

// An empty variable counts as unset. With LUMEN_DRIVE_D set to "/mnt/d/", both 'd' and 'D' give
// "/mnt/d"; a lone "/" keeps its slash because the trimming stops at one character.
std::string DriveRoot(char letter) {
  char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 0x20 : letter);
  if (upper < 'A' || upper > 'Z') return {};
  char name[] = "LUMEN_DRIVE_X";
  // sizeof counts the NUL, so the placeholder X sits at index 12 of the 14 bytes.
  name[sizeof(name) - 2] = upper;
  const char* value = std::getenv(name);
  std::string root = value && *value ? value : upper == 'C' ? "/" : "";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

namespace {

// Where a Windows path starts on this system: its native start folder ("" for the current folder),
// the rest of the path, and how many leading components ".." may not remove (UNC server and share).
struct PathStart {
  std::string base;
  std::string_view rest;
  size_t fixed = 0;
  bool relative = false;
  bool unc = false;
};

// True when `s` starts with `prefix`, ignoring case, any separator standing for a backslash.
bool StartsWithPrefix(std::string_view s, std::string_view prefix) {
  // Only `s` is raised to upper case, so the prefix itself must be passed in upper case and with
  // backslashes.
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (b == '\\' ? !IsSeparator(a) : UpperChar(static_cast<unsigned char>(a)) != static_cast<unsigned char>(b)) return false;
  }
  return true;
}

// The order of the tests matters: "\\" is a prefix of the three longer forms and "\\?\" of
// "\\?\UNC\", so the longest must be tried first or "UNC" would be taken for a folder name. As
// separators are interchangeable here, "//server/share" is a UNC path too and not a native one.
DWORD ReadPathStart(std::string_view path, PathStart* start) {
  std::string_view rest = path;
  if (StartsWithPrefix(rest, "\\\\?\\UNC\\")) {
    rest.remove_prefix(8);
    start->unc = true;
  } else if (StartsWithPrefix(rest, "\\\\?\\")) {
    rest.remove_prefix(4);
  } else if (StartsWithPrefix(rest, "\\\\.\\")) {
    return ERROR_PATH_NOT_FOUND;  // devices have no native counterpart
  } else if (StartsWithPrefix(rest, "\\\\")) {
    rest.remove_prefix(2);
    start->unc = true;
  }
  if (start->unc) {
    const char* root = std::getenv("LUMEN_UNC_ROOT");
    if (!root || !*root) return ERROR_BAD_NETPATH;
    start->base = root;
    while (start->base.size() > 1 && start->base.back() == '/') start->base.pop_back();
    start->fixed = 2;
  } else if (rest.size() >= 2 && rest[1] == ':' && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    start->base = DriveRoot(rest[0]);
    if (start->base.empty()) return ERROR_PATH_NOT_FOUND;
    // Whatever follows the colon is taken from the drive's root, so "C:x" and "C:\x" map to the
    // same file.
    rest.remove_prefix(2);
  } else if (rest[0] == '\\') {
    start->base = DriveRoot('C');
  } else if (rest[0] == '/') {
    start->base = std::string(1, '/');
  } else {
    start->relative = true;
  }
  start->rest = rest;
  return ERROR_SUCCESS;
}

// The components of the rest of a path with "." and ".." worked out; ".." above the current folder
// stays in a relative path.
std::vector<std::string_view> NormalComponents(const PathStart& start) {
  std::string_view rest = start.rest;
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    size_t from = i;
    while (i < rest.size() && !IsSeparator(rest[i])) ++i;
    std::string_view part = rest.substr(from, i - from);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." removes the last name unless that is one of the fixed ones or itself a kept "..".
      // For "\\srv\pub\..\x" the parts stay srv, pub, x, because size 2 is not above fixed 2.
      if (parts.size() > start.fixed && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      // With nothing left to remove, a relative path keeps the "..": "a\..\..\b" gives "..", "b".
      // A rooted path drops it, so "\a\..\..\b" gives just "b".
      if (start.relative && start.fixed == 0) parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

// Windows finds "REPORT.TXT" as report.txt: looks for each missing component without regard to case.
std::string FindIgnoringCase(const std::string& base, const std::vector<std::string_view>& parts) {
  std::string current = base;
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string exact = Join(current, parts[k]);
    std::string found;
    // An exact name is preferred at each level, and a folder is read only when there is none. ".."
    // is left out because it is a step upwards, not a name to look for.
    if (!Exists(exact) && parts[k] != ".." && FindNoCase(current, parts[k], &found)) {
      current = Join(current, found);
      continue;
    }
    current = exact;
    if (!Exists(current)) {
      // Once a component has no match, nothing below it can exist, so the remaining names are
      // added as written. A new file thus lands in the folder already found: with only
      // "/data/Reports" present, "/data/REPORTS/New.txt" becomes "/data/Reports/New.txt".
      for (size_t m = k + 1; m < parts.size(); ++m) current = Join(current, parts[m]);
      break;
    }
  }
  return current.empty() ? std::string(".") : current;
}

}  // namespace

std::string NativePath(std::string_view path, DWORD* error) {
  if (error) *error = ERROR_SUCCESS;
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND, error);
  // The system calls take C strings, which would end at an embedded NUL and so name a different
  // file.
  if (path.find('\0') != std::string_view::npos) return Fail(ERROR_INVALID_NAME, error);
  PathStart start;
  if (DWORD failed = ReadPathStart(path, &start)) return Fail(failed, error);
  std::vector<std::string_view> parts = NormalComponents(start);
  if (start.unc && parts.size() < 2) return Fail(ERROR_BAD_NETPATH, error);
  std::string result = start.base;
  for (std::string_view part : parts) result = Join(result, part);
  if (result.empty()) result = std::string(1, '.');
  // PATH_MAX includes the terminating NUL, hence ">=" and not ">".
  if (result.size() >= PATH_MAX) return Fail(ERROR_FILENAME_EXCED_RANGE, error);
  // The usual case ends here, without reading any folder.
  if (Exists(result)) return result;
  return FindIgnoringCase(start.base, parts);
}

// The folder is cut off before the dot is searched, so a dot in a folder name is no extension:
// "C:\v1.2\readme" gives "C:", "\v1.2\", "readme" and "". Only the last dot counts, so "a.tar.gz"
// has the extension ".gz", and ".profile" is all extension with an empty base name. The four parts
// joined in order give the path back.
PathParts SplitPath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    parts.dir = std::string(path.substr(0, slash + 1));
    path.remove_prefix(slash + 1);
  }
  size_t dot = path.find_last_of('.');
  if (dot != std::string_view::npos) {
    parts.ext = std::string(path.substr(dot));
    path = path.substr(0, dot);
  }
  parts.fname = std::string(path);
  return parts;
}

std::string MakePath(std::string_view drive, std::string_view dir, std::string_view fname, std::string_view ext) {
  std::string out;
  // Only the first character is used, so "C" and "C:" give the same result.
  if (!drive.empty()) {
    out += drive[0];
    out += ':';
  }
  if (!dir.empty()) {
    out += dir;
    if (!IsSeparator(dir.back())) {
      bool forward = dir.find('/') != std::string_view::npos && dir.find('\\') == std::string_view::npos;
      out += forward ? '/' : '\\';
    }
  }
  out += fname;
  if (!ext.empty()) {
    if (ext[0] != '.') out += '.';
    out += ext;
  }
  return out;
}

// The result is a view into `path` and lives no longer than its text. It is empty when the path
// ends in a separator, and "C:x" gives "x".
std::string_view FileNamePart(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

namespace {

bool IsWindowsForm(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path.find('\\') != std::string_view::npos;
}

}  // namespace

// One name in Windows form is enough to ignore case for both. The texts are compared as they
// stand, without NativePath, so "a.txt" and "./a.txt" count as different.
bool SameFileName(std::string_view a, std::string_view b) {
  if (IsWindowsForm(a) || IsWindowsForm(b)) return EqualsAsciiNoCase(a, b);
  return a == b;
}

namespace {

enum class Token { kLiteral, kStar, kDosStar, kDosQm, kDosDot };

// `c` matters for kLiteral only; the other tokens carry 0.
struct PatternItem {
  Token token;
  char32_t c;
};

}  // namespace

// Both texts are decoded to code points first, so "?" stands for one whole character and not one
// byte of it. The pattern becomes a list of tokens, and the set of reachable tokens is then moved
// along the name one character at a time, which avoids the backtracking that several stars would
// otherwise cause.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::u32string p, n;
  for (size_t i = 0; i < pattern.size();) p += UpperChar(NextUtf8CodePoint(pattern, &i));
  for (size_t i = 0; i < name.size();) n += UpperChar(NextUtf8CodePoint(name, &i));
  if (p == U"*.*") p = std::u32string(1, U'*');

  // The DOS forms FindFirstFile gives a pattern: "?" may match nothing at a dot or the end, "*."
  // stops before the name's last dot, and a dot before "*", "?" or the end also matches the end.
  std::vector<PatternItem> items;
  for (size_t i = 0; i < p.size(); ++i) {
    char32_t c = p[i];
    // 0 marks the end of the pattern, which is how a final dot becomes kDosDot.
    char32_t next = i + 1 < p.size() ? p[i + 1] : 0;
    if (c == U'*') {
      items.push_back({next == U'.' ? Token::kDosStar : Token::kStar, 0});
    } else if (c == U'?') {
      items.push_back({Token::kDosQm, 0});
    } else if (c == U'.' && (next == U'*' || next == U'?' || next == 0)) {
      items.push_back({Token::kDosDot, 0});
    } else {
      items.push_back({Token::kLiteral, c});
    }
  }
  // Without a dot this is npos, which no position equals, so kDosStar then runs to the end of the
  // name.
  size_t lastDot = n.rfind(U'.');
  const size_t m = items.size();

  // Breadth-first over name positions: reach[i] says pattern item i can start at the current position.
  std::vector<char> reach(m + 1, 0), next(m + 1, 0);
  reach[0] = 1;
  for (size_t j = 0;; ++j) {
    // Moves that consume nothing only go forward in the pattern, so one pass settles them.
    for (size_t i = 0; i < m; ++i) {
      if (!reach[i]) continue;
      switch (items[i].token) {
        case Token::kStar:
        case Token::kDosStar:
          reach[i + 1] = 1;
          break;
        case Token::kDosQm:
          if (j == n.size() || n[j] == U'.') {
            size_t k = i;
            while (k < m && items[k].token == Token::kDosQm) ++k;
            reach[k] = 1;
          }
          break;
        case Token::kDosDot:
          if (j == n.size()) reach[i + 1] = 1;
          break;
        case Token::kLiteral:
          break;
      }
    }
    if (j == n.size()) return reach[m] != 0;
    // After the swap below, `next` still holds an older set, which must not leak into this step.
    std::fill(next.begin(), next.end(), 0);
    char32_t c = n[j];
    for (size_t i = 0; i < m; ++i) {
      if (!reach[i]) continue;
      switch (items[i].token) {
        case Token::kLiteral:
          if (items[i].c == c) next[i + 1] = 1;
          break;
        case Token::kStar:
          next[i] = 1;
          break;
        case Token::kDosStar:
          // The last dot is left for the token that follows. With "*." the name "a.b" fails, since
          // kDosDot takes the dot and nothing is left to take "b", while "readme" matches at its
          // end.
          if (!(c == U'.' && j == lastDot)) next[i] = 1;
          break;
        case Token::kDosQm:
          if (c != U'.') next[i + 1] = 1;
          break;
        case Token::kDosDot:
          if (c == U'.') next[i + 1] = 1;
          break;
      }
    }
    reach.swap(next);
  }
}

}  // namespace lumen

namespace {

// `capacity` includes the NUL and must be at least 1, or the subtraction would wrap around.
void CopyCut(char* out, const std::string& value, size_t capacity) {
  if (!out) return;
  size_t n = std::min(value.size(), capacity - 1);
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  lumen::PathParts parts = lumen::SplitPath(path ? path : "");
  CopyCut(drive, parts.drive, _MAX_DRIVE);
  CopyCut(dir, parts.dir, _MAX_DIR);
  CopyCut(fname, parts.fname, _MAX_FNAME);
  CopyCut(ext, parts.ext, _MAX_EXT);
}

// The result is built in a string of its own before anything is written, so `path` may be the same
// buffer as one of the parts.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  CopyCut(path, lumen::MakePath(drive ? drive : "", dir ? dir : "", fname ? fname : "", ext ? ext : ""), _MAX_PATH);
}
