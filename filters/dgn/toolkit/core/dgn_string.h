// DgnString: one text, narrow (8-bit, ANSI code page) or wide (UTF-16 behind a 0xFF 0xFE marker),
// with the marked-text convention of element records. Lengths are bytes; a wide string of n
// characters has length 2n + 2 (its marker counted). Positions and counts are characters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dgn {

class DgnString {
 public:
  explicit DgnString(uint32_t growth_step = 0) : step_(growth_step) {}
  DgnString(const DgnString&) = delete;
  DgnString& operator=(const DgnString&) = delete;
  virtual ~DgnString();

  virtual void Destroy() { delete this; }
  virtual DgnString* Clone() const;
  const uint8_t* GetText();
  int32_t GetByteSize() const;
  bool IsWide() const { return wide_; }
  bool HasWideMarker() const;
  bool Reserve(int64_t bytes);

  int32_t Assign(const uint8_t* marked);
  int32_t Assign(const char* marked) { return Assign(reinterpret_cast<const uint8_t*>(marked)); }
  int32_t AssignNarrow(const uint8_t* text, int32_t bytes);
  int32_t AssignWide(const char16_t* text);
  int32_t AssignWideCount(const char16_t* text, int32_t units);
  int32_t AssignString(const DgnString& other);

  const uint8_t* GetMarkedText();
  const char16_t* GetWideText();
  uint8_t* GetBuffer();
  // The text in the ANSI code page, cut to fit `capacity` bytes with its terminator. Answers the
  // address of the terminator; an empty string (or no room) writes a lone zero and answers null.
  char* CopyNarrow(char* out, size_t capacity) const;
  // The text as UTF-16 units, cut to fit `capacity` units with the terminator; answers the unit count.
  size_t CopyWide(char16_t* out, size_t capacity) const;

  DgnString& operator=(const char* marked) { Assign(marked); return *this; }
  DgnString& operator=(const char16_t* wide) { AssignWide(wide); return *this; }
  DgnString& operator+=(const char* marked) { Append(marked); return *this; }
  DgnString& operator+=(const char16_t* wide) { AppendWide(wide); return *this; }
  DgnString& operator+=(const DgnString& other) { AppendString(other); return *this; }
  // Concatenation: a new string the caller destroys.
  DgnString* Concat(const char* marked) const;
  DgnString* ConcatWide(const char16_t* wide) const;
  DgnString* ConcatString(const DgnString& other) const;

  const uint8_t* GetTextAt(int32_t index);
  int Compare(const uint8_t* marked) const;
  int Compare(const char* marked) const { return Compare(reinterpret_cast<const uint8_t*>(marked)); }
  int CompareWide(const char16_t* wide) const;
  int CompareString(const DgnString& other) const;
  int CompareNoCase(const uint8_t* marked) const;
  int CompareNoCase(const char* marked) const { return CompareNoCase(reinterpret_cast<const uint8_t*>(marked)); }
  int CompareNoCaseWide(const char16_t* wide) const;
  int CompareNoCaseString(const DgnString& other) const;

  bool IsEmpty() const { return !buffer_ || buffer_[0] == 0; }
  void Clear();
  int32_t GetLength() const { return length_; }
  int32_t GetCharCount() const;
  uint32_t GetCharAt(int32_t index) const;
  DgnString* Mid(int32_t position, int32_t count) const;
  int32_t Insert(const uint8_t* marked, int32_t position, int32_t count);
  int32_t InsertWide(const char16_t* wide, int32_t position, int32_t count);
  int32_t InsertString(DgnString* other, int32_t position, int32_t count);
  // `bytes` counts the text's bytes, marker included; 0 takes the whole text.
  int32_t Append(const uint8_t* marked, int32_t bytes = 0);
  int32_t Append(const char* marked, int32_t bytes = 0) {
    return Append(reinterpret_cast<const uint8_t*>(marked), bytes);
  }
  int32_t AppendWide(const char16_t* wide, int32_t units = 0);
  int32_t AppendString(const DgnString& other);
  int32_t AppendBytes(const uint8_t* marked, int32_t bytes);
  int32_t AppendWideUnits(const char16_t* wide, int32_t units);
  int32_t Delete(int32_t position, int32_t count);
  bool LoadFile(const char* ansi_path);
  bool LoadFileWide(const char16_t* path);
  bool LoadFileString(DgnString& path);
  bool SaveFile(const char* ansi_path) const;
  bool SaveFileWide(const char16_t* path) const;
  bool SaveFileString(DgnString& path) const;
  int32_t Find(int32_t start, int32_t span, const uint8_t* marked) const;
  int32_t FindAny(int32_t start, int32_t span, const uint8_t* marked) const;
  bool MakeWide();
  int32_t GetMarkerSize() const;
  // Copies the marker and the characters to `out` (room for GetLength() bytes, +2 with the
  // terminator); answers `terminate`.
  int CopyMarked(uint8_t* out, int terminate) const;
  const uint8_t* GetEnd() const { return buffer_ ? buffer_ + length_ : nullptr; }

  // Bytes of the marker and the characters, never past the buffer.
  size_t GetMarkedLength() const;
  // The text as UTF-8, from at most `max_bytes` bytes of the buffer (marker included).
  std::string ToUtf8(size_t max_bytes = SIZE_MAX) const;
  uint32_t GetGrowthStep() const { return step_; }
  int32_t GetCapacity() const { return capacity_; }

 private:
  int32_t UnitSize() const { return wide_ ? 2 : 1; }
  // How far the text may be read: the length and its terminator, within the buffer.
  size_t ReadLimit() const { return buffer_ ? static_cast<size_t>(std::min(length_ + 2, capacity_)) : 0; }
  const uint8_t* Chars() const { return buffer_ + GetMarkerSize(); }
  bool EnsureBuffer();
  bool StoreBytes(const uint8_t* bytes, size_t count, bool wide);
  void Terminate();
  int32_t AppendUnits(const char16_t* units, size_t count);
  int32_t AppendNarrowBytes(const uint8_t* bytes, size_t count);
  bool SplicePlain(int32_t position, const uint8_t* bytes, size_t count);

  uint8_t* buffer_ = nullptr;
  int32_t capacity_ = 0;
  int32_t length_ = 0;
  uint32_t step_ = 0;
  bool wide_ = false;
};

bool operator==(const DgnString& a, const DgnString& b);
bool operator<(const DgnString& a, const DgnString& b);
inline bool operator!=(const DgnString& a, const DgnString& b) { return !(a == b); }
inline bool operator>(const DgnString& a, const DgnString& b) { return b < a; }
inline bool operator<=(const DgnString& a, const DgnString& b) { return !(b < a); }
inline bool operator>=(const DgnString& a, const DgnString& b) { return !(a < b); }

}  // namespace dgn

// Null when memory runs out.
dgn::DgnString* dgn_new_empty_string();
dgn::DgnString* dgn_new_string(uint32_t growth_step);
dgn::DgnString* dgn_new_string_from_text(const uint8_t* marked);
