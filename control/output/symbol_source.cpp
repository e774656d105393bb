#include "control/output/symbol_source.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control/core/text_limits.h"
#include "control/output/symbol_library_set.h"
#include "control/output/symbol_socket.h"
#include "kernel/ascii_text.h"
#include "kernel/global_memory.h"
#include "kernel/little_endian.h"

namespace lumen::control {
namespace {

constexpr char kRunningReply[] = "OK! Server Running";
// Text replies of the server are names and numbers; anything larger is no reply of a symbol server.
constexpr size_t kMaxTextReply = 16u << 20;

std::string LibraryBody(const char* command, int library) {
  return FormRequest(command).Number("Libnumber", library).body();
}

std::string SymbolBody(const char* command, int library, int symbol) {
  return FormRequest(command).Number("Libnumber", library).Number("Symbolnumber", symbol).body();
}

std::string CommandText(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Cut(std::string_view text, size_t bytes) {
  std::string out(text.substr(0, text.find('\0')));
  CutUtf8(&out, bytes - 1);
  return out;
}

}  // namespace

std::vector<std::string> SplitSymbolNames(std::string_view text, int limit, size_t bytes) {
  std::vector<std::string> names;
  while (static_cast<int>(names.size()) < limit && !text.empty()) {
    const size_t end = text.find("\r\n");
    names.push_back(Cut(text.substr(0, end), bytes));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return names;
}

int LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

bool UnpackExactly(const uint8_t* packed, size_t packed_size, uint32_t size, uint32_t max_size,
                   std::vector<uint8_t>* out) {
  out->clear();
  if (size == 0 || size > max_size || packed_size == 0 || packed_size > UINT32_MAX) return false;
  out->resize(size);
  uLongf produced = size;
  if (uncompress(out->data(), &produced, packed, static_cast<uLong>(packed_size)) != Z_OK || produced != size) {
    out->clear();
    return false;
  }
  return true;
}

CSymbolSource::CSymbolSource() { http_.MaxReplySize = kMaxTextReply + 8; }

CSymbolSource::~CSymbolSource() { CloseAll(); }

CSymbolSource::Mode CSymbolSource::mode() const {
  if (socket_ && socket_->connected()) return Mode::Socket;
  if (http_.ServerSession) return Mode::Http;
  if (library_set_) return Mode::Local;
  return Mode::None;
}

void CSymbolSource::CloseAll() {
  socket_.reset();
  http_.CloseSession();
  library_set_.reset();
  entries_.clear();
  has_entries_ = false;
  selected_library_ = -1;
  selected_symbol_ = 0;
}

// --- Connecting ---

HRESULT CSymbolSource::ConnectHttp(std::string_view url, const char* agent, bool ask_running) {
  CloseAll();
  url_ = std::string(url);
  UrlParts parts;
  if (!SplitUrl(url_, &parts) || parts.host.empty()) return E_FAIL;
  HINTERNET session = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return E_FAIL;
  http_.IsapiUrl = url_;
  http_.ServerSession = session;
  http_.ServerName = parts.host;
  http_.ServerPath = parts.path;
  // An https URL is spoken to over TLS, on its own default port.
  http_.ServerSecure = StartsWithAsciiNoCase(url_, "https:") ? 1 : 0;
  http_.ServerPort = parts.port != 0 ? parts.port
                     : http_.ServerSecure ? INTERNET_DEFAULT_HTTPS_PORT
                                          : INTERNET_DEFAULT_HTTP_PORT;
  if (ask_running && !EqualsAsciiNoCase(HttpText(FormRequest("IsRunning").body()), kRunningReply)) {
    http_.CloseSession();
    return E_FAIL;
  }
  return FinishConnect();
}

HRESULT CSymbolSource::ConnectSymbolServer(std::string_view url) { return ConnectHttp(url, kSymbolServerAgent, true); }

HRESULT CSymbolSource::ConnectViewerServer(std::string_view url) { return ConnectHttp(url, kViewerServerAgent, false); }

HRESULT CSymbolSource::ConnectSocketServer(std::string_view host, int port) {
  CloseAll();
  auto socket = std::make_unique<SymbolSocket>();
  if (!socket->Connect(host, port)) return E_FAIL;
  socket_ = std::move(socket);
  return FinishConnect();
}

HRESULT CSymbolSource::OpenLocalFolder(std::string_view folder) {
  CloseAll();
  auto set = std::make_unique<CSymbolLibrarySet>();
  if (!set->ScanFolder(folder)) return E_FAIL;
  library_set_ = std::move(set);
  return FinishConnect();
}

HRESULT CSymbolSource::FinishConnect() {
  int count = 0;
  GetLibraryCount(&count);
  entries_.assign(static_cast<size_t>(std::clamp(count, 0, kMaxLibraries)), LibraryEntry{});
  has_entries_ = true;
  // A first library that cannot be listed leaves the source connected: another may be chosen.
  SelectLibrary(0);
  return S_OK;
}

HRESULT CSymbolSource::Disconnect() {
  CloseAll();
  return S_OK;
}

// --- Transport ---

std::string CSymbolSource::HttpText(const std::string& body) {
  std::string reply;
  SendServerRequest(http_, http_.ServerSession, FormRequestObject(http_), body, &reply);
  if (reply.size() > kMaxTextReply) reply.clear();
  return reply;
}

bool CSymbolSource::HttpPacked(const std::string& body, uint32_t max_size, bool zero_is_none,
                               std::vector<uint8_t>* out) {
  std::string reply;
  PostFormRequest(http_, FormRequestObject(http_), body, &reply);
  if (reply.size() < 8) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(reply.data());
  const uint32_t size = lumen::little_endian::U32(bytes);
  const uint32_t packed = lumen::little_endian::U32(bytes + 4);
  if (zero_is_none && size == 0) return false;
  // The packed bytes must all be there: a reply cut short is no picture.
  if (packed > reply.size() - 8) return false;
  return UnpackExactly(bytes + 8, packed, size, max_size, out);
}

// --- Libraries ---

HRESULT CSymbolSource::GetLibraryCount(int* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  std::string reply;
  switch (mode()) {
    case Mode::Socket:
      if (!socket_->Command("Numlibs", 128, &reply)) return E_FAIL;
      break;
    case Mode::Http:
      reply = HttpText(FormRequest("Numlibs").body());
      break;
    case Mode::Local:
      *count = library_set_->GetLibraryCount();
      return S_OK;
    case Mode::None:
      return E_FAIL;
  }
  *count = std::clamp(LeadingNumber(reply), 0, kMaxLibraries);
  return S_OK;
}

HRESULT CSymbolSource::SelectLibrary(int index) {
  if (!has_entries_) return E_FAIL;
  if (index == selected_library_) return S_OK;
  if (index < 0 || index >= static_cast<int>(entries_.size())) return E_INVALIDARG;
  selected_library_ = index;
  selected_symbol_ = 0;
  LibraryEntry* entry = &entries_[index];
  switch (mode()) {
    case Mode::Socket: return LoadSocketLibrary(entry, index);
    case Mode::Http: return LoadHttpLibrary(entry, index);
    case Mode::Local: return LoadLocalLibrary(entry, index);
    case Mode::None: break;
  }
  return E_FAIL;
}

HRESULT CSymbolSource::LoadSocketLibrary(LibraryEntry* entry, int index) {
  std::string reply;
  if (!socket_->Command(CommandText("Selectlib %d", index), 200, &reply)) return E_FAIL;
  if (socket_->Command("libname", 200, &reply)) entry->Name = Cut(reply, kLibraryNameBytes);
  if (entry->HasNames) return S_OK;
  if (!socket_->Command("Numsymbols", 200, &reply)) return E_FAIL;
  const int count = std::clamp(LeadingNumber(reply), 0, kMaxSymbols);
  entry->SymbolCount = count;
  entry->Names.assign(static_cast<size_t>(count), NameEntry{});
  entry->HasNames = true;
  if (count == 0 || !socket_->Command("symbolname -1", static_cast<size_t>(count) * kSymbolNameBytes, &reply)) {
    return S_OK;
  }
  const std::vector<std::string> names = SplitSymbolNames(reply, count, kSymbolNameBytes);
  for (size_t i = 0; i < names.size(); ++i) entry->Names[i].Name = names[i];
  return S_OK;
}

HRESULT CSymbolSource::LoadHttpLibrary(LibraryEntry* entry, int index) {
  HttpText(LibraryBody("Selectlib", index));
  entry->Name = Cut(HttpText(LibraryBody("Libname", index)), kLibraryNameBytes);
  // Each selection fetches the list anew, with the previews that went with the old one.
  entry->Names.clear();
  entry->HasNames = false;
  entry->SymbolCount = 0;
  const int count = std::clamp(LeadingNumber(HttpText(LibraryBody("Numsymbols", index))), 0, kMaxSymbols);
  if (count == 0) return E_FAIL;
  const std::vector<std::string> names =
      SplitSymbolNames(HttpText(SymbolBody("Symbolname", index, -1)), count, kSymbolNameBytes);
  entry->SymbolCount = count;
  entry->Names.assign(static_cast<size_t>(count), NameEntry{});
  for (size_t i = 0; i < names.size(); ++i) entry->Names[i].Name = names[i];
  entry->HasNames = true;
  return S_OK;
}

HRESULT CSymbolSource::LoadLocalLibrary(LibraryEntry* entry, int index) {
  if (!library_set_->LoadSymbols(index)) return E_FAIL;
  entry->Name = Cut(library_set_->GetLibraryName(index), kLibraryNameBytes);
  if (entry->HasNames) return S_OK;
  const int count = std::clamp(library_set_->GetSymbolCount(index), 0, kMaxSymbols);
  entry->SymbolCount = count;
  entry->Names.assign(static_cast<size_t>(count), NameEntry{});
  for (int i = 0; i < count; ++i) entry->Names[i].Name = Cut(library_set_->GetSymbolName(index, i), kSymbolNameBytes);
  entry->HasNames = true;
  return S_OK;
}

CSymbolSource::LibraryEntry* CSymbolSource::SelectedEntry() {
  if (!has_entries_ || selected_library_ < 0 || selected_library_ >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[selected_library_];
}

CSymbolSource::NameEntry* CSymbolSource::SelectedName() {
  LibraryEntry* entry = SelectedEntry();
  if (!entry || selected_symbol_ < 0 || selected_symbol_ >= static_cast<int>(entry->Names.size())) return nullptr;
  return &entry->Names[selected_symbol_];
}

HRESULT CSymbolSource::GetSymbolCount(int* count) {
  if (!count) return E_INVALIDARG;
  if (!has_entries_) return E_FAIL;
  LibraryEntry* entry = SelectedEntry();
  if (!entry || !entry->HasNames) return E_OUTOFMEMORY;
  *count = entry->SymbolCount;
  return S_OK;
}

HRESULT CSymbolSource::GetLibraryName(std::string* name) {
  if (!name) return E_INVALIDARG;
  if (!has_entries_) return E_FAIL;
  LibraryEntry* entry = SelectedEntry();
  if (!entry || !entry->HasNames) return E_OUTOFMEMORY;
  *name = entry->Name;
  return S_OK;
}

HRESULT CSymbolSource::GetSymbolName(std::string* name) {
  if (!name) return E_INVALIDARG;
  if (!has_entries_) return E_FAIL;
  LibraryEntry* entry = SelectedEntry();
  if (!entry || !entry->HasNames) return E_OUTOFMEMORY;
  NameEntry* symbol = SelectedName();
  if (!symbol) return E_INVALIDARG;
  *name = symbol->Name;
  return S_OK;
}

HRESULT CSymbolSource::GetSymbolIndex(int* index) {
  if (!index) return E_INVALIDARG;
  *index = selected_symbol_;
  return S_OK;
}

HRESULT CSymbolSource::SetSymbolIndex(int index) {
  // Any index may be set; every lookup checks it against the selected library's list.
  if (index < 0) return E_INVALIDARG;
  selected_symbol_ = index;
  return S_OK;
}

HRESULT CSymbolSource::GetLibraryIndex(int* index) {
  if (!index) return E_INVALIDARG;
  *index = selected_library_;
  return S_OK;
}

// --- Previews and drawings ---

bool CSymbolSource::FetchSymbol(bool drawing, std::vector<uint8_t>* out) {
  const char* command = drawing ? "Symboldata" : "Symbolpreview";
  const uint32_t max_size = drawing ? kMaxDrawingSize : kMaxPreviewSize;
  switch (mode()) {
    case Mode::Socket:
      return socket_->CommandPacked(std::string(command) + " " + std::to_string(selected_symbol_), max_size, out);
    case Mode::Http:
      return HttpPacked(SymbolBody(command, selected_library_, selected_symbol_), max_size, drawing, out);
    case Mode::Local: {
      PackedSymbolBytes packed;
      const bool found = drawing ? library_set_->GetSymbolDrawing(selected_library_, selected_symbol_, &packed)
                                 : library_set_->GetSymbolPreview(selected_library_, selected_symbol_, &packed);
      return found && UnpackExactly(packed.Bytes, packed.PackedSize, packed.Size, max_size, out);
    }
    case Mode::None: break;
  }
  return false;
}

HRESULT CSymbolSource::GetSymbolPreview(HGLOBAL* preview) {
  if (!preview) return E_INVALIDARG;
  *preview = nullptr;
  LibraryEntry* entry = SelectedEntry();
  if (!entry) return E_FAIL;
  // The symbol must be one the selected library lists.
  if (selected_symbol_ >= entry->SymbolCount) return E_INVALIDARG;
  NameEntry* cached = SelectedName();
  std::vector<uint8_t> fetched;
  const std::vector<uint8_t>* bytes = cached && !cached->Preview.empty() ? &cached->Preview : nullptr;
  if (!bytes) {
    if (!FetchSymbol(false, &fetched)) return E_FAIL;
    bytes = &fetched;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes->size());
  if (!block) return E_OUTOFMEMORY;
  void* at = GlobalLock(block);
  std::memcpy(at, bytes->data(), bytes->size());
  GlobalUnlock(block);
  if (cached && cached->Preview.empty()) cached->Preview = std::move(fetched);
  *preview = block;
  return S_OK;
}

HRESULT CSymbolSource::GetSymbolDrawing(HENHMETAFILE* drawing) {
  if (!drawing) return E_INVALIDARG;
  *drawing = nullptr;
  LibraryEntry* entry = SelectedEntry();
  if (!entry) return E_FAIL;
  if (selected_symbol_ >= entry->SymbolCount) return E_INVALIDARG;
  std::vector<uint8_t> bytes;
  if (!FetchSymbol(true, &bytes)) return E_FAIL;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (!metafile) return E_FAIL;
  *drawing = metafile;
  return S_OK;
}

}  // namespace lumen::control
