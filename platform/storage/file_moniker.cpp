// File monikers: Windows paths with their arithmetic (composition, relative paths, common prefixes,
// separators "\" and "/", names compared without regard to case), their stream form, binding to
// the compound file or the plain file they name, and MkParseDisplayName.
#include <algorithm>
#include <memory>
#include <new>

#include "kernel/paths.h"
#include "kernel/text_case.h"
#include "kernel/unicode.h"
#include "storage/cfb_io.h"
#include "storage/moniker_impl.h"
#include "storage/storage_impl.h"

namespace lumen::storage {

namespace {

constexpr uint16_t kExtensionMarker = 0xDEAD;
constexpr uint16_t kUnicodeKey = 3;
constexpr uint16_t kNoServer = 0xFFFF;
constexpr uint32_t kMaxAnti = 0xFFFF;

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// The part of a path that no ".." can leave: "X:\" (or "X:"), "\\server\share\", or a leading "\".
size_t RootLength(std::u16string_view p) {
  if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
    size_t i = 2;
    for (int part = 0; part < 2; ++part) {
      while (i < p.size() && !IsSep(p[i])) ++i;
      if (i == p.size()) return i;
      ++i;
    }
    return i;
  }
  if (p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z')))
    return p.size() >= 3 && IsSep(p[2]) ? 3 : 2;
  if (!p.empty() && IsSep(p[0])) return 1;
  return 0;
}

// A path cut into its root and the names after it. A trailing separator leaves an empty last name,
// which counts as a step like any other ("C:\a\" is "C:\a" and one more level).
struct PathParts {
  std::u16string_view text;
  std::u16string_view root;
  std::vector<std::u16string_view> names;
  std::vector<size_t> starts;

