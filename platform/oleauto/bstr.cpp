/*
 * Allocates, measures, converts and frees length-prefixed strings, and implements the owner class
 * Bstr on top of them. New strings come from AllocateBytes, which takes one task-memory block and
 * returns a pointer just past the length; SysFreeString steps back to the block start to release
 * it. The text conversions check size first and end in SysAllocStringLen. Bstr holds a single
 * pointer, and replacing it goes through Attach, which frees the previous string.
 */
#include "oleauto/bstr.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "com/task_memory.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace {

constexpr size_t kLengthPrefix = sizeof(uint32_t);

// Valid only for a non-null pointer made by AllocateBytes or laid out the same way; callers test
// for null first.
char* BlockOf(BSTR bstr) { return reinterpret_cast<char*>(bstr) - kLengthPrefix; }

// One block: the byte length, the bytes, and two zero bytes, so that a string of odd byte length still
// ends in a wide NUL.
BSTR AllocateBytes(const void* source, UINT bytes) {
  if (bytes > lumen::kMaxBstrBytes) return nullptr;
  // An odd length gets a third zero byte so the terminator is also whole at an even offset: 3
  // bytes take 4 + 3 + 3 = 10.
  const size_t total = kLengthPrefix + size_t{bytes} + 2 + (bytes & 1);
  auto* block = static_cast<char*>(CoTaskMemAlloc(total));
  if (!block) return nullptr;
  const uint32_t length = bytes;
  std::memcpy(block, &length, kLengthPrefix);
  if (source) {
    std::memcpy(block + kLengthPrefix, source, bytes);
  } else {
    std::memset(block + kLengthPrefix, 0, bytes);
  }
  std::memset(block + kLengthPrefix + bytes, 0, total - kLengthPrefix - bytes);
  return reinterpret_cast<BSTR>(block + kLengthPrefix);
}

// Must pass before a character count is doubled, or len * 2 could wrap around in UINT.
bool CharsFit(UINT chars) { return chars <= lumen::kMaxBstrBytes / 2; }

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  // The length is kept as size_t until it has been checked, so the cast to UINT cannot cut it
  // short.
  const size_t length = lumen::Utf16Length(text);
  if (length > lumen::kMaxBstrBytes / 2) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
  if (!CharsFit(len)) return nullptr;
  return AllocateBytes(text, len * 2);
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT len) { return AllocateBytes(bytes, len); }

INT SysReAllocString(BSTR* bstr, const OLECHAR* text) {
  if (!bstr) return FALSE;
  // A null text yields an empty string here, not a null one, because the length passed is 0.
  if (!text) return SysReAllocStringLen(bstr, nullptr, 0);
  const size_t length = lumen::Utf16Length(text);
  if (length > lumen::kMaxBstrBytes / 2) return FALSE;
  return SysReAllocStringLen(bstr, text, static_cast<UINT>(length));
}

INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT len) {
  if (!bstr || !CharsFit(len)) return FALSE;
  // The new string is built before the old one is freed: the source may lie inside it.
  BSTR fresh = SysAllocStringLen(text, len);
  if (!fresh) return FALSE;
  // Growing from 3 to 5 characters copies 3 and leaves the other 2 zero, as the new block was
  // zeroed for a null source.
  if (!text && *bstr) {
    const UINT keep = std::min(len, SysStringLen(*bstr));
    std::memcpy(fresh, *bstr, size_t{keep} * 2);
  }
  SysFreeString(*bstr);
  *bstr = fresh;
  return TRUE;
}

void SysFreeString(BSTR bstr) {
  if (bstr) CoTaskMemFree(BlockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t length;
  std::memcpy(&length, BlockOf(bstr), kLengthPrefix);
  return length;
}

// An odd trailing byte is not counted: 5 bytes are 2 characters.
UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / 2; }

