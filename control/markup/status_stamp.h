// CStatusStamp: the picture of a status stamp (a rounded frame around a bold italic stamp word, with
// an optional line naming the user, the time and the date) recorded as an enhanced metafile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "gdi/gdi.h"
#include "gdi/metafile.h"

namespace lumen::control {

// Stamp codes and option bits of CStatusStamp::Build.
namespace stamp {
inline constexpr int32_t kApproved = 1, kRejected = 2, kReviewed = 3, kRevised = 4, kDraft = 5, kReceived = 6;
inline constexpr int32_t kCustom = 4096;
inline constexpr int32_t kByUser = 1, kDate = 2, kTime = 4, kUpperCase = 8, kFilled = 16;
}  // namespace stamp

class CStatusStamp {
 public:
  CStatusStamp() = default;
  virtual ~CStatusStamp() = default;

  // Records the stamp of `code` (any code not known gives "Approved"; kCustom takes `custom`) with
  // the option bits. S_OK with the metafile, which the caller then owns; E_OUTOFMEMORY when no
  // recording DC can be made, E_FAIL when the recording yields no metafile.
  HRESULT Build(HENHMETAFILE* metafile, std::string_view user, int32_t code, int32_t options,
                std::string_view custom);
  // The stamp word of the last Build.
  const std::string& GetText() const { return text_; }

  // The word of a stamp code.
  static std::string_view Word(int32_t code, std::string_view custom);
  // The second line for the option bits: the user part, the time, the date, joined by ", ".
  static std::string SecondLine(std::string_view user, int32_t options, const SYSTEMTIME& now);

 private:
  std::string face_ = "Times New Roman";
  int32_t height_ = -50;
  COLORREF color_ = 255;
  std::string text_;
};

}  // namespace lumen::control
