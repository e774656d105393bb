// What crosses the facade's border: results cut to the callers' buffers, and the component's
// answers taken back into them.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "control/core/text_limits.h"
#include "interfaces/local_engine.h"
#include "oleauto/bstr.h"

namespace lumen::control {

// `text` as a result for a buffer of `buffer_bytes` (terminator included).
inline void PutText(std::string* to, std::string_view text, size_t buffer_bytes) {
  to->assign(text);
  CutUtf8(to, buffer_bytes - 1);
}

// A text field set from outside, kept within its capacity.
inline void StoreText(std::string* field, std::string_view text, size_t capacity) { PutText(field, text, capacity); }

// A text the component handed back, cut to the caller's buffer; nothing when it gave none.
inline void TakeText(const lumen::Bstr& from, std::string* to, size_t buffer_bytes) {
  if (!to || from.IsNull()) return;
  PutText(to, from.Utf8(), buffer_bytes);
}

// An allocated text the component handed back: the whole text; nothing when it gave none.
inline void TakeWholeText(const lumen::Bstr& from, std::string* to) {
  if (to && !from.IsNull()) *to = from.Utf8();
}

// What a text getter passes as its buffer size to have the component's text whole.
inline constexpr size_t kWholeText = 0;

// Asks the component for a text through `get`, called with `args` and then the BSTR it fills, and
// hands it back cut to the caller's buffer of `buffer_bytes` (or whole). The caller gets S_OK
// whatever the component answered.
template <class Get, class... Args>
HRESULT TakeComponentText(IKvLocalEngine* component, Get get, std::string* to, size_t buffer_bytes, Args... args) {
  lumen::Bstr value;
  (component->*get)(args..., value.put());
  if (buffer_bytes == kWholeText)
    TakeWholeText(value, to);
  else
    TakeText(value, to, buffer_bytes);
  return S_OK;
}

inline int32_t ZeroOrOne(int32_t value) { return value != 0 ? 1 : 0; }

// The value a component getter answers, reduced to 0 or 1 when `flag`.
inline HRESULT ReadComponent(HRESULT (IKvLocalEngine::*get)(LONG*), IKvLocalEngine* component, int32_t* out,
                             bool flag) {
  LONG value = 0;
  const HRESULT hr = (component->*get)(&value);
  *out = flag ? ZeroOrOne(value) : value;
  return hr;
}
// The same for a getter of one user or layer.
inline HRESULT ReadComponent(HRESULT (IKvLocalEngine::*get)(SHORT, LONG*), IKvLocalEngine* component, SHORT index,
                             int32_t* out, bool flag) {
  LONG value = 0;
  const HRESULT hr = (component->*get)(index, &value);
  *out = flag ? ZeroOrOne(value) : value;
  return hr;
}

// The plain getters and setters of the facade: the component answers when the facade forwards the
// operation to it (`component` not null), else the facade's own value. A getter without a place for
// its answer fails with E_POINTER either way.
template <class T, class Own>
HRESULT GetForwarded(IKvLocalEngine* component, HRESULT (IKvLocalEngine::*get)(T*), T* out, const Own& own) {
  if (!out) return E_POINTER;
  if (component) return (component->*get)(out);
  *out = static_cast<T>(own);
  return S_OK;
}
// The same with the component's answer read through ReadComponent (reduced to 0 or 1 when `flag`).
template <class Own>
HRESULT GetForwarded(IKvLocalEngine* component, HRESULT (IKvLocalEngine::*get)(LONG*), int32_t* out, const Own& own,
                     bool flag) {
  if (!out) return E_POINTER;
  if (component) return ReadComponent(get, component, out, flag);
  *out = static_cast<int32_t>(own);
  return S_OK;
}
template <class T, class Field>
HRESULT SetForwarded(IKvLocalEngine* component, HRESULT (IKvLocalEngine::*set)(T), std::type_identity_t<T> value,
                     Field* own) {
  if (component) return (component->*set)(value);
  *own = static_cast<Field>(value);
  return S_OK;
}

}  // namespace lumen::control
