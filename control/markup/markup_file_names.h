// Where a document's markup files live and what they are called: the name composed from the
// document's file name and the markup settings (file type, folder type, folder, extension), the
// numbered names of per-user files and their search pattern, and the check that keeps names that
// come from scripts or hosts inside the markup places.
//
// Names keep the separator style of the path they come from: "C:\docs\plan.dwg" gives
// "C:\docs\markup\plan.XCM", "/docs/plan.dwg" gives "/docs/markup/plan.XCM".
#pragma once

#include <string>
#include <string_view>

namespace lumen::control {

class CMarkupContext;

struct MarkupFileSettings {
  // 0 one file for all users, named after the document's base name; 3 the same named after the whole
  // file name; 1 and 2 one file per user, numbered 000-999 or X00-X9Z.
  int file_type = 0;
  // 0 the document's folder, 1 a subfolder of it named `folder`, 2 the folder `folder` itself.
  int folder_type = 0;
  std::string folder;
  std::string extension = "XCM";
};

MarkupFileSettings MarkupFileSettingsOf(const CMarkupContext& context);

// The markup file of the document: for file types 0 and 3 the file itself, for 1 and 2 the per-user
// name ending in "." + extension, whose extension the number then replaces. "" for settings that
// make no place: types outside 0-3 and 0-2, an empty extension, an empty folder for folder types 1
// and 2, a subfolder that is not one plain name, a folder with a ".." part.
std::string ComposeMarkupFileName(std::string_view document, const MarkupFileSettings& settings);
// The subfolder of folder type 1, which a save creates when it is missing; "" for other types.
std::string MarkupSubfolder(std::string_view document, const MarkupFileSettings& settings);
// Creates the subfolder of folder type 1 (one level) when it is missing; true when it exists then,
// or when the settings need none.
bool EnsureMarkupSubfolder(std::string_view document, const MarkupFileSettings& settings);
// Every file of the per-user name's folder with the document's base name: the per-user name with
// ".*" in place of the number. "" where the per-user name is.
std::string MarkupSearchPattern(std::string_view document, const MarkupFileSettings& settings);

// How many numbered names a per-user file type has (1000 for type 1, 360 for type 2, else 0).
int NumberedNameCount(int file_type);
// The extension of numbered name `index`: "000"-"999" for type 1; for type 2 "X", index / 36 as a
// decimal digit and index % 36 as a base-36 digit (0-9, A-Z). "" outside the range.
std::string NumberedExtension(int index, int file_type);

// Resolves a markup file name that a script or host handed over for writing. Accepted are:
// http(s) URLs (without a user name or password over plain http), and relative names without a
// drive, a root, a ":" or a ".." part that, joined to the document's folder, name a file with the
// markup extension in the document's folder or in its markup subfolder. *path gets the joined name.
bool ResolveMarkupTargetName(std::string_view document, const MarkupFileSettings& settings, std::string_view name,
                             std::string* path);
// Whether a local path is one the markup engine may replace or delete: in the document's folder,
// its markup subfolder or the folder of folder type 2, with the markup extension or a numbered one.
bool IsInMarkupPlace(std::string_view document, const MarkupFileSettings& settings, std::string_view path);

}  // namespace lumen::control
