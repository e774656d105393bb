#include "render_advise.h"

#include <algorithm>
#include <new>

namespace prism {

namespace {

// The sink at the cursor, with a reference, and the cursor moved past it; at most one a call.
HRESULT NextSink(const std::vector<IJRenderAdviseSink*>& sinks, size_t* cursor, ULONG count,
                 IJRenderAdviseSink** out, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (*cursor >= sinks.size() || count == 0 || !out) return S_FALSE;
  *out = sinks[(*cursor)++];
  (*out)->AddRef();
  if (fetched) *fetched = 1;
  return S_OK;
}

// A sink enumeration of its own: the sinks as they were when it was made, each held.
class JRenderEnumAdviseSink final : public lumen::ComObject<IEnumRenderAdviseSink> {
 public:
  explicit JRenderEnumAdviseSink(const std::vector<IJRenderAdviseSink*>& sinks) : sinks_(sinks) {
    for (IJRenderAdviseSink* sink : sinks_) sink->AddRef();
  }
  ~JRenderEnumAdviseSink() override {
    for (IJRenderAdviseSink* sink : sinks_) sink->Release();
  }
  HRESULT Next(ULONG count, IJRenderAdviseSink** out, ULONG* fetched) override {
    return NextSink(sinks_, &cursor_, count, out, fetched);
  }
  HRESULT Skip(ULONG count) override {
    cursor_ = std::min(sinks_.size(), cursor_ + count);
    return S_OK;
  }
  HRESULT Reset() override {
    cursor_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumRenderAdviseSink** out) override {
    if (!out) return E_INVALIDARG;
    *out = new (std::nothrow) JRenderEnumAdviseSink(sinks_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::vector<IJRenderAdviseSink*> sinks_;
  size_t cursor_ = 0;
};

}  // namespace

AdviseSinkList::~AdviseSinkList() { Close(); }

HRESULT AdviseSinkList::Advise(IJRenderAdviseSink* sink, uintptr_t* cookie) {
  if (!sink) return E_INVALIDARG;
  sinks_.push_back(sink);
  sink->AddRef();
  if (cookie) *cookie = reinterpret_cast<uintptr_t>(sink);
  cursor_ = 0;
  return S_OK;
}

HRESULT AdviseSinkList::Unadvise(IJRenderAdviseSink* sink) {
  if (!sink) return E_INVALIDARG;
  const auto removed = std::count(sinks_.begin(), sinks_.end(), sink);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
  cursor_ = 0;
  for (auto i = removed; i > 0; --i) sink->Release();
  return S_OK;
}

HRESULT AdviseSinkList::EnumAdvise(IEnumRenderAdviseSink** out) {
  if (!out) return E_FAIL;
  *out = new (std::nothrow) JRenderEnumAdviseSink(sinks_);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT AdviseSinkList::Next(ULONG count, IJRenderAdviseSink** out, ULONG* fetched) {
  return NextSink(sinks_, &cursor_, count, out, fetched);
}

HRESULT AdviseSinkList::Skip(ULONG count) {
  cursor_ = std::min(sinks_.size(), cursor_ + count);
  return S_OK;
}

HRESULT AdviseSinkList::Reset() {
  cursor_ = 0;
  return S_OK;
}

// A sink may unadvise while it is told: each is told from a held copy of the list.
void AdviseSinkList::DataChanged() {
  const std::vector<IJRenderAdviseSink*> told = sinks_;
  for (IJRenderAdviseSink* sink : told) sink->AddRef(), sink->OnDataChange(nullptr, nullptr), sink->Release();
}

void AdviseSinkList::Saved() {
  const std::vector<IJRenderAdviseSink*> told = sinks_;
  for (IJRenderAdviseSink* sink : told) sink->AddRef(), sink->OnSave(), sink->Release();
}

void AdviseSinkList::Close() {
  std::vector<IJRenderAdviseSink*> told;
  told.swap(sinks_);
  cursor_ = 0;
  for (IJRenderAdviseSink* sink : told) sink->OnClose();
  for (IJRenderAdviseSink* sink : told) sink->Release();
}

}  // namespace prism
