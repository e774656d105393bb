/*
 * Draws a status stamp into an enhanced metafile: a large word, an optional smaller line with
 * user, time and date, and a rounded frame around both. Build measures the two texts first,
 * because the frame's size and the text position follow from them, then draws the frame and lays
 * the text over it. Face, height and colour come from the object, and the word as drawn is left in
 * text_.
 */
#include "control/markup/status_stamp.h"

#include "gdi/text.h"
#include "kernel/locale_info.h"
#include "kernel/system_time.h"
#include "kernel/text_case.h"

namespace lumen::control {

namespace {

constexpr double kMargin = 1.3;  // the frame's size against the text's

HFONT StampFont(const std::string& face, int height) {
  return CreateFontA(height, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                     PROOF_QUALITY, DEFAULT_PITCH, face.c_str());
}

SIZE Extent(HDC dc, HFONT font, const std::string& text) {
  SIZE size{};
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  return size;
}

// Takes GetTimeFormatA or GetDateFormatA, which share this signature. A failure gives an empty
// string, which SecondLine leaves out along with its separator.
std::string Formatted(int (*format)(LCID, DWORD, const SYSTEMTIME*, LPCSTR, LPSTR, int), const SYSTEMTIME& now) {
  char text[101] = {};
  if (format(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &now, nullptr, text, sizeof text) <= 0) return {};
  return text;
}

void DrawFrame(HDC dc, int width, int height, COLORREF color, bool filled) {
  HBRUSH fill = filled ? CreateSolidBrush(RGB(255, 208, 208)) : nullptr;
  HGDIOBJ old_brush = SelectObject(dc, fill ? static_cast<HGDIOBJ>(fill) : GetStockObject(NULL_BRUSH));
  // The mask mode ANDs the colours with what lies beneath: the pale fill shows as it is on white,
  // while black drawing under the stamp stays black.
  if (filled) SetROP2(dc, R2_MASKPEN);
  HPEN pen = CreatePen(PS_SOLID, 3, color);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  RoundRect(dc, 0, 0, width, height, 20, 20);
  // Pen and brush are selected out before deletion, since GDI does not delete an object still
  // selected into a device context.
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  if (filled) SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, old_brush);
  if (fill) DeleteObject(fill);
}

}  // namespace

// Unknown codes fall to "Approved". For kCustom the result is a view of the caller's text, valid
// only as long as that is; Build copies it at once.
std::string_view CStatusStamp::Word(int32_t code, std::string_view custom) {
  switch (code) {
    case stamp::kRejected: return "Rejected";
    case stamp::kReviewed: return "Reviewed";
    case stamp::kRevised: return "Revised";
    case stamp::kDraft: return "Draft";
    case stamp::kReceived: return "Received";
    case stamp::kCustom: return custom;
    default: return "Approved";
  }
}

std::string CStatusStamp::SecondLine(std::string_view user, int32_t options, const SYSTEMTIME& now) {
  std::string line;
  auto add = [&line](const std::string& part) {
    if (part.empty()) return;
    if (!line.empty()) line += ", ";
    line += part;
  };
  if (options & stamp::kByUser) add("By " + std::string(user));
  if (options & stamp::kTime) add(Formatted(GetTimeFormatA, now));
  if (options & stamp::kDate) add(Formatted(GetDateFormatA, now));
  return line;
}

HRESULT CStatusStamp::Build(HENHMETAFILE* metafile, std::string_view user, int32_t code, int32_t options,
                            std::string_view custom) {
  // The result is cleared right after this check, so a caller sees null on later failures.
  if (!metafile) return E_POINTER;
  *metafile = nullptr;
  HDC reference = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // The description is two strings, application and picture name, and must end in two nulls: the
  // written one and the literal's own.
  HDC dc = CreateEnhMetaFileA(reference, nullptr, nullptr, "Kelvanto\0Stamp\0");
  if (!dc) {
    if (reference) DeleteDC(reference);
    return E_OUTOFMEMORY;
  }
  // A negative height asks for character height rather than cell height. The second line gets half
  // of it: 25 gives -25 and -12.
  HFONT word_font = StampFont(face_, -height_), line_font = StampFont(face_, -height_ / 2);
  std::string word(Word(code, custom));
  if (options & stamp::kUpperCase) CharUpperA(word.data());
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::string line = SecondLine(user, options, now);

  // Text is measured on the display context when there is one, else on the metafile's own.
  HDC measure = reference ? reference : dc;
  const SIZE w = Extent(measure, word_font, word);
  const SIZE l = line.empty() ? SIZE{} : Extent(measure, line_font, line);
  const int text_width = std::max(w.cx, l.cx), text_height = w.cy + l.cy;
  // Text of 200 by 40 gets a frame of 260 by 52 and starts at x 30, y 6. Both lines share that
  // left edge, so the shorter one is not centred.
  const int width = static_cast<int>(text_width * kMargin), height = static_cast<int>(text_height * kMargin);
  const int x = (width - text_width) / 2, y = (height - text_height) / 2;

  HGDIOBJ old_font = SelectObject(dc, word_font);
  DrawFrame(dc, width, height, color_, (options & stamp::kFilled) != 0);
  SetTextAlign(dc, TA_LEFT);
  SetTextColor(dc, color_);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, x, y, word.c_str(), static_cast<int>(word.size()));
  text_ = word;
  if (!line.empty()) {
    SelectObject(dc, line_font);
    TextOutA(dc, x, y + w.cy, line.c_str(), static_cast<int>(line.size()));
  }
  // Frees both fonts from the context before it is closed and they are deleted. On success the
  // metafile handle passes to the caller.
  SelectObject(dc, old_font);
  *metafile = CloseEnhMetaFile(dc);
  DeleteObject(word_font);
  DeleteObject(line_font);
  if (reference) DeleteDC(reference);
  return *metafile ? S_OK : E_FAIL;
}

}  // namespace lumen::control
