// CSymbolLibrarySet, the libraries of one folder of ".kvsl" symbol library files: their catalogue,
// the symbols of a library with their packed previews and texts, a symbol's packed drawing on
// demand, and the edits of a library's header and symbol streams with their save.
//
// A library file is a compound file: storage "Symbol Library" with the 340-byte stream "Symlib
// Header" and one stream per symbol (descriptor, zlib-packed preview DIB, optional texts), and
// storage "Symbol Data" with a stream of the same name per symbol (the zlib-packed metafile).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::control {

// The five words in front of every symbol stream.
struct SymbolDescriptor {
  static constexpr uint32_t kName = 8, kText1 = 1, kText2 = 2, kText3 = 4;
  uint32_t Flags = 0;
  uint32_t PreviewPackedSize = 0;
  uint32_t PreviewSize = 0;
  uint32_t DrawingPackedSize = 0;
  uint32_t DrawingSize = 0;
};

struct SymbolRecord {
  // Field widths in bytes, terminator included: longer texts are cut to the width less one.
  static constexpr size_t kKeyBytes = 32, kNameBytes = 200, kText1Bytes = 260, kText2Bytes = 200, kText3Bytes = 64;
  int Deleted = 0;
  std::string Key;
  std::string Name;
  SymbolDescriptor Descriptor;
  std::vector<uint8_t> Preview;  // packed; empty when the file holds none
  std::vector<uint8_t> Drawing;  // packed; read on demand
  bool HasDrawing = false;
  std::string Text1, Text2, Text3;
  // False when the stream was shorter than its descriptor and flags announce, or a text was cut:
  // such a record is never written back.
  bool Complete = true;
};

struct SymbolLibraryRecord {
  static constexpr size_t kNameBytes = 200, kPathBytes = 260, kDescriptionBytes = 64;
  std::string Name;
  std::string FilePath;
  std::string Description;
  int SymbolCount = 0;
  std::vector<SymbolRecord> Symbols;
  bool SymbolsLoaded = false;
  int Modified = 0;
};

// What a preview or drawing read from a library holds: the packed bytes and the size they unpack to.
struct PackedSymbolBytes {
  const uint8_t* Bytes = nullptr;
  uint32_t PackedSize = 0;
  uint32_t Size = 0;
};

class CSymbolLibrarySet {
 public:
  static constexpr int kMaxLibraries = 50;
  static constexpr size_t kHeaderBytes = 340;
  static constexpr size_t kDescriptorBytes = 20;
  // Bounds of what a file may announce; larger previews, drawings and texts are not read.
  static constexpr uint32_t kMaxPreviewPackedSize = 16u << 20;
  static constexpr uint32_t kMaxDrawingPackedSize = 64u << 20;
  static constexpr uint32_t kMaxSymbols = 100000;

  // Catalogues the "*.kvsl" files of the folder (at most kMaxLibraries): 1 when one was found.
  int ScanFolder(std::string_view folder);
  int GetLibraryCount() const { return static_cast<int>(libraries_.size()); }
  // Null for an index out of range.
  const SymbolLibraryRecord* GetLibrary(int lib) const;
  const char* GetLibraryName(int lib) const;
  int GetSymbolCount(int lib) const;
  // Reads the library's symbol streams once: 0 when the enumeration fails, 1 otherwise (also when
  // the file cannot be opened: the library then has no symbols).
  int LoadSymbols(int lib);

  // The record's texts; null for indices out of range or symbols not loaded.
  const char* GetSymbolName(int lib, int i) const;
  const char* GetSymbolText1(int lib, int i) const;
  const char* GetSymbolText2(int lib, int i) const;
  const char* GetSymbolText3(int lib, int i) const;
  // The packed preview; false (nothing set) without one.
  bool GetSymbolPreview(int lib, int i, PackedSymbolBytes* preview) const;
  // The packed drawing, read from a temporary copy of the file the first time; false without one.
  bool GetSymbolDrawing(int lib, int i, PackedSymbolBytes* drawing);

  // Editing, for library tools (the control never edits).
  int DeleteSymbol(int lib, int i);
  int SetSymbolDeleted(int lib, int i, int value);
  int IsSymbolDeleted(int lib, int i) const;
  int SetSymbolName(int lib, int i, std::string_view text);
  int SetSymbolText1(int lib, int i, std::string_view text);
  int SetSymbolText2(int lib, int i, std::string_view text);
  int SetSymbolText3(int lib, int i, std::string_view text);
  int SetLibraryName(int lib, std::string_view text);
  int IsLibraryModified(int lib) const;
  // Writes the header and every symbol stream whole (deleted symbols' streams are removed; their
  // drawings stay). 0, with the file untouched, when the library is not loaded, a record is
  // incomplete or the file cannot be opened for writing; 1 otherwise.
  int SaveLibrary(int lib);

 private:
  SymbolRecord* Symbol(int lib, int i);
  const SymbolRecord* Symbol(int lib, int i) const;
  int SetText(int lib, int i, std::string_view text, uint32_t flag);

  std::vector<SymbolLibraryRecord> libraries_;
};

// Text as a fixed field of `bytes` bytes keeps it: up to the first zero byte, cut to bytes - 1 at a
// character boundary.
std::string FieldText(std::string_view text, size_t bytes);

}  // namespace lumen::control
