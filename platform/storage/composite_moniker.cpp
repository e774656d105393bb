// Generic composite monikers and the rules that combine monikers: composition, which joins what can
// be joined where two monikers meet (two paths, a moniker and the anti moniker after it); relative
// paths and common prefixes across the parts of composites; the enumerator of parts; and what every
// system moniker answers alike.
#include <algorithm>
#include <new>

#include "com/snapshot_enumerator.h"
#include "com/task_memory.h"
#include "storage/moniker_impl.h"

namespace lumen::storage {

namespace {

using MonikerEnum = SnapshotEnumerator<IEnumMoniker, InterfacePointerItems<IMoniker, ArrayOrSingleArguments<E_INVALIDARG>>>;

ComPtr<IMoniker> FromParts(MonikerList parts) {
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return parts[0];
  return ComPtr<IMoniker>::Adopt(new GenericComposite(std::move(parts)));
}

// The inverse of parts[from..]: the inverses of the parts in reverse order.
HRESULT InverseOf(const MonikerList& parts, size_t from, ComPtr<IMoniker>* out) {
  *out = nullptr;
  for (size_t i = parts.size(); i-- > from;) {
    ComPtr<IMoniker> inverse;
    if (HRESULT hr = parts[i]->Inverse(inverse.put()); FAILED(hr)) return hr;
    if (HRESULT hr = Compose(*out, inverse, out); FAILED(hr)) return hr;
  }
  return S_OK;
}

size_t EqualParts(const MonikerList& a, const MonikerList& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i]->IsEqual(b[i].get()) == S_OK) ++i;
  return i;
}

}  // namespace

MonikerList PartsOf(IMoniker* m) {
  if (!m) return {};
  if (GenericComposite* composite = AsComposite(m)) return composite->parts();
  DWORD kind = MKSYS_NONE;
  if (SUCCEEDED(m->IsSystemMoniker(&kind)) && kind == MKSYS_GENERICCOMPOSITE) {
    ComPtr<IEnumMoniker> parts_enum;
    if (SUCCEEDED(m->Enum(TRUE, parts_enum.put())) && parts_enum) {
      MonikerList parts;
      IMoniker* part = nullptr;
      ULONG got = 0;
      while (parts.size() < GenericComposite::kMaxParts && parts_enum->Next(1, &part, &got) == S_OK && got == 1 && part)
        parts.push_back(ComPtr<IMoniker>::Adopt(part));
      if (!parts.empty()) return parts;
    }
  }
  return {ComPtr<IMoniker>(m)};
}

HRESULT Compose(const ComPtr<IMoniker>& first, const ComPtr<IMoniker>& rest, ComPtr<IMoniker>* out) {
  if (!first || !rest) {
    ComPtr<IMoniker> only = first ? first : rest;
    *out = std::move(only);
    return S_OK;
  }
  IMoniker* composed = nullptr;
  HRESULT hr = CreateGenericComposite(first.get(), rest.get(), &composed);
  if (FAILED(hr)) return hr;
  *out = ComPtr<IMoniker>::Adopt(composed);
  return S_OK;
}

HRESULT ComposeSimple(IMoniker* self, IMoniker* right, BOOL only_if_not_generic, IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!right) return E_INVALIDARG;
  auto fewer = [](AntiMoniker* anti) {
    return anti->count() > 1 ? ComPtr<IMoniker>::Adopt(new AntiMoniker(anti->count() - 1)) : nullptr;
  };
  if (AntiMoniker* anti = AsAnti(right)) return ReturnMoniker(fewer(anti), out);
  if (GenericComposite* composite = AsComposite(right)) {
    const MonikerList& parts = composite->parts();
    if (AntiMoniker* anti = AsAnti(parts[0].get())) {
      ComPtr<IMoniker> result = fewer(anti);
      for (size_t i = 1; i < parts.size(); ++i)
        if (HRESULT hr = Compose(result, parts[i], &result); FAILED(hr)) return hr;
      return ReturnMoniker(result, out);
    }
  }
  if (only_if_not_generic) return MK_E_NEEDGENERIC;
  return CreateGenericComposite(self, right, out);
}

HRESULT MonikerBase::BindToObject(IBindCtx*, IMoniker*, REFIID, void** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  return E_NOTIMPL;
}

HRESULT MonikerBase::BindToStorage(IBindCtx*, IMoniker*, REFIID, void** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  return E_NOTIMPL;
}

HRESULT MonikerBase::Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker** reduced) {
  if (!reduced) return E_INVALIDARG;
  *reduced = this;
  AddRef();
  return MK_S_REDUCED_TO_SELF;
}

HRESULT MonikerBase::Enum(BOOL, IEnumMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return S_OK;
}

