// Inside the monikers: the classes of the system monikers, declared together because Windows' rules
// let each look into the others (a file moniker composes with another, an anti moniker cancels the
// part before it), and the stream reading and writing that their persistence shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/moniker.h"

namespace lumen::storage {

using MonikerList = std::vector<ComPtr<IMoniker>>;

// What the system monikers answer alike. Monikers do not change once made (Load aside), so they are
// never dirty and hand themselves out where a result equals them.
class MonikerBase : public ComObject<IMoniker> {
 public:
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override { return LoadAt(stream, 0); }
  // Load inside `depth` composites, so that the nesting a damaged stream claims stays bounded.
  virtual HRESULT LoadAt(IStream* stream, int depth) = 0;

  HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID, void** result) override;
  HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID, void** result) override;
  HRESULT Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker** reduced) override;
  HRESULT Enum(BOOL, IEnumMoniker** out) override;
  HRESULT IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return S_FALSE; }
  HRESULT GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return MK_E_UNAVAILABLE; }
  HRESULT Inverse(IMoniker** out) override;
  HRESULT CommonPrefixWith(IMoniker* other, IMoniker** prefix) override;
  HRESULT RelativePathTo(IMoniker* other, IMoniker** path) override;
  HRESULT ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG* eaten, IMoniker** out) override;
};

// A path in Windows form and the number of "..\" steps before it (kept apart, as the stream form
// stores them).
class FileMoniker final : public MonikerBase {
 public:
  FileMoniker() = default;
  FileMoniker(uint16_t anti, std::u16string path) : anti_(anti), path_(std::move(path)) {}
  // Leading ".." parts of `text` become steps up.
  static HRESULT Make(std::u16string_view text, ComPtr<IMoniker>* out);

  uint16_t anti() const { return anti_; }
  const std::u16string& path() const { return path_; }
  std::u16string DisplayName() const;

  // Windows' path arithmetic between two file monikers.
  static HRESULT Join(FileMoniker* left, FileMoniker* right, ComPtr<IMoniker>* out);
  // S_OK with the steps from `from` to `to`, or MK_S_HIM when they share no root.
  static HRESULT Relative(const FileMoniker& from, const FileMoniker& to, ComPtr<IMoniker>* out);
  // S_OK with a shorter common path, MK_S_US, MK_S_ME, MK_S_HIM (out is then one of the two), or
  // MK_E_NOPREFIX.
  static HRESULT CommonPrefix(FileMoniker* a, FileMoniker* b, ComPtr<IMoniker>* out);

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT LoadAt(IStream* stream, int depth) override;
  HRESULT Save(IStream* stream, BOOL clear_dirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT BindToStorage(IBindCtx* pbc, IMoniker* left, REFIID riid, void** result) override;
  HRESULT ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) override;
  HRESULT IsEqual(IMoniker* other) override;
  HRESULT Hash(DWORD* hash) override;
  HRESULT CommonPrefixWith(IMoniker* other, IMoniker** prefix) override;
  HRESULT RelativePathTo(IMoniker* other, IMoniker** path) override;
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override;
  HRESULT IsSystemMoniker(DWORD* kind) override;

 private:
  uint16_t anti_ = 0;
  std::u16string path_;
};

// An item inside whatever the moniker before it names; its display name is delimiter + item.
class ItemMoniker final : public MonikerBase {
 public:
  ItemMoniker() = default;
  ItemMoniker(std::u16string delimiter, std::u16string item)
      : delimiter_(std::move(delimiter)), item_(std::move(item)) {}

  const std::u16string& delimiter() const { return delimiter_; }
  const std::u16string& item() const { return item_; }

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT LoadAt(IStream* stream, int depth) override;
  HRESULT Save(IStream* stream, BOOL clear_dirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) override;
  HRESULT IsEqual(IMoniker* other) override;
  HRESULT Hash(DWORD* hash) override;
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override;
  HRESULT IsSystemMoniker(DWORD* kind) override;

 private:
  std::u16string delimiter_;
  std::u16string item_;
};

// `count` steps back: composed after a moniker it cancels it.
class AntiMoniker final : public MonikerBase {
 public:
  // More steps than any path has parts are refused when loaded.
  static constexpr uint32_t kMaxCount = 0xFFFF;

  explicit AntiMoniker(uint32_t count = 1) : count_(count) {}
  uint32_t count() const { return count_; }

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT LoadAt(IStream* stream, int depth) override;
  HRESULT Save(IStream* stream, BOOL clear_dirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) override;
  HRESULT IsEqual(IMoniker* other) override;
  HRESULT Hash(DWORD* hash) override;
  HRESULT Inverse(IMoniker** out) override;
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override;
  HRESULT IsSystemMoniker(DWORD* kind) override;

