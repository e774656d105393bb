// Binary markup files as the markup documents and user sets use them: loading the markup of a page
// from its files, reading one file, saving to the composed or explicit name or to a URL, purging the
// users marked for deletion from their files, and importing a whole file into one user set.
//
// Saves never lose what was stored: the transport writes beside the target and replaces it only
// when every byte went out; a user's old per-user file goes only after the new one is written; saves
// of a file shared by all users hold the markup folder's lock from re-reading the other users to
// replacing the file. A purge rewrites a shared file with every block that is not marked.
#pragma once

#include <string_view>

#include "control/markup/markup_element_record.h"
#include "control/markup/markup_file_header.h"
#include "control/markup/markup_user_set.h"

namespace lumen::control {

class CMarkupFileTransport;
class CMarkupManager;
class CMarkupUserSet;

// The suffix of the copy a save keeps of a damaged markup file before it replaces it.
inline constexpr const char* kDamagedCopySuffix = ".damaged";

// The markup document's geometry as file headers record it.
MarkupDocumentGeometry MarkupGeometryOf(const CMarkupManager& document);

// One user block and its element records. Write first drops the elements that are new and deleted;
// 1, or 0 with LastError set. Read stops at the first record that fails and removes it; what was
// read before stays. `*listed` (optional) is the block's element count, -1 when the block itself
// could not be read.
int WriteMarkupUserSet(CMarkupFileTransport& stream, CMarkupUserSet& set);
int ReadMarkupUserSet(CMarkupFileTransport& stream, MarkupFileHeader& header, CMarkupUserSet& set,
                      const MarkupRecordTarget& target, int32_t* listed = nullptr);

// Every user block of an open file as a new user set of the document. 1 when the file was read; 0
// when it is refused (no error) or could not be read (LastError set). A file that breaks off after
// its header keeps every element read whole and is noted in the document's Damaged list; a user
// block that could not be read leaves no set behind.
int ReadMarkupFile(CMarkupManager& document, std::string_view path, CMarkupFileTransport& stream);
// Drops the document's user sets and reads the page's markup files afresh; the user's own set, or a
// new one, becomes current. A page without a markup file simply has no stored markup.
void LoadMarkupFiles(CMarkupManager& document);
// Saves the current user's set (and, for a shared file, every other user's as stored). 1 on success
// or when nothing had to be written, 0 on failure.
int SaveMarkupFile(CMarkupManager& document, int use_post);
// Saves the current user's set alone to a local file or a URL (POST or PUT). 1 or 0.
int SaveMarkupToUrl(CMarkupManager& document, std::string_view target, int use_post);
void PurgeDeletedUsers(CMarkupManager& document);
// Reads every element of a markup file into the set, fitted to the document's page as new elements
// of the set's user.
void ImportMarkupFile(CMarkupUserSet& set, std::string_view path);

}  // namespace lumen::control
