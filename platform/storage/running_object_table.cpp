// The running object table of the process: objects that components in other modules find by name.
// An entry holds its object weakly, so a registration never keeps an object alive: every object
// revokes its entries before it goes.
#include <mutex>
#include <new>
#include <vector>

#include "com/task_memory.h"
#include "storage/moniker_impl.h"

namespace lumen::storage {

namespace {

class RunningObjectTable final : public IRunningObjectTable {
 public:
  // The table lives as long as the process; reference counts do not end it.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IRunningObjectTable) return E_NOINTERFACE;
    *out = static_cast<IRunningObjectTable*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT Register(DWORD, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (!object || !name || !cookie) return E_INVALIDARG;
    *cookie = 0;
    std::lock_guard lock(mutex_);
    const bool taken = Find(name) != nullptr;
    entries_.push_back(Entry{++last_cookie_, object, ComPtr<IMoniker>(name), FILETIME{}});
    *cookie = last_cookie_;
    return taken ? MK_S_MONIKERALREADYREGISTERED : S_OK;
  }
  HRESULT Revoke(DWORD cookie) override {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->cookie != cookie) continue;
      entries_.erase(it);
      return S_OK;
    }
    return E_INVALIDARG;
  }
  HRESULT IsRunning(IMoniker* name) override {
    std::lock_guard lock(mutex_);
    return name && Find(name) ? S_OK : S_FALSE;
  }
  HRESULT GetObject(IMoniker* name, IUnknown** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!name) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    const Entry* entry = Find(name);
    if (!entry) return MK_E_UNAVAILABLE;
    entry->object->AddRef();
    *object = entry->object;
    return S_OK;
  }
  HRESULT NoteChangeTime(DWORD cookie, FILETIME* time) override {
    if (!time) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_)
      if (e.cookie == cookie) {
        e.changed = *time;
        return S_OK;
      }
    return E_INVALIDARG;
  }
  HRESULT GetTimeOfLastChange(IMoniker* name, FILETIME* time) override {
    if (!name || !time) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    const Entry* entry = Find(name);
    if (!entry) return MK_E_UNAVAILABLE;
    *time = entry->changed;
    return S_OK;
  }
  HRESULT EnumRunning(IEnumMoniker** names) override {
    if (names) *names = nullptr;
    return E_NOTIMPL;
  }

 private:
  struct Entry {
    DWORD cookie;
    IUnknown* object;  // not held: see the file comment
    ComPtr<IMoniker> name;
    FILETIME changed;
  };
  // The first entry whose name equals `name`; the mutex is held.
  const Entry* Find(IMoniker* name) const {
    for (const Entry& e : entries_)
      if (e.name->IsEqual(name) == S_OK) return &e;
    return nullptr;
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
  DWORD last_cookie_ = 0;
};

}  // namespace

IRunningObjectTable* ProcessRunningObjectTable() {
  static RunningObjectTable table;
  return &table;
}

}  // namespace lumen::storage

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table) {
  if (!table) return E_INVALIDARG;
  *table = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  *table = lumen::storage::ProcessRunningObjectTable();
  return S_OK;
}
