/*
 * Turns a document's path and its markup settings into the paths of its markup files, and tests
 * names from elsewhere against those same places. On the building side MarkupFolder picks the
 * folder and ComposeMarkupFileName adds the name, from which the search pattern is then derived.
 * An empty string stands for refused settings and is passed up from helper to caller. The testing
 * side compares text: folders are brought to one form by FolderKey or rebuilt part by part. No
 * state is kept between calls.
 */
#include "control/markup/markup_file_names.h"

#include <cctype>

#include "control/markup/markup_context.h"
#include "control/markup/markup_file_transport.h"
#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "kernel/paths.h"
#include "net/url_parts.h"

namespace lumen::control {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The separator joined after a folder: "/" when the folder uses "/" only, else "\".
char SeparatorOf(std::string_view folder) {
  bool forward = folder.find('/') != std::string_view::npos;
  bool back = folder.find('\\') != std::string_view::npos;
  return forward && !back ? '/' : '\\';
}

// The result is a view into `text`, which must outlive it. Text made of separators only, such as
// "//", comes back empty.
std::string_view WithoutTrailingSeparators(std::string_view text) {
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  return text;
}

std::string WithSeparator(std::string_view folder) {
  std::string out(folder);
  // An empty folder stays empty; a separator added to it would name the root.
  if (!out.empty() && !IsSeparator(out.back())) out += SeparatorOf(folder);
  return out;
}

bool HasParentPart(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    // Whole parts are compared, so "a/../b" matches while "a..b" does not.
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// One folder name: no separator, drive colon, "." or "..".
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (IsSeparator(c) || c == ':') return false;
  return true;
}

std::string_view SubfolderName(const MarkupFileSettings& settings) {
  return WithoutTrailingSeparators(settings.folder);
}

// With the folder-name test an extension cannot add a folder level to the composed name: "a/b" is
// refused.
bool ValidExtension(std::string_view extension) { return IsPlainName(extension); }

// The document's drive and folder, with the folder's separator.
std::string DocumentFolder(std::string_view document) {
  lumen::PathParts parts = lumen::SplitPath(document);
  return parts.drive + parts.dir;
}

// The folder the markup file goes into, with its separator; "" for settings that make no place.
std::string MarkupFolder(std::string_view document, const MarkupFileSettings& settings) {
  switch (settings.folder_type) {
    case 0:
      return DocumentFolder(document);
    case 1: {
      std::string_view name = SubfolderName(settings);
      if (!IsPlainName(name)) return {};
      std::string folder = DocumentFolder(document);
      // A document path without a folder lends its own text for the choice of separator, so
      // "plan.dwg" gives "markup\".
      return folder + std::string(name) + SeparatorOf(folder.empty() ? std::string_view(document) : folder);
    }
    case 2: {
      // Stripping first also refuses a folder that is only "/" or "\".
      if (WithoutTrailingSeparators(settings.folder).empty() || HasParentPart(settings.folder)) return {};
      return WithSeparator(settings.folder);
    }
    default:
      return {};
  }
}

// Comparable form of a folder: "/" for every separator, lower case, no trailing separator.
std::string FolderKey(std::string_view folder) {
  std::string key(WithoutTrailingSeparators(folder));
  // The cast to unsigned char is required: tolower is undefined for the negative values a plain
  // char can hold.
  for (char& c : key) c = IsSeparator(c) ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool IsBase36Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Accepts the extensions NumberedExtension makes, whatever the file type, and their lower-case
// forms: "007" and "x4k" pass, "XCM" fails at its second character.
bool IsNumberedExtension(std::string_view extension) {
  if (extension.size() != 3) return false;
  bool decimal = std::isdigit(static_cast<unsigned char>(extension[0])) &&
                 std::isdigit(static_cast<unsigned char>(extension[1])) &&
                 std::isdigit(static_cast<unsigned char>(extension[2]));
  bool lettered = (extension[0] == 'X' || extension[0] == 'x') &&
                  std::isdigit(static_cast<unsigned char>(extension[1])) && IsBase36Digit(extension[2]);
  return decimal || lettered;
}

}  // namespace

MarkupFileSettings MarkupFileSettingsOf(const CMarkupContext& context) {
  MarkupFileSettings settings;
  settings.file_type = context.FileType;
  settings.folder_type = context.FolderType;
  settings.folder = context.Folder;
  settings.extension = context.FileExtension;
  return settings;
}

std::string ComposeMarkupFileName(std::string_view document, const MarkupFileSettings& settings) {
  if (settings.file_type < 0 || settings.file_type > 3 || !ValidExtension(settings.extension)) return {};
  std::string folder = MarkupFolder(document, settings);
  // An empty folder is a refusal except for folder type 0, where a document named without a folder
  // has none: "plan.dwg" still gives "plan.XCM".
  if (folder.empty() && settings.folder_type != 0) return {};
  // File type 3 keeps the document's extension, "plan.dwg.XCM", so "plan.dwg" and "plan.pdf" get
  // separate files; the other types give both "plan.XCM".
  std::string name = settings.file_type == 3 ? std::string(lumen::FileNamePart(document))
                                             : lumen::SplitPath(document).fname;
  if (name.empty()) return {};
  return folder + name + "." + settings.extension;
}

std::string MarkupSubfolder(std::string_view document, const MarkupFileSettings& settings) {
  if (settings.folder_type != 1) return {};
  return std::string(WithoutTrailingSeparators(MarkupFolder(document, settings)));
}

bool EnsureMarkupSubfolder(std::string_view document, const MarkupFileSettings& settings) {
  if (settings.folder_type != 1) return true;
  std::string folder = MarkupSubfolder(document, settings);
  if (folder.empty()) return false;
  DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // The result is left unread because the second query decides: when another process creates the
    // folder first, this call fails but the folder is there.
    CreateDirectoryA(folder.c_str(), nullptr);
    attributes = GetFileAttributesA(folder.c_str());
  }
  // A plain file that bears the subfolder's name gives false.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string MarkupSearchPattern(std::string_view document, const MarkupFileSettings& settings) {
  if (settings.file_type != 1 && settings.file_type != 2) return {};
  std::string name = ComposeMarkupFileName(document, settings);
  // In the document's own folder the pattern matches the document too; ReadPageFiles drops that
  // match by comparing with the document's key.
  return name.empty() ? name : CMarkupFileTransport::ReplaceExtension(name, "*");
}