namespace lumen {

std::u16string_view BstrView(BSTR bstr) {
  if (!bstr) return {};
  return {bstr, SysStringLen(bstr)};
}

BSTR BstrFromUtf16(std::u16string_view text) {
  if (text.size() > kMaxBstrBytes / 2) return nullptr;
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR BstrFromUtf8(std::string_view utf8) {
  // UTF-8 never has fewer bytes than the UTF-16 form has units, so this bounds the result before
  // any conversion work; it also turns away long multi-byte text that would have fitted once
  // converted.
  if (utf8.size() > kMaxBstrBytes / 2) return nullptr;
  return BstrFromUtf16(Utf8ToUtf16(utf8));
}

std::string Utf8FromBstr(BSTR bstr) { return Utf16ToUtf8(BstrView(bstr)); }

namespace {

bool KnownCodePage(UINT code_page) {
  // The three selector constants are accepted directly; other numbers are left to IsValidCodePage.
  return code_page == CP_ACP || code_page == CP_THREAD_ACP || code_page == CP_OEMCP || IsValidCodePage(code_page);
}

}  // namespace

BSTR BstrFromAnsi(std::string_view ansi, UINT code_page) {
  if (ansi.size() > kMaxBstrBytes / 2 || !KnownCodePage(code_page)) return nullptr;
  return BstrFromUtf16(MultiByteToUtf16(code_page, ansi));
}

std::string AnsiFromBstr(BSTR bstr, UINT code_page) {
  if (!KnownCodePage(code_page)) return {};
  return Utf16ToMultiByte(code_page, BstrView(bstr));
}

Bstr::Bstr(std::string_view utf8) : str_(BstrFromUtf8(utf8)) {}

Bstr::Bstr(std::u16string_view text) : str_(BstrFromUtf16(text)) {}

Bstr::Bstr(const OLECHAR* text) : str_(SysAllocString(text)) {}

Bstr::Bstr(const Bstr& other) : str_(other.Copy()) {}

Bstr& Bstr::operator=(const Bstr& other) {
  // The copy is made before Attach frees the old string. If allocation fails, this object ends up
  // null.
  if (this != std::addressof(other)) Attach(other.Copy());
  return *this;
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  // Bstr overloads unary & to free its string and return the slot, so std::addressof is needed to
  // compare object addresses.
  if (this != std::addressof(other)) Attach(other.Detach());
  return *this;
}

Bstr Bstr::FromBstr(BSTR bstr) {
  Bstr copy;
  if (bstr) copy.str_ = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(bstr), SysStringByteLen(bstr));
  return copy;
}

Bstr Bstr::Adopt(BSTR bstr) {
  Bstr owner;
  owner.str_ = bstr;
  return owner;
}

void Bstr::Attach(BSTR bstr) {
  // Without this test, attaching the string already held would free it and keep a dangling
  // pointer.
  if (bstr == str_) return;
  SysFreeString(str_);
  str_ = bstr;
}

BSTR Bstr::Detach() {
  BSTR bstr = str_;
  str_ = nullptr;
  return bstr;
}

void Bstr::Reset() { Attach(nullptr); }

BSTR Bstr::Copy() const {
  if (!str_) return nullptr;
  // Copying by byte length preserves embedded NULs and an odd last byte, which a character count
  // would lose.
  return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(str_), SysStringByteLen(str_));
}

HRESULT Bstr::CopyTo(BSTR* out) const {
  if (!out) return E_POINTER;
  *out = Copy();
  // A null result counts as success when the source itself is null; otherwise it means the
  // allocation failed.
  return (*out || !str_) ? S_OK : E_OUTOFMEMORY;
}

BSTR* Bstr::put() {
  // The old string is freed first, since a callee writing through the slot would overwrite the
  // pointer and leak it.
  Reset();
  return &str_;
}

HRESULT Bstr::Append(std::u16string_view text) {
  if (text.empty()) return S_OK;
  const UINT old_length = Length();
  // Subtracting from the limit avoids a sum that could overflow.
  if (text.size() > kMaxBstrBytes / 2 - old_length) return E_OUTOFMEMORY;
  BSTR joined = SysAllocStringLen(nullptr, old_length + static_cast<UINT>(text.size()));
  if (!joined) return E_OUTOFMEMORY;
  if (old_length) std::memcpy(joined, str_, size_t{old_length} * 2);
  std::memcpy(joined + old_length, text.data(), text.size() * 2);
  // The old string is released only after both copies, so text may be a view into this very
  // string.
  Attach(joined);
  return S_OK;
}

// The converted text lives until the full expression ends, so the view stays valid throughout the
// inner Append.
HRESULT Bstr::Append(std::string_view utf8) { return Append(std::u16string_view(Utf8ToUtf16(utf8))); }

}  // namespace lumen
