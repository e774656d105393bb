// Error information: the error object a failing call leaves on its thread for the caller (source,
// description, help, the GUID of the interface or class that failed), the calls that create, set and
// take it, and ISupportErrorInfo by which an object says which interfaces leave one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oleauto/types.h"

struct IErrorInfo : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{1CF2B120-547D-101B-8E65-08002B2BD119}");
  virtual HRESULT GetGUID(GUID* guid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* help_file) = 0;
  virtual HRESULT GetHelpContext(DWORD* help_context) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{22F03340-547D-101B-8E65-08002B2BD119}");
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  virtual HRESULT SetSource(LPOLESTR source) = 0;
  virtual HRESULT SetDescription(LPOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPOLESTR help_file) = 0;
  virtual HRESULT SetHelpContext(DWORD help_context) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

struct ISupportErrorInfo : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{DF0B3D60-548F-101B-8E65-08002B2BD119}");
  // S_OK when calls through that interface leave error information, else S_FALSE.
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

inline constexpr IID IID_IErrorInfo = IErrorInfo::kIid;
inline constexpr IID IID_ICreateErrorInfo = ICreateErrorInfo::kIid;
inline constexpr IID IID_ISupportErrorInfo = ISupportErrorInfo::kIid;

// A new, empty error object; it answers IErrorInfo as well.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Replaces the calling thread's error object (null clears it). reserved must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands out the calling thread's error object and clears it; S_FALSE with null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

namespace lumen {

struct ErrorDetails {
  GUID guid{};
  std::string source;
  std::string description;
  std::string help_file;
  DWORD help_context = 0;
};

// Leaves an error object with these texts on the thread and returns hr, so that a failing member can
// end with `return ReportError(hr, clsid, "Prog.Id", "what went wrong");`.
HRESULT ReportError(HRESULT hr, const GUID& guid, std::string_view source, std::string_view description);
HRESULT SetErrorDetails(const ErrorDetails& details);
// GetErrorInfo read into text; nullopt when the thread has no error object.
std::optional<ErrorDetails> TakeErrorDetails();

// ISupportErrorInfo answering S_OK for the listed interfaces. List it among the interfaces of a
// ComObject: `ComObject<IKvFilter, SupportErrorInfoImpl<IKvFilter>>`.
template <class... Interfaces>
class SupportErrorInfoImpl : public ISupportErrorInfo {
 public:
  HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
    return ((riid == Interfaces::kIid) || ...) ? S_OK : S_FALSE;
  }

 protected:
  ~SupportErrorInfoImpl() = default;
};

}  // namespace lumen