  explicit PathParts(std::u16string_view path) : text(path) {
    size_t r = RootLength(path);
    root = path.substr(0, r);
    if (r == path.size()) return;
    size_t at = r;
    while (true) {
      size_t end = at;
      while (end < path.size() && !IsSep(path[end])) ++end;
      names.push_back(path.substr(at, end - at));
      starts.push_back(at);
      if (end == path.size()) break;
      at = end + 1;
    }
  }
  // The root and the first `count` names, with the separators between them as written.
  std::u16string Prefix(size_t count) const {
    if (count == 0) return std::u16string(root);
    return std::u16string(text.substr(0, starts[count - 1] + names[count - 1].size()));
  }
  // The names from `first` on, as written.
  std::u16string From(size_t first) const {
    if (first >= names.size()) return {};
    return std::u16string(text.substr(starts[first]));
  }
};

std::u16string Normalized(std::u16string_view text) {
  std::u16string n = ToUpperUtf16(text);
  std::replace(n.begin(), n.end(), u'/', u'\\');
  return n;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && Normalized(a) == Normalized(b);
}

bool SameRoot(std::u16string_view a, std::u16string_view b) {
  std::u16string na = Normalized(a), nb = Normalized(b);
  // "\\server\share" and "\\server\share\" are the same place.
  auto trim = [](std::u16string& r) {
    if (r.size() > 2 && r[0] == u'\\' && r[1] == u'\\' && r.back() == u'\\') r.pop_back();
  };
  trim(na);
  trim(nb);
  return na == nb;
}

size_t CommonNames(const PathParts& a, const PathParts& b) {
  size_t c = 0;
  while (c < a.names.size() && c < b.names.size() && SameName(a.names[c], b.names[c])) ++c;
  return c;
}

ComPtr<IMoniker> NewFile(uint16_t anti, std::u16string path) {
  return ComPtr<IMoniker>::Adopt(new FileMoniker(anti, std::move(path)));
}

// The stream open a BindToStorage for IStream gives: the file itself, read and written in place.
class FileStream final : public ComObject<IStream> {
 public:
  FileStream(std::shared_ptr<cfb::CfbIo> io, DWORD mode, std::u16string name)
      : io_(std::move(io)), mode_(mode), name_(std::move(name)) {}

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if ((mode_ & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
    int64_t n = cb ? io_->ReadAt(position_, pv, cb) : 0;
    if (n < 0) return STG_E_READFAULT;
    position_ += static_cast<uint64_t>(n);
    if (pcbRead) *pcbRead = static_cast<ULONG>(n);
    return S_OK;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    if (cb && !io_->WriteAt(position_, pv, cb)) return STG_E_WRITEFAULT;
    position_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override {
    return SeekStream(move, origin, newpos, &position_, [&] { return int64_t(io_->Size()); });
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    return io_->SetSize(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
  }
  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
    return CopyStreamRange(this, pstm, cb, pcbRead, pcbWritten);
  }
  HRESULT Commit(DWORD) override { return io_->Flush() ? S_OK : STG_E_WRITEFAULT; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(STATSTG* st, DWORD flag) override {
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATSTG{};
    st->type = STGTY_STREAM;
    int64_t size = io_->Size();
    st->cbSize.QuadPart = size < 0 ? 0 : static_cast<uint64_t>(size);
    st->grfMode = mode_;
    if (!(flag & STATFLAG_NONAME)) {
      if (HRESULT hr = ReturnText(name_, &st->pwcsName); FAILED(hr)) return hr;
    }
    return S_OK;
  }
  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    auto* clone = new (std::nothrow) FileStream(io_, mode_, name_);
    if (!clone) return E_OUTOFMEMORY;
    clone->position_ = position_;
    *out = clone;
    return S_OK;
  }

 private:
  std::shared_ptr<cfb::CfbIo> io_;
  DWORD mode_;
  std::u16string name_;
  uint64_t position_ = 0;
};

HRESULT OpenFileStream(const std::string& native, DWORD mode, IStream** out) {
  cfb::FileOpenMode how = (mode & STGM_CREATE)      ? cfb::FileOpenMode::kCreate
                          : (mode & 3) == STGM_READ ? cfb::FileOpenMode::kRead
                                                    : cfb::FileOpenMode::kReadWrite;
  cfb::IoOpenError error = cfb::IoOpenError::kNone;
  std::unique_ptr<cfb::CfbIo> io = cfb::OpenFileIo(native, how, &error);
  if (!io) return OpenErrorOf(error);
  auto* stream = new (std::nothrow) FileStream(std::move(io), mode, Utf8ToUtf16(native));
  if (!stream) return E_OUTOFMEMORY;
  *out = stream;
  return S_OK;
}

}  // namespace

HRESULT FileMoniker::Make(std::u16string_view text, ComPtr<IMoniker>* out) {
  uint32_t anti = 0;
  while (text.size() >= 2 && text[0] == u'.' && text[1] == u'.' && (text.size() == 2 || IsSep(text[2]))) {
    ++anti;
    text.remove_prefix(text.size() == 2 ? 2 : 3);
  }
  if (anti > kMaxAnti) return MK_E_SYNTAX;
  try {
    *out = NewFile(static_cast<uint16_t>(anti), std::u16string(text));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

std::u16string FileMoniker::DisplayName() const {
  std::u16string name;
  for (uint32_t i = 0; i < anti_; ++i) {
    name += u"..";
    if (i + 1 < anti_ || !path_.empty()) name += u'\\';
  }
  return name + path_;
}

HRESULT FileMoniker::Join(FileMoniker* left, FileMoniker* right, ComPtr<IMoniker>* out) {
  if (right->anti_ == 0 && right->path_.empty()) {
    *out = ComPtr<IMoniker>(left);
    return S_OK;
  }
  if (left->anti_ == 0 && left->path_.empty()) {
    *out = ComPtr<IMoniker>(right);
    return S_OK;
  }
  // A full path cannot follow another path.
  if (RootLength(right->path_) > 0) return MK_E_SYNTAX;
  PathParts l(left->path_);
  uint32_t anti = left->anti_;
  std::u16string path;
  if (right->anti_ <= l.names.size()) {
    path = l.Prefix(l.names.size() - right->anti_);
  } else {
    // Steps beyond the start of a relative path stay steps; beyond a root they name nothing.
    if (!l.root.empty()) return MK_E_SYNTAX;
    anti += right->anti_ - static_cast<uint32_t>(l.names.size());
    if (anti > kMaxAnti) return MK_E_SYNTAX;
  }
  if (!right->path_.empty()) {
    bool bare_drive = path.size() == 2 && path[1] == u':';
    if (!path.empty() && !IsSep(path.back()) && !bare_drive) path += u'\\';
    path += right->path_;
  }
  *out = NewFile(static_cast<uint16_t>(anti), std::move(path));
  return S_OK;
}

HRESULT FileMoniker::Relative(const FileMoniker& from, const FileMoniker& to, ComPtr<IMoniker>* out) {
  PathParts a(from.path_), b(to.path_);
  if (from.anti_ != to.anti_ || !SameRoot(a.root, b.root)) return MK_S_HIM;
  size_t common = CommonNames(a, b);
  size_t up = a.names.size() - common;
  if (up > kMaxAnti) return MK_S_HIM;
  *out = NewFile(static_cast<uint16_t>(up), b.From(common));
  return S_OK;
}

HRESULT FileMoniker::CommonPrefix(FileMoniker* a, FileMoniker* b, ComPtr<IMoniker>* out) {
  PathParts pa(a->path_), pb(b->path_);
  if (a->anti_ != b->anti_ || !SameRoot(pa.root, pb.root)) return MK_E_NOPREFIX;
  size_t common = CommonNames(pa, pb);
  if (common == 0 && pa.root.empty() && a->anti_ == 0) return MK_E_NOPREFIX;
  bool all_a = common == pa.names.size(), all_b = common == pb.names.size();
  if (all_a) {
    *out = ComPtr<IMoniker>(a);
    return all_b ? MK_S_US : MK_S_ME;
  }
  if (all_b) {
    *out = ComPtr<IMoniker>(b);
    return MK_S_HIM;
  }
  *out = NewFile(a->anti_, pa.Prefix(common));
  return S_OK;
}

HRESULT FileMoniker::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_FileMoniker;
  return S_OK;
}

// The stream form: steps up (WORD), the ANSI path with its NUL after its length (DWORD), then the
// Unicode extension: the length of the server part of a UNC path (0xFFFF for none), the marker
// 0xDEAD, 20 reserved bytes, and the size of what follows (DWORD): the byte length of the UTF-16
// path (DWORD), the key 3 (WORD) and the path without terminator.
HRESULT FileMoniker::Save(IStream* stream, BOOL) {
  if (!stream) return E_INVALIDARG;
  std::string ansi = Utf16ToCp1252(path_);
  if (ansi.size() + 1 > kMaxMonikerTextBytes || path_.size() * 2 > kMaxMonikerTextBytes) return STG_E_MEDIUMFULL;
  StreamWriter out;
  out.U16(anti_);
  out.U32(static_cast<uint32_t>(ansi.size() + 1));
  out.Append(ansi);
  out.Append(std::string_view("\0", 1));
  uint16_t server = kNoServer;
  if (path_.size() > 2 && IsSep(path_[0]) && IsSep(path_[1])) {
    size_t end = 2;
    while (end < path_.size() && !IsSep(path_[end])) ++end;
    server = static_cast<uint16_t>(end);
  }
  out.U16(server);
  out.U16(kExtensionMarker);
  out.Append(std::string(20, '\0'));
  if (path_.empty()) {
    out.U32(0);
  } else {
    uint32_t bytes = static_cast<uint32_t>(path_.size() * 2);
    out.U32(bytes + 6);
    out.U32(bytes);
    out.U16(kUnicodeKey);
    out.Append(std::u16string_view(path_));
  }
  return out.WriteTo(stream);
}

HRESULT FileMoniker::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size_t ansi = Utf16ToCp1252(path_).size() + 1;
  size->QuadPart = 2 + 4 + ansi + 2 + 2 + 20 + 4 + (path_.empty() ? 0 : 6 + path_.size() * 2);
  return S_OK;
}

HRESULT FileMoniker::LoadAt(IStream* stream, int) {
  if (!stream) return E_INVALIDARG;
  StreamReader in(stream);
  uint16_t anti;
  uint32_t ansi_length;
  if (HRESULT hr = in.U16(&anti); FAILED(hr)) return hr;
  if (HRESULT hr = in.U32(&ansi_length); FAILED(hr)) return hr;
  if (ansi_length > kMaxMonikerTextBytes) return E_FAIL;
  std::string ansi;
  if (HRESULT hr = in.Bytes(ansi_length, &ansi); FAILED(hr)) return hr;
  ansi = ansi.substr(0, ansi.find('\0'));
  std::u16string path = Cp1252ToUtf16(ansi);

  // Monikers of 16-bit programs end after the ANSI path; what follows then belongs to the caller.
  uint8_t tail[4];
  size_t got = 0;
  if (HRESULT hr = in.ReadSome(tail, 4, &got); FAILED(hr)) return hr;
  bool extension = got == 4 && little_endian::U16(tail + 2) == kExtensionMarker;
  if (!extension && got > 0) {
    if (FAILED(in.Unread(got))) return E_FAIL;
  }
  if (extension) {
    uint8_t reserved[20];
    uint32_t size;
    if (HRESULT hr = in.Read(reserved, sizeof reserved); FAILED(hr)) return hr;
    if (HRESULT hr = in.U32(&size); FAILED(hr)) return hr;
    if (size != 0) {
      uint32_t bytes;
      uint16_t key;
      if (size < 6 || size - 6 > kMaxMonikerTextBytes) return E_FAIL;
      if (HRESULT hr = in.U32(&bytes); FAILED(hr)) return hr;
      if (bytes > size - 6 || bytes % 2 != 0) return E_FAIL;
      if (HRESULT hr = in.U16(&key); FAILED(hr)) return hr;
      std::string wide;
      if (HRESULT hr = in.Bytes(size - 6, &wide); FAILED(hr)) return hr;
      path.clear();
      for (uint32_t i = 0; i + 1 < bytes; i += 2)
        path += static_cast<char16_t>(static_cast<uint8_t>(wide[i]) | (static_cast<uint8_t>(wide[i + 1]) << 8));
      if (!path.empty() && path.back() == 0) path.pop_back();
    }
  }
  // Steps written into the path itself count as steps too.
  ComPtr<IMoniker> normal;
  if (HRESULT hr = Make(path, &normal); FAILED(hr)) return hr;
  auto* made = AsFile(normal.get());
  if (anti + static_cast<uint32_t>(made->anti_) > kMaxAnti) return E_FAIL;
  anti_ = static_cast<uint16_t>(anti + made->anti_);
  path_ = made->path_;
  return S_OK;
}

HRESULT FileMoniker::BindToStorage(IBindCtx* pbc, IMoniker* left, REFIID riid, void** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  if (!pbc) return E_INVALIDARG;
  // A file after another moniker would need that moniker's object to find it.
  if (left) return E_NOTIMPL;
  DWORD error = 0;
  std::string native = NativePath(Utf16ToUtf8(DisplayName()), &error);
  if (native.empty()) return error == ERROR_PATH_NOT_FOUND ? STG_E_PATHNOTFOUND : STG_E_FILENOTFOUND;
  DWORD mode = BindMode(pbc);
  if (riid == IID_IStorage) {
    std::u16string wide = Utf8ToUtf16(native);
    IStorage* storage = nullptr;
    HRESULT hr = StgOpenStorage(wide.c_str(), nullptr, mode, nullptr, 0, &storage);
    *result = storage;
    return hr;
  }
  if (riid == IID_IStream || riid == IID_ISequentialStream) {
    IStream* stream = nullptr;
    HRESULT hr = OpenFileStream(native, mode, &stream);
    *result = stream;
    return hr;
  }
  return MK_E_NOSTORAGE;
}

HRESULT FileMoniker::ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (FileMoniker* file = AsFile(right)) {
    ComPtr<IMoniker> joined;
    if (HRESULT hr = Join(this, file, &joined); FAILED(hr)) return hr;
    return ReturnMoniker(joined, out);
  }
  return ComposeSimple(this, right, only_if_not_generic, out);
}

HRESULT FileMoniker::IsEqual(IMoniker* other) {
  FileMoniker* file = AsFile(other);
  return file && file->anti_ == anti_ && SameName(file->path_, path_) ? S_OK : S_FALSE;
}

HRESULT FileMoniker::Hash(DWORD* hash) {
  if (!hash) return E_INVALIDARG;
  *hash = HashNoCase(path_, anti_);
  return S_OK;
}

HRESULT FileMoniker::CommonPrefixWith(IMoniker* other, IMoniker** prefix) {
  if (!prefix) return E_INVALIDARG;
  *prefix = nullptr;
  if (!other) return E_INVALIDARG;
  if (FileMoniker* file = AsFile(other)) {
    ComPtr<IMoniker> common;
    HRESULT hr = CommonPrefix(this, file, &common);
    if (SUCCEEDED(hr)) *prefix = common.Detach();
    return hr;
  }
  return MonikerCommonPrefixWith(this, other, prefix);
}

HRESULT FileMoniker::RelativePathTo(IMoniker* other, IMoniker** path) {
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  if (!other) return E_INVALIDARG;
  if (FileMoniker* file = AsFile(other)) {
    ComPtr<IMoniker> relative;
    HRESULT hr = Relative(*this, *file, &relative);
    *path = hr == S_OK ? relative.Detach() : ComPtr<IMoniker>(other).Detach();
    return hr;
  }
  return MonikerRelativePathTo(this, other, path, TRUE);
}

HRESULT FileMoniker::GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) { return ReturnText(DisplayName(), name); }

HRESULT FileMoniker::IsSystemMoniker(DWORD* kind) {
  if (!kind) return E_INVALIDARG;
  *kind = MKSYS_FILEMONIKER;
  return S_OK;
}

FileMoniker* AsFile(IMoniker* m) { return dynamic_cast<FileMoniker*>(m); }

}  // namespace lumen::storage

