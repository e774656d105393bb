// Monikers in streams: OleSaveToStream and OleLoadFromStream (a class identifier, then the object's
// own data), the field reader and writer the system monikers' Load and Save share, and the small
// returns every moniker makes.
#include <algorithm>
#include <new>

#include "com/task_memory.h"
#include "kernel/text_case.h"
#include "storage/cfb_internal.h"
#include "storage/moniker_impl.h"

namespace lumen::storage {

// Asks the stream again until the buffer is full, since one read may return fewer bytes than
// requested. Reaching the end is no error here: the result is S_OK with *got below count, and Read
// and Bytes turn that shortfall into STG_E_READFAULT.
HRESULT StreamReader::ReadSome(void* buffer, size_t count, size_t* got) {
  *got = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (*got < count) {
    // Capping each request at 64 KB keeps the size within ULONG even when count is a larger
    // size_t.
    ULONG want = static_cast<ULONG>(std::min<size_t>(count - *got, 0x10000));
    ULONG n = 0;
    HRESULT hr = stream_->Read(p + *got, want, &n);
    if (FAILED(hr)) return hr;
    // Zero bytes means the end of the data, and going on would loop forever. A count above want
    // would carry *got past the end of the buffer.
    if (n == 0 || n > want) break;
    *got += n;
  }
  return S_OK;
}

HRESULT StreamReader::Read(void* buffer, size_t count) {
  size_t got = 0;
  HRESULT hr = ReadSome(buffer, count, &got);
  if (FAILED(hr)) return hr;
  return got == count ? S_OK : STG_E_READFAULT;
}

HRESULT StreamReader::U16(uint16_t* value) {
  uint8_t b[2];
  HRESULT hr = Read(b, 2);
  if (SUCCEEDED(hr)) *value = little_endian::U16(b);
  return hr;
}

HRESULT StreamReader::U32(uint32_t* value) {
  uint8_t b[4];
  HRESULT hr = Read(b, 4);
  if (SUCCEEDED(hr)) *value = little_endian::U32(b);
  return hr;
}

// Grows the result one chunk at a time, so a count far beyond the stream's real length fails at
// the first missing chunk instead of allocating everything first. A count of 0x5000 is read as
// 0x4000 and then 0x1000 bytes. After a failure, out may hold a partly filled result.
HRESULT StreamReader::Bytes(size_t count, std::string* out) {
  out->clear();
  constexpr size_t kChunk = 0x4000;
  try {
    while (out->size() < count) {
      size_t at = out->size();
      size_t want = std::min(kChunk, count - at);
      out->resize(at + want);
      size_t got = 0;
      HRESULT hr = ReadSome(out->data() + at, want, &got);
      if (FAILED(hr)) return hr;
      if (got != want) return STG_E_READFAULT;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Moves back from the current position, so that bytes already read are read again by the next
// call.
HRESULT StreamReader::Unread(size_t count) {
  LARGE_INTEGER back;
  back.QuadPart = -static_cast<int64_t>(count);
  return stream_->Seek(back, STREAM_SEEK_CUR, nullptr);
}

void StreamWriter::U16(uint16_t v) {
  uint8_t b[2];
  cfb::PutU16(b, v);
  bytes_.append(reinterpret_cast<const char*>(b), 2);
}

void StreamWriter::U32(uint32_t v) {
  uint8_t b[4];
  cfb::PutU32(b, v);
  bytes_.append(reinterpret_cast<const char*>(b), 4);
}

void StreamWriter::Append(std::string_view bytes) { bytes_.append(bytes); }

// Adds neither a length nor a terminator; a caller whose layout needs one writes it separately.
void StreamWriter::Append(std::u16string_view text) {
  for (char16_t c : text) U16(static_cast<uint16_t>(c));
}

HRESULT StreamWriter::WriteTo(IStream* stream) const {
  if (!stream) return E_INVALIDARG;
  // The size must fit the ULONG that Write takes, or the cast below would cut it.
  if (bytes_.size() > 0xFFFFFFFFu) return STG_E_MEDIUMFULL;
  ULONG put = 0;
  HRESULT hr = stream->Write(bytes_.data(), static_cast<ULONG>(bytes_.size()), &put);
  if (FAILED(hr)) return hr;
  return put == bytes_.size() ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReturnMoniker(const ComPtr<IMoniker>& m, IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = m.CopyOut();
  return S_OK;
}

HRESULT ReturnText(std::u16string_view text, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  *out = TaskMemCopy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// FNV-1a taken over UTF-16 units rather than bytes. Both slashes and both cases of a letter fold
// to one unit first, so "a/B" and "A\b" hash alike, as texts that compare equal without case must.
DWORD HashNoCase(std::u16string_view text, DWORD seed) {
  DWORD h = 2166136261u ^ seed;
  for (char16_t c : text) {
    char16_t u = c == u'/' ? u'\\' : static_cast<char16_t>(UpperChar(c));
    h = (h ^ u) * 16777619u;
  }
  return h;
}

HRESULT LoadMonikerAt(IStream* stream, int depth, ComPtr<IMoniker>* out) {
  *out = nullptr;
  // The depth goes on to LoadAt, which lets nested monikers count their level; the limit stops a
  // stream of endlessly nested composites from exhausting the stack.
  if (depth > kMaxMonikerNesting) return E_FAIL;
  StreamReader in(stream);
  uint8_t bytes[16];
  if (HRESULT hr = in.Read(bytes, 16); FAILED(hr)) return hr;
  CLSID clsid = cfb::GetGuid(bytes);
  MonikerBase* made = nullptr;
  try {
    if (clsid == CLSID_FileMoniker) {
      made = new FileMoniker;
    } else if (clsid == CLSID_ItemMoniker) {
      made = new ItemMoniker;
    } else if (clsid == CLSID_AntiMoniker) {
      made = new AntiMoniker;
    } else if (clsid == CLSID_CompositeMoniker) {
      made = new GenericComposite;
    } else {
      return REGDB_E_CLASSNOTREG;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The smart pointer takes over the first reference, so a failed LoadAt releases the half-loaded
  // object on return.
  auto m = ComPtr<IMoniker>::Adopt(made);
  if (HRESULT hr = made->LoadAt(stream, depth); FAILED(hr)) return hr;
  *out = std::move(m);
  return S_OK;
}

}  // namespace lumen::storage

using namespace lumen::storage;

HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm) {
  if (!pStm) return E_INVALIDARG;
  // A null object is stored as the null class identifier alone, which LoadMonikerAt answers with
  // REGDB_E_CLASSNOTREG.
  if (!pPStm) return WriteClassStm(pStm, CLSID_NULL);
  CLSID clsid;
  if (HRESULT hr = pPStm->GetClassID(&clsid); FAILED(hr)) return hr;
  if (HRESULT hr = WriteClassStm(pStm, clsid); FAILED(hr)) return hr;
  return pPStm->Save(pStm, TRUE);
}

HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj) {
  if (!ppvObj) return E_INVALIDARG;
  *ppvObj = nullptr;
  if (!pStm) return E_INVALIDARG;
  lumen::ComPtr<IMoniker> m;
  if (HRESULT hr = LoadMonikerAt(pStm, 0, &m); FAILED(hr)) return hr;
  return m->QueryInterface(iidInterface, ppvObj);
}
