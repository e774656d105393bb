#include "control/output/symbol_library_set.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "com/unknown.h"
#include "control/core/file_routines.h"
#include "control/core/text_limits.h"
#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "kernel/little_endian.h"
#include "kernel/paths.h"
#include "kernel/unicode.h"
#include "storage/storage.h"

namespace lumen::control {
namespace {

namespace le = lumen::little_endian;

constexpr char kLibraryStorage[] = "Symbol Library";
constexpr char kDataStorage[] = "Symbol Data";
constexpr char kHeaderStream[] = "Symlib Header";
constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_DIRECT;
constexpr DWORD kWriteMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DIRECT;
// A text longer than any field is no text of a library.
constexpr uint32_t kMaxTextBytes = 1u << 16;

ComPtr<IStorage> OpenFile(const std::string& path, DWORD mode) {
  ComPtr<IStorage> root;
  const std::u16string native = Utf8ToUtf16(NativePath(path));
  if (FAILED(StgOpenStorage(native.c_str(), nullptr, mode, nullptr, 0, root.put()))) return {};
  return root;
}

ComPtr<IStorage> OpenChild(IStorage* parent, const char* name, DWORD mode) {
  ComPtr<IStorage> child;
  if (!parent) return {};
  if (FAILED(parent->OpenStorage(Utf8ToUtf16(name).c_str(), nullptr, mode, nullptr, 0, child.put()))) return {};
  return child;
}

ComPtr<IStream> OpenStream(IStorage* parent, std::string_view name, DWORD mode) {
  ComPtr<IStream> stream;
  if (!parent) return {};
  if (FAILED(parent->OpenStream(Utf8ToUtf16(name).c_str(), nullptr, mode, 0, stream.put()))) return {};
  return stream;
}

uint64_t StreamSize(IStream* stream) {
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return 0;
  return stat.cbSize.QuadPart;
}

// Reads exactly `size` bytes; false when fewer are there.
bool ReadExactly(IStream* stream, uint32_t size, std::vector<uint8_t>* out) {
  out->resize(size);
  ULONG read = 0;
  if (size == 0) return true;
  if (FAILED(stream->Read(out->data(), size, &read)) || read != size) {
    out->clear();
    return false;
  }
  return true;
}

bool WriteWhole(IStream* stream, const std::vector<uint8_t>& bytes) {
  ULARGE_INTEGER size{};
  size.QuadPart = bytes.size();
  LARGE_INTEGER start{};
  ULONG written = 0;
  return SUCCEEDED(stream->SetSize(size)) && SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
         SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) &&
         written == bytes.size();
}

// The names of a storage's elements, and whether each is a stream; false when they cannot be had.
bool ListElements(IStorage* storage, std::vector<std::pair<std::string, bool>>* elements) {
  ComPtr<IEnumSTATSTG> list;
  if (FAILED(storage->EnumElements(0, nullptr, 0, list.put()))) return false;
  STATSTG stat{};
  ULONG fetched = 0;
  while (list->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
    if (stat.pwcsName) {
      elements->emplace_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(stat.pwcsName)),
                             stat.type == STGTY_STREAM);
      CoTaskMemFree(stat.pwcsName);
    }
    if (elements->size() > CSymbolLibrarySet::kMaxSymbols) return false;
  }
  return true;
}

bool IsHeaderName(std::string_view name) { return EqualsAsciiNoCase(name, kHeaderStream); }

// One length-prefixed text; false when the stream ends before it does.
bool ReadText(IStream* stream, uint64_t* left, size_t field, std::string* text) {
  std::vector<uint8_t> bytes;
  if (*left < 4 || !ReadExactly(stream, 4, &bytes)) return false;
  const uint32_t length = le::U32(bytes.data());
  *left -= 4;
  if (length > *left || length > kMaxTextBytes || !ReadExactly(stream, length, &bytes)) return false;
  *left -= length;
  *text = FieldText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), field);
  return true;
}

