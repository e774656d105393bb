// The advise sinks of a render cache: clients register sinks and are told when the cache's data
// change, when it is saved and when it closes. The holder keeps one reference on each entry and hands
// out sinks with a reference of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "com/unknown.h"

namespace prism {

class RenderCacheInfo;

struct IJRenderAdviseSink : IUnknown {
  // This library's own interface id (the sinks are not registered anywhere).
  LUMEN_INTERFACE(IUnknown, "{D63029BA-2152-11D0-A1ED-080036B4D602}");
  virtual void OnDataChange(void* format, void* medium) = 0;
  virtual void OnViewChange(DWORD aspect, LONG index) = 0;
  virtual void OnRename(void* moniker) = 0;
  virtual void OnSave() = 0;
  virtual void OnClose() = 0;
  // An owner sink frees the cache's slot lists itself (parts: the slot flags, 0x70 all three).
  virtual HRESULT ReleaseSlotLists(RenderCacheInfo* cache, uint32_t parts) = 0;

 protected:
  ~IJRenderAdviseSink() = default;
};

struct IEnumRenderAdviseSink : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{D63029B9-2152-11D0-A1ED-080036B4D602}");
  // At most one sink a call, with a reference the caller releases: S_OK, else S_FALSE and *fetched 0.
  virtual HRESULT Next(ULONG count, IJRenderAdviseSink** out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumRenderAdviseSink** out) = 0;

 protected:
  ~IEnumRenderAdviseSink() = default;
};

struct IJRenderAdviseHolder : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{D63029B8-2152-11D0-A1ED-080036B4D602}");
  // The cookie is the sink pointer itself.
  virtual HRESULT Advise(IJRenderAdviseSink* sink, uintptr_t* cookie) = 0;
  // Every entry of the sink goes, each with its reference.
  virtual HRESULT Unadvise(IJRenderAdviseSink* sink) = 0;
  virtual HRESULT EnumAdvise(IEnumRenderAdviseSink** out) = 0;
  virtual HRESULT HolderReserved() = 0;

 protected:
  ~IJRenderAdviseHolder() = default;
};

// The holder and the cursor enumeration nested in a render cache: their reference counts are the
// cache's (`outer`).
class AdviseSinkList final : public IJRenderAdviseHolder, public IEnumRenderAdviseSink {
 public:
  explicit AdviseSinkList(IUnknown* outer) : outer_(outer) {}
  ~AdviseSinkList();
  AdviseSinkList(const AdviseSinkList&) = delete;
  AdviseSinkList& operator=(const AdviseSinkList&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override { return outer_->QueryInterface(riid, object); }
  ULONG AddRef() override { return outer_->AddRef(); }
  ULONG Release() override { return outer_->Release(); }

  HRESULT Advise(IJRenderAdviseSink* sink, uintptr_t* cookie) override;
  HRESULT Unadvise(IJRenderAdviseSink* sink) override;
  HRESULT EnumAdvise(IEnumRenderAdviseSink** out) override;
  HRESULT HolderReserved() override { return S_OK; }

  HRESULT Next(ULONG count, IJRenderAdviseSink** out, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumRenderAdviseSink**) override { return E_NOTIMPL; }

  void DataChanged();
  void Saved();
  // Every sink is told, then released.
  void Close();
  size_t size() const { return sinks_.size(); }

 private:
  IUnknown* outer_;
  std::vector<IJRenderAdviseSink*> sinks_;  // one reference each
  size_t cursor_ = 0;
};

}  // namespace prism
