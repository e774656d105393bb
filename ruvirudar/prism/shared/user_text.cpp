#include "user_text.h"

#include <algorithm>

#include "kernel/code_pages.h"
#include "kernel/text_case.h"
#include "storage/storage.h"

namespace prism {

JIOStreamContext::JIOStreamContext(IStream* stream, DWORD mode) : stream_(stream), mode_(mode) {
  if (stream_) stream_->AddRef();
}

JIOStreamContext::~JIOStreamContext() {
  if (stream_) stream_->Release();
}

HRESULT JIOStreamContext::Transfer(void* buffer, ULONG n) {
  if (!stream_ || !mode_) return E_UNEXPECTED;
  if (mode_ & 2) {
    ULONG got = 0;
    HRESULT hr = stream_->Read(buffer, n, &got);
    if (FAILED(hr)) return hr;
    return got == n ? S_OK : STG_E_READFAULT;
  }
  return stream_->Write(buffer, n, nullptr);
}

uint64_t JIOStreamContext::BytesLeft() {
  if (!stream_) return 0;
  ULARGE_INTEGER here{}, end{};
  LARGE_INTEGER zero{};
  if (FAILED(stream_->Seek(zero, STREAM_SEEK_CUR, &here))) return 0;
  if (FAILED(stream_->Seek(zero, STREAM_SEEK_END, &end))) return 0;
  LARGE_INTEGER back{};
  back.QuadPart = static_cast<LONGLONG>(here.QuadPart);
  stream_->Seek(back, STREAM_SEEK_SET, nullptr);
  return end.QuadPart > here.QuadPart ? end.QuadPart - here.QuadPart : 0;
}

GUserText::GUserText(const char* ansi, int32_t minimum_capacity, UINT code_page) {
  if (ansi && *ansi) text_ = lumen::MultiByteToUtf16(code_page, ansi);
  Reserve(minimum_capacity);
}

GUserText::GUserText(const WCHAR* wide, int32_t minimum_capacity, int32_t max_count) {
  if (wide) {
    std::u16string_view all(wide);
    text_ = max_count < 0 ? std::u16string(all) : std::u16string(all.substr(0, max_count));
  }
  Reserve(minimum_capacity);
}

GUserText::GUserText(const GUserText& other) : text_(other.text_) { Reserve(0); }

GUserText& GUserText::operator=(const GUserText& other) {
  if (this != &other) Assign(other.text_);
  return *this;
}

GUserText& GUserText::operator=(const WCHAR* wide) {
  // The source may lie inside this string's own buffers: it is copied before anything is freed.
  Assign(wide ? std::u16string(wide) : std::u16string());
  return *this;
}

GUserText& GUserText::operator=(const char* ansi) {
  Assign(ansi ? lumen::MultiByteToUtf16(CP_ACP, ansi) : std::u16string());
  return *this;
}

GUserText::~GUserText() { Changed(); }

void GUserText::Assign(std::u16string text) {
  text_ = std::move(text);
  Changed();
  Reserve(0);
}

void GUserText::Changed() {
  ansi_valid_ = false;
  ansi_.clear();
  if (bstr_) {
    SysFreeString(bstr_);
    bstr_ = nullptr;
  }
}

void GUserText::Reserve(int32_t n) {
  int32_t want = std::max(n, Length());
  if (want > capacity_) {
    text_.reserve(static_cast<size_t>(want));
    capacity_ = want;
  }
}

void GUserText::Append(const GUserText& other) {
  std::u16string copy = other.text_;
  text_ += copy;
  Changed();
  Reserve(0);
}

void GUserText::Append(const char* ansi) {
  if (!ansi) return;
  text_ += lumen::MultiByteToUtf16(CP_ACP, ansi);
  Changed();
  Reserve(0);
}

int GUserText::Insert(int32_t index, const GUserText& other) {
  if (index < 0 || index > Length()) return 0;
  std::u16string copy = other.text_;
  text_.insert(static_cast<size_t>(index), copy);
  Changed();
  Reserve(0);
  return 1;
}

int GUserText::Delete(int32_t index, int32_t count) {
  if (index < 0 || index >= Length() || count < 0) return 0;
  text_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  Changed();
  return 1;
}

int GUserText::Apply(int32_t index, WCHAR (*f)(WCHAR)) {
  if (index == -1) {
    for (auto& c : text_) c = f(c);
  } else if (index >= 0 && index < Length()) {
    text_[index] = f(text_[index]);
  } else {
    return 0;
  }
  Changed();
  return 1;
}

void GUserText::MakeLower() {
  Apply(-1, [](WCHAR c) { return static_cast<WCHAR>(c < 0xD800 || c > 0xDFFF ? lumen::LowerChar(c) : c); });
}

int32_t GUserText::Find(const GUserText& sub, int32_t start) const {
  if (start < 0 || start >= Length()) return -1;
  size_t at = text_.find(sub.text_, static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t GUserText::ReverseFind(WCHAR c) const {
  size_t at = text_.rfind(c);
  return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t GUserText::ReverseFind(const GUserText& sub) const {
  if (sub.text_.empty()) return -1;
  size_t at = text_.rfind(sub.text_);
  return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t GUserText::FindOneOf(const GUserText& set, int32_t start) const {
  if (start < 0 || start >= Length()) return Length();
  size_t at = text_.find_first_of(set.text_, static_cast<size_t>(start));
  return at == std::u16string::npos ? Length() : static_cast<int32_t>(at);
}

GUserText GUserText::Left(int32_t n) const {
  n = std::clamp(n, 0, Length());
  return GUserText(text_.substr(0, static_cast<size_t>(n)).c_str());
}

GUserText GUserText::Right(int32_t n) const {
  n = std::clamp(n, 0, Length());
  return GUserText(text_.substr(static_cast<size_t>(Length() - n)).c_str());
}

GUserText GUserText::Mid(int32_t start, int32_t count) const {
  if (start < 0 || start >= Length() || count < 0) return GUserText();
  return GUserText(text_.substr(static_cast<size_t>(start), static_cast<size_t>(count)).c_str());
}

int GUserText::CharAt(int32_t index, WCHAR* c) const {
  if (index < 0 || index >= Length()) return 0;
  if (c) *c = text_[index];
  return 1;
}

bool GUserText::operator==(const GUserText& other) const {
  return CompareStringW(0, 0, text_.c_str(), Length(), other.text_.c_str(), other.Length()) == 2;
}

const char* GUserText::Ansi() const {
  if (!ansi_valid_) {
    ansi_ = lumen::Utf16ToMultiByte(CP_ACP, text_);
    ansi_valid_ = true;
  }
  return ansi_.c_str();
}

BSTR GUserText::Bstr() const {
  if (!bstr_) bstr_ = SysAllocStringLen(text_.c_str(), static_cast<UINT>(text_.size()));
  return bstr_;
}

HRESULT GUserText::Read(IStream* stream) {
  Assign(std::u16string());
  JIOStreamContext context(stream, JIOStreamContext::kRead);
  uint32_t count = 0;
  HRESULT hr = context.Transfer(&count, sizeof count);
  if (hr != S_OK) return hr;
  if (count == 0) return S_OK;
  // The count comes from the stream: it is held against what the stream still has before any
  // buffer is made for it.
  if (count > context.BytesLeft() / 2) return STG_E_READFAULT;
  std::u16string text;
  try {
    text.resize(count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  hr = context.Transfer(text.data(), count * 2);
  if (hr != S_OK) return hr;
  Assign(std::move(text));
  return S_OK;
}

HRESULT GUserText::Write(IStream* stream) const {
  JIOStreamContext context(stream, JIOStreamContext::kWrite);
  uint32_t count = static_cast<uint32_t>(text_.size());
  HRESULT hr = context.Transfer(&count, sizeof count);
  if (FAILED(hr) || count == 0) return hr;
  return context.Transfer(const_cast<char16_t*>(text_.data()), count * 2);
}

}  // namespace prism