SymbolRecord ReadSymbol(IStream* stream, const std::string& name) {
  SymbolRecord symbol;
  symbol.Key = FieldText(name, SymbolRecord::kKeyBytes);
  symbol.Name = FieldText(name, SymbolRecord::kNameBytes);
  uint64_t left = StreamSize(stream);
  std::vector<uint8_t> bytes;
  if (left < CSymbolLibrarySet::kDescriptorBytes || !ReadExactly(stream, CSymbolLibrarySet::kDescriptorBytes, &bytes)) {
    symbol.Complete = false;
    return symbol;
  }
  left -= CSymbolLibrarySet::kDescriptorBytes;
  SymbolDescriptor& d = symbol.Descriptor;
  d.Flags = le::U32(&bytes[0]);
  d.PreviewPackedSize = le::U32(&bytes[4]);
  d.PreviewSize = le::U32(&bytes[8]);
  d.DrawingPackedSize = le::U32(&bytes[12]);
  d.DrawingSize = le::U32(&bytes[16]);
  // A preview the stream cannot hold is not there: nothing after it can be found either.
  if (d.PreviewPackedSize > left || d.PreviewPackedSize > CSymbolLibrarySet::kMaxPreviewPackedSize ||
      !ReadExactly(stream, d.PreviewPackedSize, &symbol.Preview)) {
    symbol.Preview.clear();
    symbol.Complete = false;
    return symbol;
  }
  left -= d.PreviewPackedSize;
  struct TextField {
    uint32_t flag;
    size_t bytes;
    std::string* text;
  };
  const TextField texts[] = {{SymbolDescriptor::kName, SymbolRecord::kNameBytes, &symbol.Name},
                             {SymbolDescriptor::kText1, SymbolRecord::kText1Bytes, &symbol.Text1},
                             {SymbolDescriptor::kText2, SymbolRecord::kText2Bytes, &symbol.Text2},
                             {SymbolDescriptor::kText3, SymbolRecord::kText3Bytes, &symbol.Text3}};
  for (const TextField& t : texts) {
    if (!(d.Flags & t.flag)) continue;
    if (!ReadText(stream, &left, t.bytes, t.text)) {
      symbol.Complete = false;
      break;
    }
  }
  return symbol;
}

void PutText(std::vector<uint8_t>* out, const std::string& text) {
  const size_t at = out->size();
  out->resize(at + 4);
  le::PutU32(out->data() + at, static_cast<uint32_t>(text.size()));
  out->insert(out->end(), text.begin(), text.end());
}

std::vector<uint8_t> SymbolBytes(const SymbolRecord& symbol) {
  std::vector<uint8_t> out(CSymbolLibrarySet::kDescriptorBytes);
  const SymbolDescriptor& d = symbol.Descriptor;
  le::PutU32(&out[0], d.Flags);
  le::PutU32(&out[4], static_cast<uint32_t>(symbol.Preview.size()));
  le::PutU32(&out[8], d.PreviewSize);
  le::PutU32(&out[12], d.DrawingPackedSize);
  le::PutU32(&out[16], d.DrawingSize);
  out.insert(out.end(), symbol.Preview.begin(), symbol.Preview.end());
  if (d.Flags & SymbolDescriptor::kName) PutText(&out, symbol.Name);
  if (d.Flags & SymbolDescriptor::kText1) PutText(&out, symbol.Text1);
  if (d.Flags & SymbolDescriptor::kText2) PutText(&out, symbol.Text2);
  if (d.Flags & SymbolDescriptor::kText3) PutText(&out, symbol.Text3);
  return out;
}

std::vector<uint8_t> HeaderBytes(const SymbolLibraryRecord& library) {
  std::vector<uint8_t> out(CSymbolLibrarySet::kHeaderBytes, 0);
  le::PutU32(&out[0], 1);
  std::memcpy(&out[8], library.Name.data(), std::min<size_t>(library.Name.size(), 199));
  std::memcpy(&out[208], library.Description.data(), std::min<size_t>(library.Description.size(), 127));
  le::PutU32(&out[336], 1);
  return out;
}

}  // namespace

std::string FieldText(std::string_view text, size_t bytes) {
  std::string out(text.substr(0, text.find('\0')));
  if (bytes > 0) CutUtf8(&out, bytes - 1);
  return out;
}

int CSymbolLibrarySet::ScanFolder(std::string_view folder) {
  libraries_.clear();
  std::string pattern(folder);
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  pattern += "*.kvsl";
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  const std::string base(folder);
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char path[SymbolLibraryRecord::kPathBytes];
    if (!*JoinPath(path, base.c_str(), found.cFileName, sizeof path)) continue;
    ComPtr<IStorage> root = OpenFile(path, kReadMode);
    ComPtr<IStream> header = OpenStream(OpenChild(root.get(), kLibraryStorage, kReadMode).get(), kHeaderStream, kReadMode);
    std::vector<uint8_t> bytes;
    if (!header || !ReadExactly(header.get(), kHeaderBytes, &bytes)) continue;
    SymbolLibraryRecord library;
    library.FilePath = path;
    library.Name = FieldText(std::string_view(reinterpret_cast<const char*>(&bytes[8]), 200), SymbolLibraryRecord::kNameBytes);
    library.Description = FieldText(std::string_view(reinterpret_cast<const char*>(&bytes[208]), 128),
                                    SymbolLibraryRecord::kDescriptionBytes);
    libraries_.push_back(std::move(library));
  } while (libraries_.size() < kMaxLibraries && FindNextFileA(search, &found));
  FindClose(search);
  return libraries_.empty() ? 0 : 1;
}

