#include "dual_string.h"

#include "com/hresult.h"
#include "kernel/code_pages.h"
#include "kernel/text_case.h"
#include "user_text.h"

namespace prism {

void DualString::SetNarrow(const std::string& text) {
  narrow_ = text;
  wide_.reset();
}

void DualString::SetWide(const std::u16string& text) {
  wide_ = text;
  narrow_.reset();
}

void DualString::Clear() {
  narrow_.reset();
  wide_.reset();
}

size_t DualString::Length() const {
  if (wide_) return wide_->size();
  if (narrow_) return narrow_->size();
  return 0;
}

const std::string& DualString::Narrow() const {
  if (!narrow_) narrow_ = wide_ ? lumen::Utf16ToMultiByte(CP_ACP, *wide_) : std::string();
  return *narrow_;
}

const std::u16string& DualString::Wide() const {
  if (!wide_) wide_ = narrow_ ? lumen::MultiByteToUtf16(CP_ACP, *narrow_) : std::u16string();
  return *wide_;
}

HRESULT DualString::Read(IStream* stream) {
  GUserText text;
  HRESULT hr = text.Read(stream);
  if (FAILED(hr)) return hr;
  SetWide(text.Str());
  return S_OK;
}

HRESULT DualString::Write(IStream* stream) const { return GUserText(Wide().c_str()).Write(stream); }

bool DualString::Less(const DualString& a, const DualString& b) {
  // An absent text collates as an empty one, so that the order stays a strict weak ordering.
  return lstrcmpiW(a.Wide().c_str(), b.Wide().c_str()) < 0;
}

}  // namespace prism