HRESULT MonikerBase::Inverse(IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = new (std::nothrow) AntiMoniker(1);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT MonikerBase::CommonPrefixWith(IMoniker* other, IMoniker** prefix) {
  return MonikerCommonPrefixWith(this, other, prefix);
}

HRESULT MonikerBase::RelativePathTo(IMoniker* other, IMoniker** path) {
  return MonikerRelativePathTo(this, other, path, TRUE);
}

HRESULT MonikerBase::ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG* eaten, IMoniker** out) {
  if (eaten) *eaten = 0;
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT GenericComposite::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_CompositeMoniker;
  return S_OK;
}

// The stream form: the number of parts (DWORD), then each part as OleSaveToStream writes it.
HRESULT GenericComposite::Save(IStream* stream, BOOL) {
  if (!stream) return E_INVALIDARG;
  StreamWriter count;
  count.U32(static_cast<uint32_t>(parts_.size()));
  if (HRESULT hr = count.WriteTo(stream); FAILED(hr)) return hr;
  for (const auto& part : parts_)
    if (HRESULT hr = OleSaveToStream(part.get(), stream); FAILED(hr)) return hr;
  return S_OK;
}

HRESULT GenericComposite::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  uint64_t total = 4;
  for (const auto& part : parts_) {
    ULARGE_INTEGER one;
    if (HRESULT hr = part->GetSizeMax(&one); FAILED(hr)) return hr;
    total += 16 + one.QuadPart;
  }
  size->QuadPart = total;
  return S_OK;
}

HRESULT GenericComposite::LoadAt(IStream* stream, int depth) {
  if (!stream) return E_INVALIDARG;
  StreamReader in(stream);
  uint32_t count;
  if (HRESULT hr = in.U32(&count); FAILED(hr)) return hr;
  if (count == 0 || count > kMaxParts) return E_FAIL;
  MonikerList parts;
  for (uint32_t i = 0; i < count; ++i) {
    ComPtr<IMoniker> part;
    if (HRESULT hr = LoadMonikerAt(stream, depth + 1, &part); FAILED(hr)) return hr;
    for (auto& p : PartsOf(part.get())) parts.push_back(std::move(p));
    if (parts.size() > kMaxParts) return E_FAIL;
  }
  parts_ = std::move(parts);
  return S_OK;
}

ComPtr<IMoniker> GenericComposite::LeftOf(IMoniker* left, size_t index) const {
  MonikerList before = PartsOf(left);
  before.insert(before.end(), parts_.begin(), parts_.begin() + static_cast<ptrdiff_t>(index));
  return FromParts(std::move(before));
}

HRESULT GenericComposite::BindToObject(IBindCtx* pbc, IMoniker* left, REFIID riid, void** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  return parts_.back()->BindToObject(pbc, LeftOf(left, parts_.size() - 1).get(), riid, result);
}

HRESULT GenericComposite::BindToStorage(IBindCtx* pbc, IMoniker* left, REFIID riid, void** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  return parts_.back()->BindToStorage(pbc, LeftOf(left, parts_.size() - 1).get(), riid, result);
}

HRESULT GenericComposite::ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!right) return E_INVALIDARG;
  if (only_if_not_generic) return MK_E_NEEDGENERIC;
  return CreateGenericComposite(this, right, out);
}

HRESULT GenericComposite::Enum(BOOL forward, IEnumMoniker** out) {
  if (!out) return E_INVALIDARG;
  MonikerList items = parts_;
  if (!forward) std::reverse(items.begin(), items.end());
  *out = MonikerEnum::Create(std::move(items));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT GenericComposite::IsEqual(IMoniker* other) {
  if (!other) return S_FALSE;
  MonikerList theirs = PartsOf(other);
  return theirs.size() == parts_.size() && EqualParts(parts_, theirs) == parts_.size() ? S_OK : S_FALSE;
}

HRESULT GenericComposite::Hash(DWORD* hash) {
  if (!hash) return E_INVALIDARG;
  DWORD h = 0;
  for (const auto& part : parts_) {
    DWORD one = 0;
    if (HRESULT hr = part->Hash(&one); FAILED(hr)) return hr;
    h = h * 31 + one;
  }
  *hash = h;
  return S_OK;
}

HRESULT GenericComposite::Inverse(IMoniker** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  ComPtr<IMoniker> inverse;
  if (HRESULT hr = InverseOf(parts_, 0, &inverse); FAILED(hr)) return hr;
  return ReturnMoniker(inverse, out);
}

HRESULT GenericComposite::GetDisplayName(IBindCtx* pbc, IMoniker* left, LPOLESTR* name) {
  if (!name) return E_INVALIDARG;
  *name = nullptr;
  std::u16string text;
  for (size_t i = 0; i < parts_.size(); ++i) {
    LPOLESTR part = nullptr;
    if (HRESULT hr = parts_[i]->GetDisplayName(pbc, LeftOf(left, i).get(), &part); FAILED(hr)) return hr;
    if (part) text += part;
    CoTaskMemFree(part);
  }
  return ReturnText(text, name);
}

HRESULT GenericComposite::IsSystemMoniker(DWORD* kind) {
  if (!kind) return E_INVALIDARG;
  *kind = MKSYS_GENERICCOMPOSITE;
  return S_OK;
}

GenericComposite* AsComposite(IMoniker* m) { return dynamic_cast<GenericComposite*>(m); }

}  // namespace lumen::storage