const SymbolLibraryRecord* CSymbolLibrarySet::GetLibrary(int lib) const {
  return lib >= 0 && lib < GetLibraryCount() ? &libraries_[lib] : nullptr;
}

const char* CSymbolLibrarySet::GetLibraryName(int lib) const {
  const SymbolLibraryRecord* library = GetLibrary(lib);
  return library ? library->Name.c_str() : nullptr;
}

int CSymbolLibrarySet::GetSymbolCount(int lib) const {
  const SymbolLibraryRecord* library = GetLibrary(lib);
  return library ? library->SymbolCount : 0;
}

int CSymbolLibrarySet::LoadSymbols(int lib) {
  if (lib < 0 || lib >= GetLibraryCount()) return 0;
  SymbolLibraryRecord& library = libraries_[lib];
  if (library.SymbolsLoaded) return 1;
  ComPtr<IStorage> root = OpenFile(library.FilePath, kReadMode);
  ComPtr<IStorage> symbols = OpenChild(root.get(), kLibraryStorage, kReadMode);
  if (!symbols) return 1;
  std::vector<std::pair<std::string, bool>> elements;
  if (!ListElements(symbols.get(), &elements)) return 0;
  std::vector<SymbolRecord> records;
  for (const auto& [name, is_stream] : elements) {
    if (IsHeaderName(name)) continue;
    ComPtr<IStream> stream = is_stream ? OpenStream(symbols.get(), name, kReadMode) : ComPtr<IStream>();
    if (!stream) {
      // An element that is no readable stream still takes its place, so indices match the listing.
      SymbolRecord broken;
      broken.Key = FieldText(name, SymbolRecord::kKeyBytes);
      broken.Name = FieldText(name, SymbolRecord::kNameBytes);
      broken.Complete = false;
      records.push_back(std::move(broken));
      continue;
    }
    records.push_back(ReadSymbol(stream.get(), name));
  }
  library.Symbols = std::move(records);
  library.SymbolCount = static_cast<int>(library.Symbols.size());
  library.SymbolsLoaded = true;
  return 1;
}

SymbolRecord* CSymbolLibrarySet::Symbol(int lib, int i) {
  return const_cast<SymbolRecord*>(std::as_const(*this).Symbol(lib, i));
}

const SymbolRecord* CSymbolLibrarySet::Symbol(int lib, int i) const {
  const SymbolLibraryRecord* library = GetLibrary(lib);
  if (!library || i < 0 || i >= static_cast<int>(library->Symbols.size())) return nullptr;
  return &library->Symbols[i];
}

const char* CSymbolLibrarySet::GetSymbolName(int lib, int i) const {
  const SymbolRecord* s = Symbol(lib, i);
  return s ? s->Name.c_str() : nullptr;
}
const char* CSymbolLibrarySet::GetSymbolText1(int lib, int i) const {
  const SymbolRecord* s = Symbol(lib, i);
  return s ? s->Text1.c_str() : nullptr;
}
const char* CSymbolLibrarySet::GetSymbolText2(int lib, int i) const {
  const SymbolRecord* s = Symbol(lib, i);
  return s ? s->Text2.c_str() : nullptr;
}
const char* CSymbolLibrarySet::GetSymbolText3(int lib, int i) const {
  const SymbolRecord* s = Symbol(lib, i);
  return s ? s->Text3.c_str() : nullptr;
}

bool CSymbolLibrarySet::GetSymbolPreview(int lib, int i, PackedSymbolBytes* preview) const {
  const SymbolRecord* s = Symbol(lib, i);
  if (!s || !preview || s->Preview.empty()) return false;
  *preview = {s->Preview.data(), static_cast<uint32_t>(s->Preview.size()), s->Descriptor.PreviewSize};
  return true;
}

bool CSymbolLibrarySet::GetSymbolDrawing(int lib, int i, PackedSymbolBytes* drawing) {
  SymbolRecord* s = Symbol(lib, i);
  if (!s || !drawing) return false;
  if (!s->HasDrawing) {
    const uint32_t packed = s->Descriptor.DrawingPackedSize;
    if (packed == 0 || packed > kMaxDrawingPackedSize) return false;
    // The copy leaves the library free for others while its drawing is read.
    std::string copy;
    if (FAILED(CopyToTempFile(libraries_[lib].FilePath.c_str(), &copy))) return false;
    {
      ComPtr<IStorage> root = OpenFile(copy, kReadMode);
      ComPtr<IStream> stream = OpenStream(OpenChild(root.get(), kDataStorage, kReadMode).get(), s->Key, kReadMode);
      std::vector<uint8_t> bytes;
      if (stream && StreamSize(stream.get()) >= packed && ReadExactly(stream.get(), packed, &bytes)) {
        s->Drawing = std::move(bytes);
        s->HasDrawing = true;
      }
    }
    DeleteFileA(copy.c_str());
    if (!s->HasDrawing) return false;
  }
  *drawing = {s->Drawing.data(), static_cast<uint32_t>(s->Drawing.size()), s->Descriptor.DrawingSize};
  return true;
}

