#include "core/dgn_string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_marked_text.h"
#include "kernel/files.h"
#include "kernel/text_case.h"
#include "kernel/unicode.h"

namespace dgn {
namespace {


char16_t FoldAscii(uint32_t c) { return static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Reads units of either kind: a byte of narrow text or a 16-bit unit of wide text.
uint32_t CharOf(const uint8_t* chars, bool wide, size_t i) { return wide ? UnitAt(chars, i) : chars[i]; }

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Position by position over both texts, stopping at the first difference or where both end.
int CompareMixed(const uint8_t* a, bool a_wide, size_t a_count, const uint8_t* b, bool b_wide, size_t b_count,
                 bool fold) {
  for (size_t i = 0;; ++i) {
    uint32_t ca = i < a_count ? CharOf(a, a_wide, i) : 0;
    uint32_t cb = i < b_count ? CharOf(b, b_wide, i) : 0;
    if (fold) {
      ca = FoldAscii(ca);
      cb = FoldAscii(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

std::u16string UnitsOf(const uint8_t* chars, size_t count) {
  std::u16string units(count, u'\0');
  for (size_t i = 0; i < count; ++i) units[i] = UnitAt(chars, i);
  return units;
}

HANDLE OpenForRead(const char16_t* path) {
  return CreateFileW(reinterpret_cast<LPCWSTR>(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

}  // namespace

DgnString::~DgnString() { std::free(buffer_); }

DgnString* DgnString::Clone() const {
  auto* copy = new (std::nothrow) DgnString(step_);
  if (copy && buffer_ && copy->StoreBytes(buffer_, static_cast<size_t>(length_), wide_)) return copy;
  return copy;
}

bool DgnString::Reserve(int64_t bytes) {
  if (bytes < 0 || bytes > kMaxBufferBytes) return false;
  int64_t request = bytes <= 1 ? 2 : bytes + 1;
  if (buffer_ && capacity_ >= request) return true;
  int64_t capacity = request;
  if (step_) {
    capacity = capacity_;
    if (capacity < request) capacity += (request - capacity + step_ - 1) / step_ * static_cast<int64_t>(step_);
    if (capacity > kMaxBufferBytes + static_cast<int64_t>(step_)) return false;
  }
  auto* grown = static_cast<uint8_t*>(std::realloc(buffer_, static_cast<size_t>(capacity)));
  if (!grown) return false;
  if (!buffer_) grown[0] = grown[1] = 0;
  buffer_ = grown;
  capacity_ = static_cast<int32_t>(capacity);
  return true;
}

bool DgnString::EnsureBuffer() { return buffer_ || Reserve(1); }

void DgnString::Terminate() {
  buffer_[length_] = 0;
  if (length_ + 1 < capacity_) buffer_[length_ + 1] = 0;
}

// Replaces the contents by `count` bytes (marker included) of the given kind. A wide text keeps
// whole units only, so its terminator is always a whole zero unit.
bool DgnString::StoreBytes(const uint8_t* bytes, size_t count, bool wide) {
  if (wide && count > 2 && (count & 1)) --count;
  if (!Reserve(static_cast<int64_t>(count) + 1)) return false;
  if (count) std::memmove(buffer_, bytes, count);
  length_ = static_cast<int32_t>(count);
  wide_ = wide;
  Terminate();
  return true;
}

const uint8_t* DgnString::GetText() {
  if (!EnsureBuffer()) return nullptr;
  return Chars();
}

int32_t DgnString::GetByteSize() const { return std::max(0, length_ + UnitSize()); }

bool DgnString::HasWideMarker() const { return buffer_ && dgn::HasWideMarker(buffer_); }

int32_t DgnString::GetMarkerSize() const {
  if (!buffer_) return 0;
  if (wide_) return 2;
  return MarkerSize(buffer_, static_cast<size_t>(length_)) == 4 ? 4 : 0;
}

void DgnString::Clear() {
  if (buffer_) buffer_[0] = 0;
  if (buffer_ && capacity_ > 1) buffer_[1] = 0;
  length_ = 0;
  wide_ = false;
}

int32_t DgnString::Assign(const uint8_t* marked) {
  Clear();
  const size_t bytes = marked ? MarkedByteLength(marked) : 0;
  if (bytes == 0) return 0;
  // Marked texts are read byte by byte: inside a record they need not lie on a 2-byte boundary.
  StoreBytes(marked, bytes, IsMarkedWide(marked));
  return length_;
}

int32_t DgnString::AssignNarrow(const uint8_t* text, int32_t bytes) {
  Clear();
  if (!text) return 0;
  const bool wide = IsMarkedWide(text);
  if (bytes < 1) bytes = static_cast<int32_t>(MarkedByteLength(text));
  StoreBytes(text, static_cast<size_t>(bytes), wide);
  return length_;
}

int32_t DgnString::AssignWide(const char16_t* text) {
  Clear();
  if (!text) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const size_t skip = IsMarkedWide(bytes) ? 1 : 0;
  return AssignWideCount(text, static_cast<int32_t>(WideLength(text + skip)));
}

int32_t DgnString::AssignWideCount(const char16_t* text, int32_t units) {
  Clear();
  if (!text || units < 0) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const bool marked = IsMarkedWide(bytes);
  const int64_t total = 2 + 2 * static_cast<int64_t>(units);
  if (!Reserve(total + 1)) return 0;
  if (marked) {
    std::memmove(buffer_, bytes, static_cast<size_t>(total));
  } else {
    buffer_[0] = 0xFF;
    buffer_[1] = 0xFE;
    std::memmove(buffer_ + 2, bytes, static_cast<size_t>(total - 2));
  }
  length_ = static_cast<int32_t>(total);
  wide_ = true;
  Terminate();
  return length_;
}

int32_t DgnString::AssignString(const DgnString& other) {
  if (&other == this) return length_;
  Clear();
  if (other.buffer_) StoreBytes(other.buffer_, static_cast<size_t>(other.length_), other.wide_);
  return length_;
}

const uint8_t* DgnString::GetMarkedText() {
  if (!EnsureBuffer()) return nullptr;
  return wide_ ? buffer_ : Chars();
}

const char16_t* DgnString::GetWideText() { return reinterpret_cast<const char16_t*>(GetText()); }

uint8_t* DgnString::GetBuffer() { return EnsureBuffer() ? buffer_ : nullptr; }

char* DgnString::CopyNarrow(char* out, size_t capacity) const {
  if (!out || capacity == 0) return nullptr;
  std::string text;
  if (buffer_ && wide_) {
    text = NarrowToAnsi(UnitsOf(Chars(), static_cast<size_t>(GetCharCount())).c_str(), GetCharCount());
  } else if (buffer_) {
    text.assign(reinterpret_cast<const char*>(Chars()), static_cast<size_t>(GetCharCount()));
  }
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return n ? out + n : nullptr;
}

size_t DgnString::CopyWide(char16_t* out, size_t capacity) const {
  if (!out || capacity == 0) return 0;
  std::u16string text;
  if (buffer_ && wide_) text = UnitsOf(Chars(), static_cast<size_t>(GetCharCount()));
  if (buffer_ && !wide_) text = WidenAnsi(Chars(), static_cast<size_t>(GetCharCount()));
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), 2 * n);
  out[n] = 0;
  return n;
}

DgnString* DgnString::Concat(const char* marked) const {
  DgnString* result = Clone();
  if (result) result->Append(marked);
  return result;
}

DgnString* DgnString::ConcatWide(const char16_t* wide) const {
  DgnString* result = Clone();
  if (result) result->AppendWide(wide);
  return result;
}

DgnString* DgnString::ConcatString(const DgnString& other) const {
  DgnString* result = Clone();
  if (result) result->AppendString(other);
  return result;
}

int32_t DgnString::GetCharCount() const {
  if (!buffer_) return 0;
  return static_cast<int32_t>(MarkedCharCount(buffer_, ReadLimit()));
}

const uint8_t* DgnString::GetTextAt(int32_t index) {
  if (!EnsureBuffer()) return nullptr;
  index = std::clamp(index, 0, GetCharCount());
  return Chars() + index * UnitSize();
}

uint32_t DgnString::GetCharAt(int32_t index) const {
  if (!buffer_) return 0;
  index = std::clamp(index, 0, GetCharCount());
  return CharOf(Chars(), wide_, static_cast<size_t>(index));
}

int DgnString::Compare(const uint8_t* marked) const {
  if (!marked) return 1;
  if (!buffer_) return -1;
  const bool other_wide = IsMarkedWide(marked);
  const uint8_t* other = TextStart(marked);
  const size_t count = static_cast<size_t>(GetCharCount());
  if (!wide_ && !other_wide) {
    const int r = std::strncmp(reinterpret_cast<const char*>(Chars()), reinterpret_cast<const char*>(other),
                               static_cast<size_t>(length_));
    return Sign(r);
  }
  return CompareMixed(Chars(), wide_, count, other, other_wide, MarkedCharCount(marked), false);
}

int DgnString::CompareWide(const char16_t* wide) const {
  if (!wide) return 1;
  if (!buffer_) return -1;
  const auto* other = reinterpret_cast<const uint8_t*>(wide);
  return CompareMixed(Chars(), wide_, static_cast<size_t>(GetCharCount()), other, true, WideLength(wide), false);
}

int DgnString::CompareString(const DgnString& other) const {
  if (other.wide_) return CompareWide(reinterpret_cast<const char16_t*>(other.buffer_ ? other.Chars() : nullptr));
  return Compare(other.buffer_);
}

int DgnString::CompareNoCase(const uint8_t* marked) const {
  if (!marked) return 1;
  if (!buffer_) return -1;
  const size_t count = static_cast<size_t>(GetCharCount());
  const size_t other_count = MarkedCharCount(marked);
  if (other_count > count) return 1;
  const bool other_wide = IsMarkedWide(marked);
  const uint8_t* other = TextStart(marked);
  if (!wide_ && !other_wide) {
    return Sign(_strnicmp(reinterpret_cast<const char*>(Chars()), reinterpret_cast<const char*>(other), count));
  }
  if (wide_ && other_wide) {
    const std::u16string a = UnitsOf(Chars(), count), b = UnitsOf(other, other_count);
    return Sign(_wcsnicmp(a.c_str(), b.c_str(), count));
  }
  return CompareMixed(Chars(), wide_, count, other, other_wide, other_count, true);
}

int DgnString::CompareNoCaseWide(const char16_t* wide) const {
  if (!wide) return 1;
  if (!buffer_) return -1;
  const size_t count = static_cast<size_t>(GetCharCount());
  const size_t other_count = WideLength(wide);
  if (other_count > count) return 1;
  if (wide_) return Sign(_wcsnicmp(UnitsOf(Chars(), count).c_str(), wide, count));
  return CompareMixed(Chars(), false, count, reinterpret_cast<const uint8_t*>(wide), true, other_count, true);
}

int DgnString::CompareNoCaseString(const DgnString& other) const {
  if (!other.buffer_) return buffer_ ? 1 : 0;
  if (other.wide_) return CompareNoCaseWide(UnitsOf(other.Chars(), other.GetCharCount()).c_str());
  return CompareNoCase(other.buffer_);
}

DgnString* DgnString::Mid(int32_t position, int32_t count) const {
  const int32_t chars = GetCharCount();
  if (IsEmpty() || count <= 0 || position < 0 || position >= chars) return new (std::nothrow) DgnString(0);
  count = std::min(count, chars - position);
  auto* result = new (std::nothrow) DgnString(step_);
  if (!result) return nullptr;
  const uint8_t* from = Chars() + position * UnitSize();
  if (wide_) {
    result->AssignWideCount(UnitsOf(from, static_cast<size_t>(count)).c_str(), count);
  } else {
    result->StoreBytes(from, static_cast<size_t>(count), false);
  }
  return result;
}

// Inserts plain character bytes of this string's kind before character `position`.
bool DgnString::SplicePlain(int32_t position, const uint8_t* bytes, size_t count) {
  if (!count) return true;
  if (!Reserve(length_ + static_cast<int64_t>(count) + 1)) return false;
  position = std::clamp(position, 0, GetCharCount());
  uint8_t* at = buffer_ + GetMarkerSize() + position * UnitSize();
  std::memmove(at + count, at, static_cast<size_t>(buffer_ + length_ - at));
  std::memcpy(at, bytes, count);
  length_ += static_cast<int32_t>(count);
  Terminate();
  return true;
}

int32_t DgnString::Insert(const uint8_t* marked, int32_t position, int32_t count) {
  if (!marked || IsMarkedWide(marked) != wide_) return 0;
  const int32_t available = static_cast<int32_t>(MarkedCharCount(marked));
  if (count <= 0 || count > available) count = available;
  if (!EnsureBuffer()) return 0;
  if (!SplicePlain(position, TextStart(marked), static_cast<size_t>(count) * UnitSize())) return 0;
  return count;
}

int32_t DgnString::InsertWide(const char16_t* wide, int32_t position, int32_t count) {
  if (!wide || !wide_) return 0;
  const int32_t available = static_cast<int32_t>(WideLength(wide));
  if (count <= 0 || count > available) count = available;
  if (!SplicePlain(position, reinterpret_cast<const uint8_t*>(wide), 2 * static_cast<size_t>(count))) return 0;
  return count;
}

int32_t DgnString::InsertString(DgnString* other, int32_t position, int32_t count) {
  if (!other) return 0;
  return Insert(other->GetMarkedText(), position, count);
}

// Appends UTF-16 units to a wide string (an empty string becomes one, a narrow one is widened).
int32_t DgnString::AppendUnits(const char16_t* units, size_t count) {
  if (!wide_ && !IsEmpty() && !MakeWide()) return 0;
  if (!wide_ || !buffer_ || length_ < 2) {
    static const char16_t kNone = 0;
    if (!AssignWideCount(&kNone, 0)) return 0;
  }
  if (!Reserve(length_ + 2 * static_cast<int64_t>(count) + 2)) return 0;
  std::memcpy(buffer_ + length_, units, 2 * count);
  length_ += static_cast<int32_t>(2 * count);
  Terminate();
  return length_;
}

int32_t DgnString::AppendNarrowBytes(const uint8_t* bytes, size_t count) {
  if (!Reserve(length_ + static_cast<int64_t>(count) + 1)) return 0;
  std::memcpy(buffer_ + length_, bytes, count);
  length_ += static_cast<int32_t>(count);
  Terminate();
  return length_;
}

int32_t DgnString::Append(const uint8_t* marked, int32_t bytes) {
  if (!marked) return length_;
  const size_t limit = bytes > 0 ? static_cast<size_t>(bytes) : SIZE_MAX;
  const size_t marker = bytes == 1 ? 0 : MarkerSize(marked, limit);
  const bool text_wide = marker == 2;
  const size_t chars = bytes == 1 ? (marked[0] ? 1 : 0) : MarkedCharCount(marked, limit);
  const uint8_t* start = marked + marker;
  if (IsEmpty() && text_wide) return AppendUnits(UnitsOf(start, chars).c_str(), chars);
  if (IsEmpty()) Clear();
  if (text_wide) return AppendUnits(UnitsOf(start, chars).c_str(), chars);
  if (wide_) {
    const std::u16string units = WidenAnsi(start, chars);
    return AppendUnits(units.data(), units.size());
  }
  return AppendNarrowBytes(start, chars);
}

int32_t DgnString::AppendWide(const char16_t* wide, int32_t units) {
  if (!wide) return 0;
  const size_t skip = IsMarkedWide(reinterpret_cast<const uint8_t*>(wide)) ? 1 : 0;
  const size_t count = units > 0 ? static_cast<size_t>(units) : WideLength(wide + skip);
  if (count == 0) return 0;
  return AppendUnits(wide + skip, count);
}

int32_t DgnString::AppendString(const DgnString& other) {
  if (!other.buffer_) return length_;
  if (&other == this) {
    DgnString copy(0);
    copy.AssignString(other);
    return AppendString(copy);
  }
  return Append(other.buffer_, other.length_ ? other.length_ : 0);
}

int32_t DgnString::AppendBytes(const uint8_t* marked, int32_t bytes) {
  if (!marked || bytes <= 0) return length_;
  const size_t count = static_cast<size_t>(bytes);
  const size_t marker = MarkerSize(marked, count);
  if (IsEmpty()) {
    if (!StoreBytes(marked, count, marker == 2)) return length_;
  } else if ((marker == 2) != wide_) {
    // A text of the other kind goes through the converting append.
    return Append(marked, bytes);
  } else if (!AppendNarrowBytes(marked + marker, count - marker)) {
    return length_;
  }
  // Recount from the terminator: the bytes may end early.
  length_ = std::min(length_, static_cast<int32_t>(MarkedByteLength(buffer_, ReadLimit())));
  Terminate();
  return length_;
}

int32_t DgnString::AppendWideUnits(const char16_t* wide, int32_t units) {
  return AppendBytes(reinterpret_cast<const uint8_t*>(wide), 2 * units);
}

int32_t DgnString::Delete(int32_t position, int32_t count) {
  const int32_t chars = GetCharCount();
  if (!buffer_ || position < 0 || position >= chars || count <= 0) return length_;
  count = std::min(count, chars - position);
  uint8_t* at = buffer_ + GetMarkerSize() + position * UnitSize();
  const int32_t removed = count * UnitSize();
  std::memmove(at, at + removed, static_cast<size_t>(buffer_ + length_ - at - removed));
  length_ -= removed;
  Terminate();
  return length_;
}

bool DgnString::LoadFileWide(const char16_t* path) {
  if (!path) return false;
  HANDLE file = OpenForRead(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart < kMaxBufferBytes &&
            Reserve(size.QuadPart + 1);
  DWORD read = 0;
  if (ok && size.QuadPart) {
    ok = ReadFile(file, buffer_, static_cast<DWORD>(size.QuadPart), &read, nullptr) && read == size.QuadPart;
  }
  CloseHandle(file);
  if (!ok) return false;
  length_ = static_cast<int32_t>(size.QuadPart);
  Terminate();
  return true;
}

bool DgnString::LoadFile(const char* ansi_path) {
  if (!ansi_path) return false;
  const std::u16string path = WidenAnsi(reinterpret_cast<const uint8_t*>(ansi_path), std::strlen(ansi_path));
  return LoadFileWide(path.c_str());
}

bool DgnString::LoadFileString(DgnString& path) {
  if (path.IsWide()) return LoadFileWide(path.GetWideText());
  return LoadFile(reinterpret_cast<const char*>(path.GetText()));
}

bool DgnString::SaveFileWide(const char16_t* path) const {
  if (!path) return false;
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(std::max(0, length_));
  const bool ok = size == 0 || (WriteFile(file, buffer_, size, &written, nullptr) && written == size);
  return CloseHandle(file) && ok;
}

bool DgnString::SaveFile(const char* ansi_path) const {
  if (!ansi_path) return false;
  const std::u16string path = WidenAnsi(reinterpret_cast<const uint8_t*>(ansi_path), std::strlen(ansi_path));
  return SaveFileWide(path.c_str());
}

bool DgnString::SaveFileString(DgnString& path) const {
  if (path.IsWide()) return SaveFileWide(path.GetWideText());
  return SaveFile(reinterpret_cast<const char*>(path.GetText()));
}

int32_t DgnString::Find(int32_t start, int32_t span, const uint8_t* marked) const {
  if (!buffer_ || !marked || start < 0) return -1;
  const int32_t chars = GetCharCount();
  const bool text_wide = IsMarkedWide(marked);
  const size_t needle_count = MarkedCharCount(marked);
  if (needle_count == 0 || start >= chars) return -1;
  const int32_t end = span < 0 ? chars : std::min<int64_t>(chars, static_cast<int64_t>(start) + span);
  const uint8_t* needle = TextStart(marked);
  // Every character of the needle folds to ASCII lower case on both sides, whatever the kinds.
  for (int32_t at = start; at + static_cast<int32_t>(needle_count) <= end; ++at) {
    size_t i = 0;
    while (i < needle_count &&
           FoldAscii(CharOf(Chars(), wide_, at + i)) == FoldAscii(CharOf(needle, text_wide, i))) {
      ++i;
    }
    if (i == needle_count) return at;
  }
  return -1;
}

int32_t DgnString::FindAny(int32_t start, int32_t span, const uint8_t* marked) const {
  return Find(start, span, marked);
}

bool DgnString::MakeWide() {
  if (wide_) return false;
  const int32_t chars = GetCharCount();
  const std::u16string units = buffer_ ? WidenAnsi(Chars(), static_cast<size_t>(chars)) : std::u16string();
  return AssignWideCount(units.c_str(), static_cast<int32_t>(units.size())) > 0;
}

int DgnString::CopyMarked(uint8_t* out, int terminate) const {
  if (!out) return terminate;
  size_t n = 0;
  if (buffer_) {
    n = GetMarkedLength();
    std::memcpy(out, buffer_, n);
  }
  if (terminate) {
    out[n] = 0;
    if (wide_) out[n + 1] = 0;
  }
  return terminate;
}

size_t DgnString::GetMarkedLength() const { return buffer_ ? MarkedByteLength(buffer_, ReadLimit()) : 0; }

std::string DgnString::ToUtf8(size_t max_bytes) const {
  return buffer_ ? MarkedToUtf8(buffer_, std::min(max_bytes, ReadLimit())) : std::string();
}

bool operator==(const DgnString& a, const DgnString& b) { return a.CompareNoCaseString(b) == 0; }
bool operator<(const DgnString& a, const DgnString& b) { return a.CompareNoCaseString(b) < 0; }

}  // namespace dgn

dgn::DgnString* dgn_new_empty_string() { return new (std::nothrow) dgn::DgnString(0); }

dgn::DgnString* dgn_new_string(uint32_t growth_step) { return new (std::nothrow) dgn::DgnString(growth_step); }

dgn::DgnString* dgn_new_string_from_text(const uint8_t* marked) {
  auto* string = new (std::nothrow) dgn::DgnString(0);
  if (string) string->Assign(marked);
  return string;
}
