// Item monikers (a delimiter and an item name, such as "!" and a storage inside a file) and anti
// monikers (steps back that cancel the monikers before them), with their stream forms.
#include <new>

#include "kernel/text_case.h"
#include "kernel/unicode.h"
#include "storage/moniker_impl.h"

namespace lumen::storage {

namespace {

// A text in the item moniker's stream form: its byte count (DWORD), the ANSI form with its NUL and,
// where the ANSI code page cannot hold the text, the UTF-16 form after it.
void PutText(StreamWriter& out, std::u16string_view text) {
  std::string ansi = Utf16ToCp1252(text);
  bool lossy = Cp1252ToUtf16(ansi) != text;
  out.U32(static_cast<uint32_t>(ansi.size() + 1 + (lossy ? text.size() * 2 : 0)));
  out.Append(ansi);
  out.Append(std::string_view("\0", 1));
  if (lossy) out.Append(text);
}

size_t TextSize(std::u16string_view text) {
  std::string ansi = Utf16ToCp1252(text);
  return 4 + ansi.size() + 1 + (Cp1252ToUtf16(ansi) != text ? text.size() * 2 : 0);
}

HRESULT GetText(StreamReader& in, std::u16string* text) {
  uint32_t length;
  if (HRESULT hr = in.U32(&length); FAILED(hr)) return hr;
  if (length > kMaxMonikerTextBytes) return E_FAIL;
  std::string bytes;
  if (HRESULT hr = in.Bytes(length, &bytes); FAILED(hr)) return hr;
  size_t nul = bytes.find('\0');
  *text = Cp1252ToUtf16(bytes.substr(0, nul));
  if (nul == std::string::npos) return S_OK;
  size_t wide = nul + 1;
  if (bytes.size() - wide >= 2) {
    text->clear();
    for (size_t i = wide; i + 1 < bytes.size(); i += 2)
      *text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    if (!text->empty() && text->back() == 0) text->pop_back();
  }
  return S_OK;
}

ComPtr<IMoniker> NewAnti(uint32_t count) { return ComPtr<IMoniker>::Adopt(new AntiMoniker(count)); }

}  // namespace

HRESULT ItemMoniker::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_ItemMoniker;
  return S_OK;
}

HRESULT ItemMoniker::Save(IStream* stream, BOOL) {
  if (!stream) return E_INVALIDARG;
  if (TextSize(delimiter_) > kMaxMonikerTextBytes || TextSize(item_) > kMaxMonikerTextBytes) return STG_E_MEDIUMFULL;
  StreamWriter out;
  PutText(out, delimiter_);
  PutText(out, item_);
  return out.WriteTo(stream);
}

HRESULT ItemMoniker::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size->QuadPart = TextSize(delimiter_) + TextSize(item_);
  return S_OK;
}

HRESULT ItemMoniker::LoadAt(IStream* stream, int) {
  if (!stream) return E_INVALIDARG;
  StreamReader in(stream);
  std::u16string delimiter, item;
  if (HRESULT hr = GetText(in, &delimiter); FAILED(hr)) return hr;
  if (HRESULT hr = GetText(in, &item); FAILED(hr)) return hr;
  delimiter_ = std::move(delimiter);
  item_ = std::move(item);
  return S_OK;
}

HRESULT ItemMoniker::ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) {
  return ComposeSimple(this, right, only_if_not_generic, out);
}

// Items are named without regard to case, as Windows compares them.
HRESULT ItemMoniker::IsEqual(IMoniker* other) {
  ItemMoniker* item = AsItem(other);
  return item && item->delimiter_ == delimiter_ && ToUpperUtf16(item->item_) == ToUpperUtf16(item_) ? S_OK : S_FALSE;
}

HRESULT ItemMoniker::Hash(DWORD* hash) {
  if (!hash) return E_INVALIDARG;
  *hash = HashNoCase(item_, 0x49);
  return S_OK;
}

HRESULT ItemMoniker::GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) {
  return ReturnText(delimiter_ + item_, name);
}

HRESULT ItemMoniker::IsSystemMoniker(DWORD* kind) {
  if (!kind) return E_INVALIDARG;
  *kind = MKSYS_ITEMMONIKER;
  return S_OK;
}

HRESULT AntiMoniker::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_AntiMoniker;
  return S_OK;
}

HRESULT AntiMoniker::Save(IStream* stream, BOOL) {
  if (!stream) return E_INVALIDARG;
  StreamWriter out;
  out.U32(count_);
  return out.WriteTo(stream);
}

HRESULT AntiMoniker::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size->QuadPart = 4;
  return S_OK;
}

HRESULT AntiMoniker::LoadAt(IStream* stream, int) {
  if (!stream) return E_INVALIDARG;
  StreamReader in(stream);
  uint32_t count;
  if (HRESULT hr = in.U32(&count); FAILED(hr)) return hr;
  if (count == 0 || count > kMaxCount) return E_FAIL;
  count_ = count;
  return S_OK;
}

// Steps add up; anything else after steps back needs a generic composite.
HRESULT AntiMoniker::ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!right) return E_INVALIDARG;
  if (AntiMoniker* anti = AsAnti(right)) {
    if (count_ + anti->count_ > kMaxCount) return MK_E_SYNTAX;
    return ReturnMoniker(NewAnti(count_ + anti->count_), out);
  }
  if (only_if_not_generic) return MK_E_NEEDGENERIC;
  return CreateGenericComposite(this, right, out);
}

HRESULT AntiMoniker::IsEqual(IMoniker* other) {
  AntiMoniker* anti = AsAnti(other);
  return anti && anti->count_ == count_ ? S_OK : S_FALSE;
}

HRESULT AntiMoniker::Hash(DWORD* hash) {
  if (!hash) return E_INVALIDARG;
  *hash = 0x80000000u | count_;
  return S_OK;
}

HRESULT AntiMoniker::Inverse(IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return MK_E_NOINVERSE;
}

HRESULT AntiMoniker::GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) {
  std::u16string text;
  for (uint32_t i = 0; i < count_; ++i) text += u"\\..";
  return ReturnText(text, name);
}

HRESULT AntiMoniker::IsSystemMoniker(DWORD* kind) {
  if (!kind) return E_INVALIDARG;
  *kind = MKSYS_ANTIMONIKER;
  return S_OK;
}

ItemMoniker* AsItem(IMoniker* m) { return dynamic_cast<ItemMoniker*>(m); }
AntiMoniker* AsAnti(IMoniker* m) { return dynamic_cast<AntiMoniker*>(m); }

}  // namespace lumen::storage

using namespace lumen::storage;

HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk) {
  if (!ppmk) return E_INVALIDARG;
  *ppmk = nullptr;
  auto* m = new (std::nothrow) ItemMoniker(lpszDelim ? std::u16string(lpszDelim) : std::u16string(),
                                           lpszItem ? std::u16string(lpszItem) : std::u16string());
  if (!m) return E_OUTOFMEMORY;
  *ppmk = m;
  return S_OK;
}

HRESULT CreateAntiMoniker(IMoniker** ppmk) {
  if (!ppmk) return E_INVALIDARG;
  *ppmk = new (std::nothrow) AntiMoniker(1);
  return *ppmk ? S_OK : E_OUTOFMEMORY;
}
