// Bind contexts: the objects bound during one operation (held until released), the bind options and
// the named object parameters.
#include <map>
#include <new>
#include <string>
#include <vector>

#include "com/snapshot_enumerator.h"
#include "com/task_memory.h"
#include "storage/moniker_impl.h"

namespace lumen::storage {

namespace {

// Implements the bind context that CreateBindCtx hands out and the helper that reads an open mode
// from one. A context keeps three independent stores: the options, a list of bound objects and a
// map of named parameters. Releasing the bound objects leaves the other two as they were. BindMode
// goes through the public GetBindOptions, so it works with any IBindCtx and not just this class.
constexpr DWORD kClassContextServer = 0x15;  // CLSCTX_SERVER
constexpr LCID kUserDefaultLocale = 0x0400;

struct StringItems : ArrayOrSingleArguments<E_INVALIDARG> {
  using Item = LPOLESTR;
  using Stored = std::u16string;
  static HRESULT Hand(const Stored& text, Item* out) { return ReturnText(text, out); }
  static void Take(Item& item) {
    CoTaskMemFree(item);
    item = nullptr;
  }
};
using StringEnum = SnapshotEnumerator<IEnumString, StringItems>;

class BindContext final : public ComObject<IBindCtx> {
 public:
  BindContext() {
    options_.cbStruct = sizeof(BIND_OPTS2);
    options_.grfMode = STGM_READWRITE;
    options_.dwClassContext = kClassContextServer;
    options_.locale = kUserDefaultLocale;
  }

  HRESULT RegisterObjectBound(IUnknown* punk) override {
    if (!punk) return E_INVALIDARG;
    // Duplicates are kept: an object registered twice has two entries and needs two revokes, since
    // RevokeObjectBound erases only the first match.
    bound_.push_back(ComPtr<IUnknown>(punk));
    return S_OK;
  }
  HRESULT RevokeObjectBound(IUnknown* punk) override {
    for (auto it = bound_.begin(); it != bound_.end(); ++it) {
      if (it->get() == punk) {
        bound_.erase(it);
        return S_OK;
      }
    }
    return MK_E_NOTBOUND;
  }
  HRESULT ReleaseBoundObjects() override {
    bound_.clear();
    return S_OK;
  }
  // Callers pass either structure; cbStruct tells which, and only that much is read or written.
  HRESULT SetBindOptions(BIND_OPTS* opts) override {
    if (!opts) return E_INVALIDARG;
    // The size must be checked before any other field is touched; a cbStruct below the short
    // structure is refused with nothing changed.
    if (opts->cbStruct < sizeof(BIND_OPTS)) return E_INVALIDARG;
    options_.grfFlags = opts->grfFlags;
    options_.grfMode = opts->grfMode;
    options_.dwTickCountDeadline = opts->dwTickCountDeadline;
    // A caller with the short structure changes only the three fields above; the track flags,
    // class context, locale and server info keep their earlier values.
    if (opts->cbStruct >= sizeof(BIND_OPTS2)) {
      auto* two = reinterpret_cast<BIND_OPTS2*>(opts);
      options_.dwTrackFlags = two->dwTrackFlags;
      options_.dwClassContext = two->dwClassContext;
      options_.locale = two->locale;
      // Only the pointer is stored, and GetBindOptions hands the same pointer back, so what it
      // points to must outlive its use through this context.
      options_.pServerInfo = two->pServerInfo;
    }
    return S_OK;
  }
  HRESULT GetBindOptions(BIND_OPTS* opts) override {
    if (!opts) return E_INVALIDARG;
    if (opts->cbStruct < sizeof(BIND_OPTS)) return E_INVALIDARG;
    opts->grfFlags = options_.grfFlags;
    opts->grfMode = options_.grfMode;
    opts->dwTickCountDeadline = options_.dwTickCountDeadline;
    if (opts->cbStruct >= sizeof(BIND_OPTS2)) {
      auto* two = reinterpret_cast<BIND_OPTS2*>(opts);
      two->dwTrackFlags = options_.dwTrackFlags;
      two->dwClassContext = options_.dwClassContext;
      two->locale = options_.locale;
      two->pServerInfo = options_.pServerInfo;
    }
    return S_OK;
  }
  HRESULT GetRunningObjectTable(IRunningObjectTable** pprot) override {
    if (!pprot) return E_INVALIDARG;
    *pprot = ProcessRunningObjectTable();
    return S_OK;
  }
  HRESULT RegisterObjectParam(LPOLESTR key, IUnknown* punk) override {
    if (!key || !punk) return E_INVALIDARG;
    // A key already present gets the new object in place of the old one. Keys compare by exact
    // code units, so "Name" and "name" are two parameters.
    params_[std::u16string(key)] = ComPtr<IUnknown>(punk);
    return S_OK;
  }
  HRESULT GetObjectParam(LPOLESTR key, IUnknown** ppunk) override {
    if (!ppunk) return E_INVALIDARG;
    *ppunk = nullptr;
    if (!key) return E_INVALIDARG;
    auto it = params_.find(std::u16string(key));
    if (it == params_.end()) return E_FAIL;
    *ppunk = it->second.CopyOut();
    return S_OK;
  }
  HRESULT EnumObjectParam(IEnumString** ppenum) override {
    if (!ppenum) return E_INVALIDARG;
    std::vector<std::u16string> keys;
    // The enumerator gets its own copy of the keys, in the map's sorted order, so registering or
    // revoking during an enumeration does not disturb it.
    for (const auto& [key, value] : params_) keys.push_back(key);
    *ppenum = StringEnum::Create(std::move(keys));
    return *ppenum ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT RevokeObjectParam(LPOLESTR key) override {
    if (!key) return E_INVALIDARG;
    // An unknown key gives S_FALSE, which SUCCEEDED accepts; callers that care must compare with
    // S_OK.
    return params_.erase(std::u16string(key)) ? S_OK : S_FALSE;
  }

 private:
  BIND_OPTS2 options_{};
  std::vector<ComPtr<IUnknown>> bound_;
  std::map<std::u16string, ComPtr<IUnknown>> params_;
};

}  // namespace

DWORD BindMode(IBindCtx* pbc) {
  BIND_OPTS opts{};
  opts.cbStruct = sizeof opts;
  // With no context, or one that fails, the answer is the same read-write mode that a new context
  // starts with.
  if (!pbc || FAILED(pbc->GetBindOptions(&opts))) return STGM_READWRITE;
  return opts.grfMode;
}

}  // namespace lumen::storage

HRESULT CreateBindCtx(DWORD reserved, IBindCtx** ppbc) {
  if (!ppbc) return E_INVALIDARG;
  *ppbc = nullptr;
  // The result is nulled before this check, so a refused call still leaves the caller a null
  // pointer.
  if (reserved != 0) return E_INVALIDARG;
  *ppbc = new (std::nothrow) lumen::storage::BindContext;
  return *ppbc ? S_OK : E_OUTOFMEMORY;
}
