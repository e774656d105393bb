#include "link_resolver.h"

#include <cstring>
#include <vector>

#include "com/task_memory.h"
#include "kernel/files.h"
#include "storage_open.h"

namespace prism {
namespace {

std::u16string DisplayNameOf(IMoniker* moniker) {
  lumen::ComPtr<IBindCtx> bind;
  if (!moniker || FAILED(CreateBindCtx(0, bind.put()))) return {};
  LPOLESTR name = nullptr;
  if (FAILED(moniker->GetDisplayName(bind.get(), nullptr, &name)) || !name) return {};
  std::u16string text(name);
  CoTaskMemFree(name);
  return text;
}

DWORD SystemKind(IMoniker* moniker) {
  DWORD kind = MKSYS_NONE;
  if (moniker) moniker->IsSystemMoniker(&kind);
  return kind;
}

LPOLESTR TaskCopy(const std::u16string& text) {
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!out) return nullptr;
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
  return out;
}

std::u16string WithoutTrailingSeparator(std::u16string folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return folder;
}

bool FileExists(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

HRESULT JCreateFileOrCompositeMoniker(const OLECHAR* path, IMoniker** out) {
  if (!path || !out) return E_INVALIDARG;
  *out = nullptr;
  ItemPath parts = SplitItemPath(path);
  lumen::ComPtr<IMoniker> file;
  HRESULT hr = CreateFileMoniker(parts.file.c_str(), file.put());
  if (hr == E_OUTOFMEMORY) return E_FAIL;
  if (FAILED(hr)) return hr;
  if (!parts.hasItem) {
    *out = file.Detach();
    return S_OK;
  }
  lumen::ComPtr<IMoniker> item;
  hr = CreateItemMoniker(u"!", parts.item.c_str(), item.put());
  if (FAILED(hr)) return hr;
  return file->ComposeWith(item.get(), FALSE, out);
}

HRESULT JGetFileAndItemMonikersFromComposite(IMoniker* moniker, IMoniker** file, IMoniker** item) {
  if (!moniker || !file) return E_INVALIDARG;
  *file = nullptr;
  if (item) *item = nullptr;
  DWORD kind = SystemKind(moniker);
  if (kind == MKSYS_FILEMONIKER) {
    *file = lumen::ComPtr<IMoniker>(moniker).Detach();
    return S_OK;
  }
  if (kind != MKSYS_GENERICCOMPOSITE) return E_FAIL;
  lumen::ComPtr<IEnumMoniker> parts;
  if (FAILED(moniker->Enum(TRUE, parts.put())) || !parts) return E_FAIL;
  lumen::ComPtr<IMoniker> found, rest;
  for (lumen::ComPtr<IMoniker> part; parts->Next(1, part.put(), nullptr) == S_OK;) {
    if (!found) {
      if (SystemKind(part.get()) == MKSYS_FILEMONIKER) found = part;
      continue;
    }
    if (!rest) {
      rest = part;
    } else {
      lumen::ComPtr<IMoniker> joined;
      if (FAILED(rest->ComposeWith(part.get(), FALSE, joined.put()))) return E_FAIL;
      rest = joined;
    }
  }
  if (!found) return E_FAIL;
  *file = found.Detach();
  if (item) *item = rest.Detach();
  return S_OK;
}

HRESULT JGetFileMonikerFromComposite(IMoniker* moniker, IMoniker** file) {
  return JGetFileAndItemMonikersFromComposite(moniker, file, nullptr);
}

HRESULT JGetFileAndItemNamesFromMoniker(IMoniker* moniker, std::u16string* file, std::u16string* item,
                                        std::u16string* display) {
  if (!moniker) return E_INVALIDARG;
  if (display) *display = DisplayNameOf(moniker);
  lumen::ComPtr<IMoniker> fileMoniker, itemMoniker;
  HRESULT hr = JGetFileAndItemMonikersFromComposite(moniker, fileMoniker.put(), itemMoniker.put());
  if (FAILED(hr)) return hr;
  if (file) *file = DisplayNameOf(fileMoniker.get());
  if (item) {
    *item = DisplayNameOf(itemMoniker.get());
    if (!item->empty() && (*item)[0] == u'!') item->erase(0, 1);
  }
  return S_OK;
}

HRESULT JCreateMonikerFromPath(const std::u16string& folder, IMoniker* link, IMoniker** out) {
  if (!link || !out) return E_INVALIDARG;
  std::u16string name = DisplayNameOf(link);
  size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name = name.substr(slash + 1);
  std::u16string path = WithoutTrailingSeparator(folder) + u"\\" + name;
  return JCreateFileOrCompositeMoniker(path.c_str(), out);
}

HRESULT JCreateAbsoluteMonikerFromRelative(const std::u16string& folder, IMoniker* link, IMoniker** out) {
  if (!link || !out) return E_INVALIDARG;
  std::u16string relative = DisplayNameOf(link);
  for (auto& c : relative)
    if (c == u'/') c = u'\\';
  std::u16string base = WithoutTrailingSeparator(folder);
  std::u16string rest = relative;
  size_t slash = relative.find(u'\\');
  if (slash != std::u16string::npos) {
    // The first component is dropped; each following one that begins with "." climbs one folder.
    rest = relative.substr(slash + 1);
    while (!rest.empty() && rest[0] == u'.') {
      size_t next = rest.find(u'\\');
      size_t up = base.find_last_of(u"\\/");
      base = up == std::u16string::npos ? std::u16string() : base.substr(0, up);
      if (next == std::u16string::npos) {
        rest.clear();
        break;
      }
      rest = rest.substr(next + 1);
    }
  }
  std::u16string path = base + u"\\" + rest;
  return JCreateFileOrCompositeMoniker(path.c_str(), out);
}

HRESULT JRFMS_IsValidLocalWorkingFolderFile(const OLECHAR*, BOOL* valid) {
  if (valid) *valid = FALSE;
  return E_UNEXPECTED;
}

HRESULT JRFMS_ResolveLinkBasedOnAbsolutePath(IMoniker*, LPOLESTR*) { return E_UNEXPECTED; }

HRESULT JResolveLink(IMoniker* link, const OLECHAR* document, LPOLESTR* path, int* method, bool use_hooks,
                     bool accept_stored_unchecked) {
  if (!link || !path) return E_INVALIDARG;
  *path = nullptr;
  if (method) *method = 0;
  std::u16string folder;
  if (document && *document) {
    std::u16string doc(document);
    size_t slash = doc.find_last_of(u"\\/");
    folder = slash == std::u16string::npos ? std::u16string() : doc.substr(0, slash);
  }
  std::u16string stored;
  JGetFileAndItemNamesFromMoniker(link, &stored, nullptr, nullptr);
  for (int candidateMethod : {1, 2, 4}) {
    std::u16string candidate;
    if (candidateMethod != 4) {
      if (folder.empty()) continue;
      lumen::ComPtr<IMoniker> made;
      HRESULT hr = candidateMethod == 1 ? JCreateMonikerFromPath(folder, link, made.put())
                                        : JCreateAbsoluteMonikerFromRelative(folder, link, made.put());
      if (FAILED(hr)) continue;
      candidate = DisplayNameOf(made.get());
    } else {
      candidate = stored;
    }
    if (candidate.empty()) continue;
    if (use_hooks) {
      BOOL local = FALSE;
      // Without the product's service the hook answers E_UNEXPECTED and the candidate stays.
      JRFMS_IsValidLocalWorkingFolderFile(candidate.c_str(), &local);
    }
    bool accepted = StorageTest(candidate.c_str()) == 0 ||
                    (!SplitItemPath(candidate).hasItem && FileExists(candidate)) ||
                    (candidateMethod == 4 && accept_stored_unchecked);
    if (accepted) {
      *path = TaskCopy(candidate);
      if (!*path) return E_OUTOFMEMORY;
      if (method) *method = candidateMethod;
      return S_OK;
    }
  }
  // Nothing accepted: the stored absolute name is the answer.
  if (stored.empty()) return E_FAIL;
  *path = TaskCopy(stored);
  if (!*path) return E_OUTOFMEMORY;
  if (method) *method = 4;
  if (use_hooks) {
    LPOLESTR replaced = nullptr;
    if (SUCCEEDED(JRFMS_ResolveLinkBasedOnAbsolutePath(link, &replaced)) && replaced) {
      CoTaskMemFree(*path);
      *path = replaced;
    }
  }
  return S_OK;
}

}  // namespace prism
