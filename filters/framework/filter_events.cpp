#include "filter_events.h"

namespace lumen {

template <class F>
HRESULT CProxy_IKvFilterEvents::ForEachSink(F call) {
  HRESULT result = S_OK;
  // The copy holds each sink while it runs, whatever it does to its own connection.
  for (const ComPtr<IUnknown>& sink : point_.Sinks()) {
    // Advise stored the pointer the sink gave for _IKvFilterEvents.
    auto* events = static_cast<_IKvFilterEvents*>(sink.get());
    result = call(events);
  }
  return result;
}

HRESULT CProxy_IKvFilterEvents::Fire_Progress(LONG percent, VARIANT_BOOL* abort) {
  if (!abort) return E_POINTER;
  *abort = VARIANT_FALSE;
  return ForEachSink([&](_IKvFilterEvents* sink) { return sink->Progress(percent, abort); });
}

HRESULT CProxy_IKvFilterEvents::Fire_FontPath(BSTR* path, LONG* action) {
  if (!path || !action) return E_POINTER;
  return ForEachSink([&](_IKvFilterEvents* sink) { return sink->FontPath(path, action); });
}

HRESULT CProxy_IKvFilterEvents::Fire_XrefPath(BSTR* path, LONG* action) {
  if (!path || !action) return E_POINTER;
  return ForEachSink([&](_IKvFilterEvents* sink) { return sink->XrefPath(path, action); });
}

}  // namespace lumen