int CSymbolLibrarySet::DeleteSymbol(int lib, int i) { return SetSymbolDeleted(lib, i, 1); }

int CSymbolLibrarySet::SetSymbolDeleted(int lib, int i, int value) {
  SymbolRecord* s = Symbol(lib, i);
  if (!s) return 0;
  s->Deleted = value;
  libraries_[lib].Modified = 1;
  return 1;
}

int CSymbolLibrarySet::IsSymbolDeleted(int lib, int i) const {
  const SymbolRecord* s = Symbol(lib, i);
  return s ? s->Deleted : 0;
}

int CSymbolLibrarySet::SetText(int lib, int i, std::string_view text, uint32_t flag) {
  SymbolRecord* s = Symbol(lib, i);
  if (!s) return 0;
  std::string* field = flag == SymbolDescriptor::kName    ? &s->Name
                       : flag == SymbolDescriptor::kText1 ? &s->Text1
                       : flag == SymbolDescriptor::kText2 ? &s->Text2
                                                          : &s->Text3;
  const size_t bytes = flag == SymbolDescriptor::kName    ? SymbolRecord::kNameBytes
                       : flag == SymbolDescriptor::kText1 ? SymbolRecord::kText1Bytes
                       : flag == SymbolDescriptor::kText2 ? SymbolRecord::kText2Bytes
                                                          : SymbolRecord::kText3Bytes;
  const std::string value = FieldText(text, bytes);
  if (value == *field) return 1;
  *field = value;
  s->Descriptor.Flags |= flag;
  libraries_[lib].Modified = 1;
  return 1;
}

int CSymbolLibrarySet::SetSymbolName(int lib, int i, std::string_view text) {
  return SetText(lib, i, text, SymbolDescriptor::kName);
}
int CSymbolLibrarySet::SetSymbolText1(int lib, int i, std::string_view text) {
  return SetText(lib, i, text, SymbolDescriptor::kText1);
}
int CSymbolLibrarySet::SetSymbolText2(int lib, int i, std::string_view text) {
  return SetText(lib, i, text, SymbolDescriptor::kText2);
}
int CSymbolLibrarySet::SetSymbolText3(int lib, int i, std::string_view text) {
  return SetText(lib, i, text, SymbolDescriptor::kText3);
}

int CSymbolLibrarySet::SetLibraryName(int lib, std::string_view text) {
  if (lib < 0 || lib >= GetLibraryCount()) return 0;
  libraries_[lib].Name = FieldText(text, SymbolLibraryRecord::kNameBytes);
  libraries_[lib].Modified = 1;
  return 1;
}

int CSymbolLibrarySet::IsLibraryModified(int lib) const {
  const SymbolLibraryRecord* library = GetLibrary(lib);
  return library ? library->Modified : 0;
}

int CSymbolLibrarySet::SaveLibrary(int lib) {
  if (lib < 0 || lib >= GetLibraryCount()) return 0;
  SymbolLibraryRecord& library = libraries_[lib];
  // A record read only in part would be written with what is missing lost for good.
  if (!library.SymbolsLoaded) return 0;
  for (const SymbolRecord& s : library.Symbols) {
    if (!s.Deleted && !s.Complete) return 0;
  }
  ComPtr<IStorage> root = OpenFile(library.FilePath, kWriteMode);
  ComPtr<IStorage> symbols = OpenChild(root.get(), kLibraryStorage, kWriteMode);
  ComPtr<IStream> header = OpenStream(symbols.get(), kHeaderStream, kWriteMode);
  if (!header || !WriteWhole(header.get(), HeaderBytes(library))) return 0;
  header.Reset();
  int result = 1;
  std::vector<SymbolRecord> kept;
  for (SymbolRecord& s : library.Symbols) {
    if (s.Deleted) {
      if (FAILED(symbols->DestroyElement(Utf8ToUtf16(s.Key).c_str()))) result = 0;
      continue;
    }
    ComPtr<IStream> stream = OpenStream(symbols.get(), s.Key, kWriteMode);
    if (!stream || !WriteWhole(stream.get(), SymbolBytes(s))) result = 0;
    kept.push_back(std::move(s));
  }
  library.Symbols = std::move(kept);
  library.SymbolCount = static_cast<int>(library.Symbols.size());
  symbols.Reset();
  if (FAILED(root->Commit(STGC_DEFAULT))) result = 0;
  if (result) library.Modified = 0;
  return result;
}

}  // namespace lumen::control
