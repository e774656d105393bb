// BSTR, the automation string: UTF-16 text whose byte length is kept in the four bytes before the
// pointer and which ends in a NUL that the length does not count. Embedded NULs are part of the text.
// The Sys* functions keep their Windows names; lumen:: adds conversions to the UTF-8 text used inside
// and the RAII owner Bstr.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "kernel/code_pages.h"
#include "oleauto/types.h"

// A null pointer makes SysAllocString return null; SysAllocStringLen with a null source gives `len`
// zeroed characters, SysAllocStringByteLen with a null source `len` zeroed bytes.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT len);
// Replace *bstr by a new string (the source may point into the old one). TRUE on success; on failure
// *bstr is unchanged. With a null source SysReAllocStringLen keeps the old characters that still fit.
INT SysReAllocString(BSTR* bstr, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT len);
void SysFreeString(BSTR bstr);
// Lengths in characters and in bytes; 0 for a null BSTR.
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

namespace lumen {

// The longest BSTR this layer hands out, in bytes; longer requests fail as out of memory.
inline constexpr UINT kMaxBstrBytes = 0x10000000;

// The text of a BSTR with its embedded NULs; empty for null.
std::u16string_view BstrView(BSTR bstr);

// New BSTRs (the caller frees them with SysFreeString); an empty text gives an empty BSTR, not null.
// Null only when the text is too long.
BSTR BstrFromUtf16(std::u16string_view text);
BSTR BstrFromUtf8(std::string_view utf8);
// An out parameter of text: `*out` becomes a new BSTR of `utf8`; nothing for a null `out`.
inline void SetBstrOut(BSTR* out, std::string_view utf8) {
  if (out) *out = BstrFromUtf8(utf8);
}
std::string Utf8FromBstr(BSTR bstr);

// Through a code page of kernel/code_pages.h; the ANSI code page (CP_ACP) is 1252. Characters the page
// lacks become '?'. For a code page that is not known BstrFromAnsi returns null and AnsiFromBstr an
// empty string.
BSTR BstrFromAnsi(std::string_view ansi, UINT code_page = CP_ACP);
std::string AnsiFromBstr(BSTR bstr, UINT code_page = CP_ACP);

// Owns one BSTR, in the manner of CComBSTR. Null and empty strings compare equal; other comparisons
// are by UTF-16 code unit.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8);
  explicit Bstr(const char* utf8) : Bstr(std::string_view(utf8 ? utf8 : "")) {}
  explicit Bstr(std::u16string_view text);
  // Copies a NUL-terminated wide string (a BSTR's embedded NULs would end the copy: use FromBstr).
  explicit Bstr(const OLECHAR* text);
  Bstr(const Bstr& other);
  Bstr(Bstr&& other) noexcept : str_(other.str_) { other.str_ = nullptr; }
  ~Bstr() { SysFreeString(str_); }

  Bstr& operator=(const Bstr& other);
  Bstr& operator=(Bstr&& other) noexcept;

  // A copy of a BSTR with its whole length, embedded NULs and odd byte lengths kept.
  static Bstr FromBstr(BSTR bstr);
  // Takes ownership of a BSTR the caller holds.
  static Bstr Adopt(BSTR bstr);

  void Attach(BSTR bstr);
  [[nodiscard]] BSTR Detach();
  void Reset();
  // A new copy for the caller to free.
  [[nodiscard]] BSTR Copy() const;
  HRESULT CopyTo(BSTR* out) const;
  // For out parameters: frees what is held and hands out the slot.
  BSTR* put();
  BSTR* operator&() { return put(); }

  HRESULT Append(std::u16string_view text);
  HRESULT Append(std::string_view utf8);

  BSTR get() const { return str_; }
  bool IsNull() const { return str_ == nullptr; }
  UINT Length() const { return SysStringLen(str_); }
  UINT ByteLength() const { return SysStringByteLen(str_); }
  std::u16string_view View() const { return BstrView(str_); }
  std::string Utf8() const { return Utf8FromBstr(str_); }

  friend bool operator==(const Bstr& a, const Bstr& b) { return a.View() == b.View(); }
  friend std::strong_ordering operator<=>(const Bstr& a, const Bstr& b) { return a.View() <=> b.View(); }
  friend bool operator==(const Bstr& a, std::u16string_view b) { return a.View() == b; }
  friend bool operator==(const Bstr& a, std::string_view utf8) { return a.Utf8() == utf8; }
  friend bool operator==(const Bstr& a, const char* utf8) { return a.Utf8() == std::string_view(utf8 ? utf8 : ""); }

 private:
  BSTR str_ = nullptr;
};

}  // namespace lumen
