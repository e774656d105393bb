/*
 * Builds the filters and names for a save dialog, fetches format lists and converted files from
 * the server, and converts drawings or markups locally through a COM converter. Each server call
 * wraps the state in a StateServer for its duration, sends its request and either parses the reply
 * as text or hands the open request to StreamReplyToFile. The local conversions select the
 * document's markups in the state's Facade and draw them into an engine document before the
 * converter runs. Failures come back as false, nullopt, 0 or a failed HRESULT, so callers have to
 * look at the result.
 */
#include "control/output/document_export.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "com/activation.h"
#include "control/content/document_file.h"
#include "control/core/format_settings.h"
#include "control/core/file_routines.h"
#include "control/core/server_protocol.h"
#include "control/core/server_upload.h"
#include "control/markup/markup_facade.h"
#include "interfaces/converter.h"
#include "interfaces/engine_document.h"
#include "kernel/ascii_text.h"
#include "kernel/file_replace.h"
#include "kernel/paths.h"
#include "oleauto/bstr.h"

namespace lumen::control {
namespace {

constexpr char kMarkupDataName[] = "Kelvanto Markup Data";

// A single write may take fewer bytes than it was given, so the pointer and the remaining size
// move on by what was taken until nothing is left. A size of 0 succeeds without a write.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n, size -= static_cast<size_t>(n);
  }
  return true;
}

// The state's server as the transport routines take it; the state keeps the session.
struct StateServer {
  explicit StateServer(const CControlState& state) {
    server.ServerName = state.ServerName;
    server.ServerPort = state.ServerPort;
    server.ServerSecure = state.ServerSecure;
    server.ServerPath = state.ServerPath;
    server.ServerSession = state.ServerSession;
  }
  // The destructor body runs before the member is destroyed, so the connection has already let go
  // of the session handle that the state still uses.
  ~StateServer() { server.ServerSession = nullptr; }
  ServerConnection server;
};

// The type is lower-cased and searched rather than compared, so "Text/HTML; charset=utf-8" also
// counts as a page. A reply whose type cannot be read, or does not fit the buffer, counts as not
// HTML.
bool IsHtmlType(HINTERNET request) {
  char type[256] = {};
  DWORD size = sizeof type;
  if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_TYPE, type, &size, nullptr)) return false;
  std::string text(type, strnlen(type, sizeof type));
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("text/html") != std::string::npos;
}

}  // namespace

// The result holds NULs inside, so its length must come from the string and not from strlen. A
// format "DXF" with extension "dxf" gives "DXF", NUL, "*.dxf", NUL, NUL.
std::string SaveAsFilter(const std::vector<CExportFormat>& formats) {
  std::string filter;
  for (const CExportFormat& f : formats) {
    filter += f.Name;
    filter += '\0';
    filter += "*." + f.Extension;
    filter += '\0';
  }
  filter += '\0';
  return filter;
}

// The index counts from 0, while a file dialog's nFilterIndex counts from 1. An empty list also
// gives 0, so check for that before using the result as an index.
int SelectedSaveFormat(const std::vector<CExportFormat>& formats, std::string_view last) {
  for (size_t i = 0; i < formats.size(); ++i)
    if (formats[i].Name == last) return static_cast<int>(i);
  return 0;
}

// A dot counts only after the last separator: "a.b/c" with "dxf" becomes "a.b/c.dxf", while
// "plan.v2.dwg" becomes "plan.v2.dxf".
std::string ReplaceExtension(std::string_view name, std::string_view extension) {
  const size_t slash = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  std::string result(name);
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) result.resize(dot);
  return result + "." + std::string(extension);
}