using namespace lumen::storage;

HRESULT CreateFileMoniker(LPCOLESTR lpszPathName, IMoniker** ppmk) {
  if (!ppmk) return E_INVALIDARG;
  *ppmk = nullptr;
  if (!lpszPathName) return MK_E_SYNTAX;
  lumen::ComPtr<IMoniker> m;
  HRESULT hr = FileMoniker::Make(std::u16string_view(lpszPathName), &m);
  if (SUCCEEDED(hr)) *ppmk = m.Detach();
  return hr;
}

HRESULT MkParseDisplayName(IBindCtx* pbc, LPCOLESTR szUserName, ULONG* pchEaten, IMoniker** ppmk) {
  if (pchEaten) *pchEaten = 0;
  if (ppmk) *ppmk = nullptr;
  if (!pbc || !szUserName || !pchEaten || !ppmk) return E_INVALIDARG;
  std::u16string_view name(szUserName);
  // The whole name first, then ever shorter prefixes that end before a "!".
  std::vector<size_t> ends{name.size()};
  for (size_t i = name.size(); i-- > 0;)
    if (name[i] == u'!') ends.push_back(i);
  for (size_t end : ends) {
    std::u16string_view file = name.substr(0, end);
    if (file.empty()) continue;
    std::string native = lumen::NativePath(lumen::Utf16ToUtf8(file));
    if (native.empty() || !lumen::cfb::PathExists(native)) continue;
    lumen::ComPtr<IMoniker> m;
    if (HRESULT hr = FileMoniker::Make(file, &m); FAILED(hr)) return hr;
    if (end < name.size()) {
      auto item = lumen::ComPtr<IMoniker>::Adopt(new ItemMoniker(u"!", std::u16string(name.substr(end + 1))));
      if (HRESULT hr = Compose(m, item, &m); FAILED(hr)) return hr;
    }
    *pchEaten = static_cast<ULONG>(name.size());
    *ppmk = m.Detach();
    return S_OK;
  }
  return MK_E_SYNTAX;
}