using namespace lumen::storage;

HRESULT CreateGenericComposite(IMoniker* pmkFirst, IMoniker* pmkRest, IMoniker** ppmkComposite) {
  if (!ppmkComposite) return E_INVALIDARG;
  *ppmkComposite = nullptr;
  if (!pmkFirst && !pmkRest) return E_INVALIDARG;
  MonikerList left = PartsOf(pmkFirst), right = PartsOf(pmkRest);
  std::reverse(right.begin(), right.end());  // the part that meets `left` last, for pop_back
  // Where the two meet, parts join for as long as they can: each join leaves one part fewer.
  while (!left.empty() && !right.empty()) {
    lumen::ComPtr<IMoniker> joined;
    HRESULT hr = left.back()->ComposeWith(right.back().get(), TRUE, joined.put());
    if (hr == MK_E_NEEDGENERIC) break;
    if (FAILED(hr)) return hr;
    left.pop_back();
    right.pop_back();
    if (!joined) continue;
    MonikerList parts = PartsOf(joined.get());
    if (parts.size() > 1) {
      left.insert(left.end(), parts.begin(), parts.end());
      break;
    }
    right.push_back(std::move(joined));
  }
  left.insert(left.end(), right.rbegin(), right.rend());
  return ReturnMoniker(FromParts(std::move(left)), ppmkComposite);
}

HRESULT MonikerCommonPrefixWith(IMoniker* pmkThis, IMoniker* pmkOther, IMoniker** ppmkCommon) {
  if (!ppmkCommon) return E_INVALIDARG;
  *ppmkCommon = nullptr;
  if (!pmkThis || !pmkOther) return E_INVALIDARG;
  MonikerList a = PartsOf(pmkThis), b = PartsOf(pmkOther);
  size_t equal = EqualParts(a, b);
  // After the equal parts, two file monikers may still share the start of their paths.
  lumen::ComPtr<IMoniker> partial;
  bool whole_a = equal == a.size(), whole_b = equal == b.size();
  if (!whole_a && !whole_b) {
    FileMoniker* fa = AsFile(a[equal].get());
    FileMoniker* fb = AsFile(b[equal].get());
    HRESULT hr = fa && fb ? FileMoniker::CommonPrefix(fa, fb, &partial) : MK_E_NOPREFIX;
    if (FAILED(hr)) partial = nullptr;
    whole_a = (hr == MK_S_ME || hr == MK_S_US) && equal + 1 == a.size();
    whole_b = (hr == MK_S_HIM || hr == MK_S_US) && equal + 1 == b.size();
  }
  if (equal == 0 && !partial) return MK_E_NOPREFIX;
  if (whole_a) {
    *ppmkCommon = pmkThis;
    pmkThis->AddRef();
    return whole_b ? MK_S_US : MK_S_ME;
  }
  if (whole_b) {
    *ppmkCommon = pmkOther;
    pmkOther->AddRef();
    return MK_S_HIM;
  }
  MonikerList common(a.begin(), a.begin() + static_cast<ptrdiff_t>(equal));
  lumen::ComPtr<IMoniker> prefix = FromParts(std::move(common));
  if (HRESULT hr = Compose(prefix, partial, &prefix); FAILED(hr)) return hr;
  return ReturnMoniker(prefix, ppmkCommon);
}

HRESULT MonikerRelativePathTo(IMoniker* pmkSrc, IMoniker* pmkDest, IMoniker** ppmkRelPath, BOOL) {
  if (!ppmkRelPath) return E_INVALIDARG;
  *ppmkRelPath = nullptr;
  if (!pmkSrc || !pmkDest) return E_INVALIDARG;
  MonikerList a = PartsOf(pmkSrc), b = PartsOf(pmkDest);
  size_t equal = EqualParts(a, b);
  // The first parts that differ may be two paths with a folder in common.
  lumen::ComPtr<IMoniker> middle;
  size_t rest = equal;
  if (equal < a.size() && equal < b.size()) {
    FileMoniker* fa = AsFile(a[equal].get());
    FileMoniker* fb = AsFile(b[equal].get());
    if (fa && fb && FileMoniker::Relative(*fa, *fb, &middle) == S_OK) rest = equal + 1;
  }
  auto him = [&] {
    *ppmkRelPath = pmkDest;
    pmkDest->AddRef();
    return MK_S_HIM;
  };
  if (equal == 0 && !middle) return him();
  lumen::ComPtr<IMoniker> result;
  if (FAILED(InverseOf(a, rest, &result))) return him();
  if (HRESULT hr = Compose(result, middle, &result); FAILED(hr)) return hr;
  for (size_t i = rest; i < b.size(); ++i)
    if (HRESULT hr = Compose(result, b[i], &result); FAILED(hr)) return hr;
  if (!result) return him();
  return ReturnMoniker(result, ppmkRelPath);
}