 private:
  uint32_t count_;
};

// Monikers one after the other, none of them a composite itself.
class GenericComposite final : public MonikerBase {
 public:
  // More parts than this are refused when loaded.
  static constexpr uint32_t kMaxParts = 4096;

  GenericComposite() = default;
  explicit GenericComposite(MonikerList parts) : parts_(std::move(parts)) {}
  const MonikerList& parts() const { return parts_; }

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT LoadAt(IStream* stream, int depth) override;
  HRESULT Save(IStream* stream, BOOL clear_dirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT BindToObject(IBindCtx* pbc, IMoniker* left, REFIID riid, void** result) override;
  HRESULT BindToStorage(IBindCtx* pbc, IMoniker* left, REFIID riid, void** result) override;
  HRESULT ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) override;
  HRESULT Enum(BOOL forward, IEnumMoniker** out) override;
  HRESULT IsEqual(IMoniker* other) override;
  HRESULT Hash(DWORD* hash) override;
  HRESULT Inverse(IMoniker** out) override;
  HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* left, LPOLESTR* name) override;
  HRESULT IsSystemMoniker(DWORD* kind) override;

 private:
  // The moniker that stands left of part `index`: `left` followed by the parts before it.
  ComPtr<IMoniker> LeftOf(IMoniker* left, size_t index) const;

  MonikerList parts_;
};

FileMoniker* AsFile(IMoniker* m);
ItemMoniker* AsItem(IMoniker* m);
AntiMoniker* AsAnti(IMoniker* m);
GenericComposite* AsComposite(IMoniker* m);

// The parts of a composite (also of one made elsewhere), or the moniker alone.
MonikerList PartsOf(IMoniker* m);
// CreateGenericComposite with owned results; either side may be null.
HRESULT Compose(const ComPtr<IMoniker>& first, const ComPtr<IMoniker>& rest, ComPtr<IMoniker>* out);
// What a simple moniker does when composed: an anti moniker (alone or at the start of a composite)
// cancels it, anything else needs a generic composite.
HRESULT ComposeSimple(IMoniker* self, IMoniker* right, BOOL only_if_not_generic, IMoniker** out);

// A new reference through an out parameter; a null moniker gives S_OK with null.
HRESULT ReturnMoniker(const ComPtr<IMoniker>& m, IMoniker** out);
// Text in CoTaskMemAlloc memory with its NUL.
HRESULT ReturnText(std::u16string_view text, LPOLESTR* out);
// The STGM mode of a bind context's options.
DWORD BindMode(IBindCtx* pbc);
// The table GetRunningObjectTable and bind contexts hand out.
IRunningObjectTable* ProcessRunningObjectTable();
// Hash of a text without regard to case, as equal names hash alike.
DWORD HashNoCase(std::u16string_view text, DWORD seed);

// Loads the moniker whose class identifier comes next in the stream, inside `depth` composites.
HRESULT LoadMonikerAt(IStream* stream, int depth, ComPtr<IMoniker>* out);
// Composites nest at most this deep in a stream.
inline constexpr int kMaxMonikerNesting = 32;
// No text of a moniker in a stream is longer (a Windows path has at most 32767 characters).
inline constexpr uint32_t kMaxMonikerTextBytes = 0x20000;

// Reads fields from a stream, all bytes of each or STG_E_READFAULT; short reads of the stream are
// read on. Buffers grow with the bytes that arrive, never ahead of them.
class StreamReader {
 public:
  explicit StreamReader(IStream* stream) : stream_(stream) {}
  HRESULT Read(void* buffer, size_t count);
  // Up to count bytes; *got tells how many came before the stream ended.
  HRESULT ReadSome(void* buffer, size_t count, size_t* got);
  HRESULT U16(uint16_t* value);
  HRESULT U32(uint32_t* value);
  HRESULT Bytes(size_t count, std::string* out);
  // Moves back over bytes just read.
  HRESULT Unread(size_t count);

 private:
  IStream* stream_;
};

// Gathers little-endian fields and writes them in one call (STG_E_MEDIUMFULL when the stream takes
// fewer).
class StreamWriter {
 public:
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Append(std::string_view bytes);
  void Append(std::u16string_view text);  // UTF-16LE, no terminator
  HRESULT WriteTo(IStream* stream) const;
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace lumen::storage