int NumberedNameCount(int file_type) { return file_type == 1 ? 1000 : file_type == 2 ? 360 : 0; }

std::string NumberedExtension(int index, int file_type) {
  // The range check also keeps index / 36 at 9 or less, so the middle character below stays a
  // digit.
  if (index < 0 || index >= NumberedNameCount(file_type)) return {};
  if (file_type == 1) {
    char digits[4] = {static_cast<char>('0' + index / 100), static_cast<char>('0' + index / 10 % 10),
                      static_cast<char>('0' + index % 10), '\0'};
    return digits;
  }
  static constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Index 47 gives 47 / 36 = 1 and 47 % 36 = 11, hence "X1B"; the last index, 359, gives "X9Z".
  return std::string{'X', static_cast<char>('0' + index / 36), kBase36[index % 36]};
}

bool ResolveMarkupTargetName(std::string_view document, const MarkupFileSettings& settings, std::string_view name,
                             std::string* path) {
  // URLs are handled first, since the test for ":" further down would refuse them. *path is
  // written on success only.
  if (IsMarkupUrl(name)) {
    lumen::net::UrlParts parts;
    DWORD error = 0;
    if (!lumen::net::SplitUrl(name, &parts, &error)) return false;
    bool credentials = !parts.user.empty() || !parts.password.empty();
    if (credentials && parts.scheme_id != INTERNET_SCHEME_HTTPS) return false;
    *path = std::string(name);
    return true;
  }
  if (name.empty() || IsSeparator(name.front()) || name.find(':') != std::string_view::npos || HasParentPart(name))
    return false;
  size_t last = name.find_last_of("\\/");
  std::string_view file = last == std::string_view::npos ? name : name.substr(last + 1);
  std::string_view folder = last == std::string_view::npos ? std::string_view() : name.substr(0, last);
  size_t dot = file.find_last_of('.');
  // A dot at position 0 leaves no base name, so ".XCM" is refused.
  if (dot == std::string_view::npos || dot == 0 || !EqualsAsciiNoCase(file.substr(dot + 1), settings.extension))
    return false;
  // Only the document's folder itself or its markup subfolder; "." parts are allowed on the way.
  std::string relative;
  // Rebuilds the folder without empty and "." parts: ".\markup\\." becomes "markup". Two real
  // parts become "a/b", which can never equal a single plain name.
  for (size_t start = 0; start <= folder.size();) {
    size_t end = folder.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = folder.size();
    std::string_view part = folder.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!relative.empty()) relative += '/';
      relative.append(part);
    }
    start = end + 1;
  }
  if (!relative.empty() && !(IsPlainName(SubfolderName(settings)) && EqualsAsciiNoCase(relative, SubfolderName(settings))))
    return false;
  *path = DocumentFolder(document) + std::string(name);
  return true;
}

bool IsInMarkupPlace(std::string_view document, const MarkupFileSettings& settings, std::string_view path) {
  if (path.empty() || IsMarkupUrl(path) || HasParentPart(path)) return false;
  lumen::PathParts parts = lumen::SplitPath(path);
  // parts.ext starts with its dot, which the settings' extension does not have.
  std::string_view extension = parts.ext.empty() ? std::string_view() : std::string_view(parts.ext).substr(1);
  if (parts.fname.empty() || !(EqualsAsciiNoCase(extension, settings.extension) || IsNumberedExtension(extension)))
    return false;
  std::string key = FolderKey(parts.drive + parts.dir);
  // Keys ignore case and separator style, so "C:\Docs\" and "c:/docs" are the same place.
  if (key == FolderKey(DocumentFolder(document))) return true;
  std::string_view sub = SubfolderName(settings);
  if (IsPlainName(sub) && key == FolderKey(DocumentFolder(document) + std::string(sub))) return true;
  MarkupFileSettings fixed = settings;
  fixed.folder_type = 2;
  std::string configured = settings.folder_type == 2 ? MarkupFolder(document, fixed) : std::string();
  // The test for empty is needed because the key of "" would equal that of a path without a
  // folder.
  return !configured.empty() && key == FolderKey(configured);
}

}  // namespace lumen::control
