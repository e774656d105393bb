// CSymbolSource, one way to the symbol libraries wherever they are: a local folder of library
// files, a symbol server spoken to by form requests over HTTP (or HTTPS), the viewer's own server
// with the same requests, or a symbol server on a plain TCP connection. It lists the libraries,
// selects one, lists its symbols' names and gives a symbol's preview (a packed DIB in a global
// block) and drawing (an enhanced metafile). Not for two threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "control/core/server_protocol.h"
#include "kernel/global_memory.h"
#include "gdi/gdi.h"
#include "gdi/metafile.h"

namespace lumen::control {

class CSymbolLibrarySet;
class SymbolSocket;

class CSymbolSource {
 public:
  static constexpr size_t kLibraryNameBytes = 200;
  static constexpr size_t kSymbolNameBytes = 80;
  // Bounds of what a server or file may announce.
  static constexpr int kMaxLibraries = 10000;
  static constexpr int kMaxSymbols = 100000;
  static constexpr uint32_t kMaxPreviewSize = 16u << 20;
  static constexpr uint32_t kMaxDrawingSize = 64u << 20;
  // Agents of the two HTTP modes.
  static constexpr const char* kSymbolServerAgent = "DeZuvavaDED";
  static constexpr const char* kViewerServerAgent = "PanorelServer";

  CSymbolSource();
  virtual ~CSymbolSource();
  CSymbolSource(const CSymbolSource&) = delete;
  CSymbolSource& operator=(const CSymbolSource&) = delete;

  // The operations, in the order of the source's table. Each answers S_OK, E_FAIL, E_OUTOFMEMORY
  // or E_INVALIDARG (an index out of range, a missing argument).
  virtual HRESULT ConnectViewerServer(std::string_view url);                   // 1
  virtual HRESULT ConnectSymbolServer(std::string_view url);                   // 2
  virtual HRESULT Disconnect();                                                // 3
  virtual HRESULT GetLibraryName(std::string* name);                           // 4
  // The caller deletes the metafile.
  virtual HRESULT GetSymbolDrawing(HENHMETAFILE* drawing);                     // 5
  // A new moveable global block with the packed DIB; the caller frees it.
  virtual HRESULT GetSymbolPreview(HGLOBAL* preview);                          // 6
  virtual HRESULT GetSymbolName(std::string* name);                            // 7
  virtual HRESULT GetSymbolIndex(int* index);                                  // 8
  virtual HRESULT SetSymbolIndex(int index);                                   // 9
  virtual HRESULT GetSymbolCount(int* count);                                  // 10
  virtual HRESULT GetLibraryIndex(int* index);                                 // 11
  virtual HRESULT SelectLibrary(int index);                                    // 12
  virtual HRESULT GetLibraryCount(int* count);                                 // 13
  virtual HRESULT ConnectSocketServer(std::string_view host, int port);        // 14
  virtual HRESULT OpenLocalFolder(std::string_view folder);                    // 15

  enum class Mode { None, Socket, Http, Local };
  Mode mode() const;

 private:
  struct NameEntry {
    std::string Name;
    std::vector<uint8_t> Preview;  // unpacked; empty until fetched once
  };
  struct LibraryEntry {
    std::string Name;
    int SymbolCount = 0;
    bool HasNames = false;
    std::vector<NameEntry> Names;
  };

  HRESULT ConnectHttp(std::string_view url, const char* agent, bool ask_running);
  // Count, entries and library 0, the end of every connect.
  HRESULT FinishConnect();
  void CloseAll();
  LibraryEntry* SelectedEntry();
  NameEntry* SelectedName();

  HRESULT LoadSocketLibrary(LibraryEntry* entry, int index);
  HRESULT LoadHttpLibrary(LibraryEntry* entry, int index);
  HRESULT LoadLocalLibrary(LibraryEntry* entry, int index);
  // A text command over HTTP; empty when the request failed.
  std::string HttpText(const std::string& body);
  // The packed bytes of a binary reply, unpacked to the size it announces.
  bool HttpPacked(const std::string& body, uint32_t max_size, bool zero_is_none, std::vector<uint8_t>* out);
  // The selected symbol's drawing (or its preview), unpacked, from wherever the symbols come from.
  bool FetchSymbol(bool drawing, std::vector<uint8_t>* out);

  std::unique_ptr<SymbolSocket> socket_;
  ServerConnection http_;
  std::unique_ptr<CSymbolLibrarySet> library_set_;
  std::string url_;
  int selected_library_ = -1;
  int selected_symbol_ = 0;
  std::vector<LibraryEntry> entries_;
  bool has_entries_ = false;
};

// Splits a text at CR LF into at most `limit` names, each cut to `bytes` - 1 bytes.
std::vector<std::string> SplitSymbolNames(std::string_view text, int limit, size_t bytes);
// The decimal number at the start of a reply (after blanks, with a sign); 0 without digits.
int LeadingNumber(std::string_view text);
// zlib data that unpacks to exactly `size` bytes (1 to `max_size`); false for anything else.
bool UnpackExactly(const uint8_t* packed, size_t packed_size, uint32_t size, uint32_t max_size,
                   std::vector<uint8_t>* out);

}  // namespace lumen::control