// The separator stays on the result, so a file name can be appended directly: "C:\out\a.dxf" gives
// "C:\out\" and "C:a.dxf" gives "C:".
std::string FolderOfChoice(std::string_view path) {
  const size_t end = path.find_last_of("\\:/");
  return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

// The search runs on the lowered copy, so the tail is found in any letter case:
// "Plan.DWG?CacheID=7" gives "plan.dwg", but "Plan.DWG" keeps its capitals.
std::string ServerConvertName(std::string_view server_name) {
  const std::string lowered = AsciiLowered(server_name);
  const size_t tail = lowered.find("?cacheid=");
  return tail == std::string::npos ? std::string(server_name) : lowered.substr(0, tail);
}

// "2|DXF|dxf|PDF|pdf|" gives two formats. "3|DXF|dxf" gives three, the last two empty, and fields
// beyond the count are ignored. A first field that is not a number reads as 0 and gives an empty
// list, which differs from nullopt.
std::optional<std::vector<ServerFormat>> ParseExportFormats(std::string_view reply) {
  std::vector<std::string_view> fields;
  // With "<=" an empty field after a final bar is still collected. The last field ends at the
  // reply's size, which puts `at` one past it and ends the loop.
  for (size_t at = 0; at <= reply.size();) {
    const size_t bar = std::min(reply.find('|', at), reply.size());
    fields.push_back(reply.substr(at, bar - at));
    at = bar + 1;
  }
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  if (fields.empty() || fields.front().empty()) return std::nullopt;
  // A count past what the reply could name gets empty entries only up to a bound.
  const long count = std::clamp(std::strtol(std::string(fields.front()).c_str(), nullptr, 10), 0L, 1000L);
  // The clamp has already turned a negative count into 0, which would otherwise become a huge size
  // here.
  std::vector<ServerFormat> formats(static_cast<size_t>(count));
  for (size_t i = 0; i < formats.size(); ++i) {
    if (1 + 2 * i < fields.size()) formats[i].name = std::string(fields[1 + 2 * i]);
    if (2 + 2 * i < fields.size()) formats[i].extension = std::string(fields[2 + 2 * i]);
  }
  return formats;
}

std::string ServerFormatFilter(const std::vector<ServerFormat>& formats) {
  std::string filter;
  for (const ServerFormat& f : formats) {
    filter += f.name + " (*." + f.extension + ")";
    filter += '\0';
    filter += "*." + f.extension;
    filter += '\0';
  }
  filter += '\0';
  return filter;
}

// The target is replaced only by Commit, after the whole reply has been read and written, so each
// earlier return leaves without committing.
bool StreamReplyToFile(HINTERNET request, const std::string& path, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  // In these returns the comma comes last in precedence: the reason is assigned first, then false
  // is returned.
  if (!request) return *error = "the server gave no reply", false;
  if (IsHtmlType(request)) return *error = "the server answered with a page instead of the file", false;
  FileReplacement file;
  if (!file.Begin(NativePath(path))) return *error = path + ": " + std::strerror(errno), false;
  char buffer[1024];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request, buffer, sizeof buffer, &read)) return *error = "the reply broke off", false;
    // A successful read of 0 bytes marks the end of the reply; a broken connection shows up as a
    // failed read instead.
    if (read == 0) break;
    if (!WriteAll(file.fd(), buffer, read)) return *error = path + ": " + std::strerror(errno), false;
  }
  if (!file.Commit()) return *error = path + ": " + std::strerror(errno), false;
  return true;
}

bool ServerRequestToFile(CControlState& state, const std::string& body, const std::string& path, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  StateServer s(state);
  HINTERNET connection = nullptr, request = nullptr;
  // Both handles start as null and are tested separately below, because a connection may be open
  // although no request came of it. The request is closed before the connection it belongs to.
  OpenServerRequest(s.server, state.ServerSession, FormRequestObject(s.server), body, &connection, &request);
  const bool ok = request ? StreamReplyToFile(request, path, error)
                          : (*error = "the server cannot be reached or refused the request", false);
  if (request) InternetCloseHandle(request);
  if (connection) InternetCloseHandle(connection);
  return ok;
}

std::optional<std::string> UploadToServer(CControlState& state, const std::string& path) {
  StateServer s(state);
  std::string server_name;
  if (!UploadSucceeded(UploadFile(s.server, path, GetFileNamePart(path.c_str()), &server_name, false, true)))
    return std::nullopt;
  return server_name;
}

