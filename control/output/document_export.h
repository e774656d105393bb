// Save As and markup export without their windows: the file-dialog filters and proposed names, the
// server's format lists, the server's converted files streamed into the chosen file, the local
// vector save of a page with its markups and the local conversion of a page's markups alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/core/control_state.h"
#include "net/wininet.h"

class CDocumentFile;

namespace lumen::control {

// The filter of the local Save As dialog: each format's display name, then "*." and its extension,
// each ended by a NUL, one more NUL at the end.
std::string SaveAsFilter(const std::vector<CExportFormat>& formats);
// The entry whose display name is `last`, else 0.
int SelectedSaveFormat(const std::vector<CExportFormat>& formats, std::string_view last);
// The name with its extension replaced by `extension`, or "." and it appended when it has none.
std::string ReplaceExtension(std::string_view name, std::string_view extension);
// The folder of a chosen file: up to and including its last "\", ":" or "/" (empty without one).
// The name FileConvert asks for: a server name with a cache identifier tail ("?cacheid=...") goes
// lower-cased and cut before it, as the server's cache keeps it; any other name as it is.
std::string ServerConvertName(std::string_view server_name);
std::string FolderOfChoice(std::string_view path);

// A format of the server's "ListExportFormats" list.
struct ServerFormat {
  std::string name, extension;
};
// The reply cut at "|": the count, then a name and an extension for each format (missing ones empty).
// Nothing for a reply without a first field; the count is bounded by what a reply can describe.
std::optional<std::vector<ServerFormat>> ParseExportFormats(std::string_view reply);
// "name (*.ext)", NUL, "*.ext", NUL for each format, one more NUL at the end.
std::string ServerFormatFilter(const std::vector<ServerFormat>& formats);

// Copies the reply of an open request into `path` in reads of 1024 bytes, replacing the file whole
// when the reply ended well. A reply that is an HTML page (the server's error page) where a file was
// asked for, a read that fails or a file that cannot be made leave the old file as it was: false with
// the reason in *error.
bool StreamReplyToFile(HINTERNET request, const std::string& path, std::string* error);

// Sends `body` to the state's server and streams the reply into `path`. False with the reason in
// *error for a server that cannot be reached or answers with an error, and as StreamReplyToFile.
bool ServerRequestToFile(CControlState& state, const std::string& body, const std::string& path, std::string* error);

// Uploads a local file to the state's server under its file-name part, without asking first whether
// the server has it: the name the server gave it, or nothing when the upload failed.
std::optional<std::string> UploadToServer(CControlState& state, const std::string& path);

// The server's list of formats ("ListExportFormats"); nothing when the reply is empty.
std::optional<std::vector<ServerFormat>> RequestServerFormats(CControlState& state);

// Local Save As of a vector format: the converter writes the page, with the page's markups drawn
// into the engine document's "Kelvanto Markup Data" while markups are shown. The converter's
// HRESULT (E_FAIL without a converter or an engine document).
HRESULT SaveVectorDocument(CControlState& state, CDocumentFile& document, const std::string& path,
                           const std::string& format, bool markups_shown);

// The page's markups alone converted into a file: 1 when the conversion ran, 0 when the engine
// document cannot be made or gives no markup target. *result gets the converter's HRESULT.
int ConvertMarkupFile(CControlState& state, CDocumentFile& document, const std::string& path,
                      const std::string& format, HRESULT* result = nullptr);

}  // namespace lumen::control
