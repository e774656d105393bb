#include "oleauto/error_info.h"

#include <new>

#include "kernel/unicode.h"
#include "oleauto/bstr.h"

namespace {

using lumen::ComPtr;

std::u16string CopyText(LPCOLESTR text) { return text ? std::u16string(text, lumen::Utf16Length(text)) : std::u16string(); }

HRESULT HandOut(const std::u16string& text, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = lumen::BstrFromUtf16(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

class ErrorObject final : public lumen::ComObject<IErrorInfo, ICreateErrorInfo> {
 public:
  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* source) override { return HandOut(source_, source); }
  HRESULT GetDescription(BSTR* description) override { return HandOut(description_, description); }
  HRESULT GetHelpFile(BSTR* help_file) override { return HandOut(help_file_, help_file); }
  HRESULT GetHelpContext(DWORD* help_context) override {
    if (!help_context) return E_INVALIDARG;
    *help_context = help_context_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR source) override { return Store(source, &source_); }
  HRESULT SetDescription(LPOLESTR description) override { return Store(description, &description_); }
  HRESULT SetHelpFile(LPOLESTR help_file) override { return Store(help_file, &help_file_); }
  HRESULT SetHelpContext(DWORD help_context) override {
    help_context_ = help_context;
    return S_OK;
  }

 private:
  static HRESULT Store(LPCOLESTR text, std::u16string* field) {
    try {
      *field = CopyText(text);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  GUID guid_{};
  std::u16string source_;
  std::u16string description_;
  std::u16string help_file_;
  DWORD help_context_ = 0;
};

// Each thread keeps its own error object, as the calls that fail on it are its own.
thread_local ComPtr<IErrorInfo> t_error;

std::string Utf8Of(BSTR text) {
  std::string utf8 = lumen::Utf8FromBstr(text);
  SysFreeString(text);
  return utf8;
}

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (!info) return E_INVALIDARG;
  *info = nullptr;
  auto* raw = new (std::nothrow) ErrorObject();
  if (!raw) return E_OUTOFMEMORY;
  *info = static_cast<ICreateErrorInfo*>(raw);
  return S_OK;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  t_error = ComPtr<IErrorInfo>(info);
  return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
  if (!info) return E_INVALIDARG;
  *info = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  if (!t_error) return S_FALSE;
  *info = t_error.Detach();
  return S_OK;
}

namespace lumen {

HRESULT SetErrorDetails(const ErrorDetails& details) {
  ComPtr<ICreateErrorInfo> create;
  HRESULT hr = CreateErrorInfo(create.put());
  if (FAILED(hr)) return hr;
  std::u16string source = Utf8ToUtf16(details.source);
  std::u16string description = Utf8ToUtf16(details.description);
  std::u16string help_file = Utf8ToUtf16(details.help_file);
  create->SetGUID(details.guid);
  create->SetSource(source.data());
  create->SetDescription(description.data());
  create->SetHelpFile(help_file.data());
  create->SetHelpContext(details.help_context);
  ComPtr<IErrorInfo> info;
  hr = create.As(&info);
  if (FAILED(hr)) return hr;
  return SetErrorInfo(0, info.get());
}

HRESULT ReportError(HRESULT hr, const GUID& guid, std::string_view source, std::string_view description) {
  ErrorDetails details;
  details.guid = guid;
  details.source = source;
  details.description = description;
  SetErrorDetails(details);
  return hr;
}

std::optional<ErrorDetails> TakeErrorDetails() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return std::nullopt;
  ErrorDetails details;
  info->GetGUID(&details.guid);
  BSTR text = nullptr;
  if (SUCCEEDED(info->GetSource(&text))) details.source = Utf8Of(text);
  text = nullptr;
  if (SUCCEEDED(info->GetDescription(&text))) details.description = Utf8Of(text);
  text = nullptr;
  if (SUCCEEDED(info->GetHelpFile(&text))) details.help_file = Utf8Of(text);
  info->GetHelpContext(&details.help_context);
  return details;
}

}  // namespace lumen