std::optional<std::vector<ServerFormat>> RequestServerFormats(CControlState& state) {
  StateServer s(state);
  std::string reply;
  // Success is judged by the reply text alone; a reply that starts with "|" also ends as nullopt,
  // through ParseExportFormats.
  SendServerRequest(s.server, state.ServerSession, FormRequestObject(s.server), ListExportFormatsBody(), &reply);
  if (reply.empty()) return std::nullopt;
  return ParseExportFormats(reply);
}

HRESULT SaveVectorDocument(CControlState& state, CDocumentFile& document, const std::string& path,
                           const std::string& format, bool markups_shown) {
  IKvEngineDocument* engine = document.EngineDocument.get();
  if (!engine) return E_FAIL;
  ComPtr<IKvConverter> converter;
  if (FAILED(CreateInstanceByProgID(kKvConverterProgId, CLSCTX_ALL, &converter)) || !converter) return E_FAIL;
  const CFormatSettings* settings = document.FormatSettings;
  converter->put_KeepDrawingColors(settings ? settings->KeepDrawingColors : 0);
  converter->put_Monochrome(settings && settings->MonoDrawing ? 1 : 0);
  converter->put_MonoColor(0);
  Bstr data_name(kMarkupDataName);
  const bool markups = markups_shown && state.Facade;
  // The markups must be in the engine document before Convert reads it. If adding the data or
  // getting the target fails, the page is still converted, and the HRESULT returned speaks for the
  // conversion alone.
  if (markups) {
    LONG handle = 0;
    IUnknown* target = nullptr;
    state.Facade->SelectMarkupDocumentByName(document.DocumentKey);
    if (SUCCEEDED(engine->AddMarkupData(data_name.get(), &handle)) && SUCCEEDED(engine->GetMarkupTarget(&target))) {
      state.Facade->SetTextOutlineMode(0);
      state.Facade->DrawToExport(target);
    }
  }
  if (document.PenTableEnabled) {
    converter->put_PenTableEnable(1);
    converter->put_PenScale(1.0);
  }
  converter->put_LineWeights(state.LineWeights);
  const double unit = document.GetMeasureUnit(nullptr, nullptr);
  Bstr out(path), name(format);
  // The factor is 25.4 divided by the measure unit: a unit of 25.4 gives 1.0 and a unit of 1 gives
  // 25.4. Zero or a negative unit falls back to 1.0, which also avoids dividing by zero.
  const HRESULT hr = converter->Convert(out.get(), engine, name.get(), unit > 0 ? 25.4 / unit : 1.0, 1.0, 0, 0);
  // The converter is released before the markup data is taken out of the engine document it worked
  // on. Removal follows a failed conversion too, so the open document does not keep the export's
  // markups.
  converter = nullptr;
  if (markups) engine->RemoveMarkupData(data_name.get());
  return hr;
}

// Works on a fresh engine document with the page's size, so the drawing itself stays out of the
// output. A return of 1 means that this document and its target were made; without a converter it
// is still 1, with E_FAIL in *result.
int ConvertMarkupFile(CControlState& state, CDocumentFile& document, const std::string& path,
                      const std::string& format, HRESULT* result) {
  if (result) *result = E_FAIL;
  ComPtr<IKvEngineDocument> output;
  if (FAILED(CreateInstance(CLSID_KvEngineDocument, CLSCTX_ALL, &output)) || !output) return 0;
  output->SetPageInfo(document.UnitScale, document.PageWidth, document.PageHeight);
  IUnknown* target = nullptr;
  if (FAILED(output->GetMarkupTarget(&target)) || !target) {
    output->Close();
    return 0;
  }
  if (state.Facade) {
    state.Facade->SelectMarkupDocumentByName(document.DocumentKey);
    state.Facade->SetTextOutlineMode(0);
    state.Facade->DrawToExport(target);
  }
  ComPtr<IKvConverter> converter;
  HRESULT hr = E_FAIL;
  if (SUCCEEDED(CreateInstanceByProgID(kKvConverterProgId, CLSCTX_ALL, &converter)) && converter) {
    Bstr out(path), name(format);
    hr = converter->ConvertMarkup(out.get(), output.get(), name.get());
  }
  if (result) *result = hr;
  // From its creation on, the temporary document is closed on each way out, whatever the
  // conversion gave.
  output->Close();
  return 1;
}

}  // namespace lumen::control
