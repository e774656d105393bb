// DualString: a text kept in a narrow and a wide form side by side, each made from the other (system
// code page) on first request.
#pragma once

#include <optional>
#include <string>

#include "kernel/wintypes.h"

struct IStream;

namespace prism {

class DualString {
 public:
  DualString() = default;
  explicit DualString(const std::string& narrow) { SetNarrow(narrow); }
  explicit DualString(const std::u16string& wide) { SetWide(wide); }
  void SetNarrow(const std::string& text);
  void SetWide(const std::u16string& text);
  void Clear();
  size_t Length() const;
  const std::string& Narrow() const;
  const std::u16string& Wide() const;
  bool Empty() const { return Length() == 0; }
  // A u32 count, then the UTF-16 characters; the wide form is replaced. STG_E_READFAULT when the
  // stream does not hold them all.
  HRESULT Read(IStream* stream);
  HRESULT Write(IStream* stream) const;
  // Case-insensitive collation of the wide forms.
  static bool Less(const DualString& a, const DualString& b);

 private:
  mutable std::optional<std::string> narrow_;
  mutable std::optional<std::u16string> wide_;
};

struct DualStringLess {
  bool operator()(const DualString& a, const DualString& b) const { return DualString::Less(a, b); }
};

}  // namespace prism
