#include "control/content/text_block.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "control/content/block_colors.h"
#include "control/content/block_records.h"
#include "control/core/text_match.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"
#include "oleauto/bstr.h"

namespace lumen::control {
namespace {

using records::I32;
using records::TruncToInt;
using records::U16;
using records::U32;

constexpr size_t kLogFontASize = 60;
constexpr size_t kLogFontWSize = 92;
// Where the text of a run starts: after x, y (and the advance count and advances).
constexpr size_t kPlainTextOffset = 16;
constexpr size_t kAdvancesOffset = 20;

// The fixed fields of a LOGFONT, the same in both forms.
void ReadLogFontFields(const uint8_t* p, LONG* height, LONG* width, LONG* escapement, LONG* orientation,
                       LONG* weight, BYTE bytes[8]) {
  *height = I32(p);
  *width = I32(p + 4);
  *escapement = I32(p + 8);
  *orientation = I32(p + 12);
  *weight = I32(p + 16);
  std::memcpy(bytes, p + 20, 8);
}

// A LOGFONTA of a record; its face name is in the ANSI code page there and in UTF-8 in the GDI layer.
LOGFONTA ReadLogFontA(const uint8_t* p) {
  LOGFONTA lf{};
  BYTE b[8];
  ReadLogFontFields(p, &lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight, b);
  lf.lfItalic = b[0], lf.lfUnderline = b[1], lf.lfStrikeOut = b[2], lf.lfCharSet = b[3];
  lf.lfOutPrecision = b[4], lf.lfClipPrecision = b[5], lf.lfQuality = b[6], lf.lfPitchAndFamily = b[7];
  const char* face = reinterpret_cast<const char*>(p + 28);
  std::string utf8 = MultiByteToUtf8(CP_ACP, std::string_view(face, strnlen(face, LF_FACESIZE)));
  // Cut at a character boundary so that the name stays valid UTF-8.
  size_t n = utf8.size() < LF_FACESIZE - 1 ? utf8.size() : LF_FACESIZE - 1;
  while (n > 0 && n < utf8.size() && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(lf.lfFaceName, utf8.data(), n);
  return lf;
}

LOGFONTW ReadLogFontW(const uint8_t* p) {
  LOGFONTW lf{};
  BYTE b[8];
  ReadLogFontFields(p, &lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight, b);
  lf.lfItalic = b[0], lf.lfUnderline = b[1], lf.lfStrikeOut = b[2], lf.lfCharSet = b[3];
  lf.lfOutPrecision = b[4], lf.lfClipPrecision = b[5], lf.lfQuality = b[6], lf.lfPitchAndFamily = b[7];
  for (int i = 0; i < LF_FACESIZE - 1; ++i) {
    const char16_t c = U16(p + 28 + 2 * i);
    if (c == 0) break;
    lf.lfFaceName[i] = c;
  }
  return lf;
}

LOGFONTA DefaultFontA() {
  LOGFONTA lf{};
  std::memcpy(lf.lfFaceName, "Arial", 6);
  return lf;
}

LOGFONTW DefaultFontW() {
  LOGFONTW lf{};
  const char16_t face[] = u"Arial";
  std::memcpy(lf.lfFaceName, face, sizeof face);
  return lf;
}

// One text run of a record: where its advances and its text lie inside the record.
struct TextRun {
  bool wide = false;
  int32_t x = 0, y = 0;
  int32_t advanceCount = 0;
  const uint8_t* advances = nullptr;  // advanceCount int32 values
  std::string_view ansi;              // narrow runs, ANSI code page: the bytes of the record itself
  std::u16string utf16;               // wide runs
};

bool IsTextCode(uint32_t code) {
  return code == CTextBlock::kAnsiTextAdvances || code == CTextBlock::kAnsiText ||
         code == CTextBlock::kWideTextAdvances || code == CTextBlock::kWideText;
}

// The run of a text record; false for a record too short for its fixed part or its advances.
bool ReadRun(uint32_t code, const uint8_t* record, size_t length, TextRun* run) {
  const bool with_advances = code == CTextBlock::kAnsiTextAdvances || code == CTextBlock::kWideTextAdvances;
  run->wide = code == CTextBlock::kWideTextAdvances || code == CTextBlock::kWideText;
  size_t text_at = kPlainTextOffset;
  if (with_advances) {
    if (length < kAdvancesOffset) return false;
    const int32_t n = I32(record + 16);
    if (n < 0 || static_cast<uint64_t>(n) * 4 > length - kAdvancesOffset) return false;
    run->advanceCount = n;
    run->advances = record + kAdvancesOffset;
    text_at = kAdvancesOffset + size_t(n) * 4;
  } else if (length < kPlainTextOffset) {
    return false;
  }
  run->x = I32(record + 8);
  run->y = I32(record + 12);
  const uint8_t* text = record + text_at;
  const size_t room = length - text_at;
  if (run->wide) {
    size_t units = 0;
    while (units < room / 2 && U16(text + 2 * units) != 0) ++units;
    run->utf16.resize(units);
    for (size_t i = 0; i < units; ++i) run->utf16[i] = static_cast<char16_t>(U16(text + 2 * i));
  } else {
    const char* chars = reinterpret_cast<const char*>(text);
    run->ansi = std::string_view(chars, strnlen(chars, room));
  }
  return true;
}

std::string RunUtf8(const TextRun& run) {
  return run.wide ? Utf16ToUtf8(run.utf16) : MultiByteToUtf8(CP_ACP, run.ansi);
}

// The run's text as UTF-8 without a copy where it is ASCII already, else converted into `buffer`.
std::string_view RunText(const TextRun& run, std::string* buffer) {
  if (!run.wide) {
    bool ascii = true;
    for (char c : run.ansi) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return run.ansi;
  }
  *buffer = RunUtf8(run);
  return *buffer;
}

std::vector<INT> RunAdvances(const TextRun& run) {
  std::vector<INT> values(static_cast<size_t>(run.advanceCount));
  for (int32_t i = 0; i < run.advanceCount; ++i) values[size_t(i)] = I32(run.advances + 4 * size_t(i));
  return values;
}

// The state of one drawing pass.
class TextPass {
 public:
  explicit TextPass(const BlockDrawParams& params) : p_(params), dc_(params.Dc) {
    const COLORREF start = p_.Monochrome ? p_.MonochromeColor : 0;
    penColor_ = fillColor_ = start;
    brush_ = CreateSolidBrush(start);
    pen_ = CreatePen(PS_SOLID, 0, start);
    const LOGFONTA lf = DefaultFontA();
    font_ = CreateFontIndirectA(&lf);
    oldPen_ = SelectObject(dc_, pen_);
    oldBrush_ = SelectObject(dc_, brush_);
    oldFont_ = SelectObject(dc_, font_);
    SetTextAlign(dc_, TA_BASELINE);
    SetTextJustification(dc_, 0, 0);
    SetTextColor(dc_, 0);
    SetBkMode(dc_, TRANSPARENT);
  }
  ~TextPass() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldFont_);
    DeleteObject(pen_);
    DeleteObject(brush_);
    DeleteObject(font_);
  }
  TextPass(const TextPass&) = delete;
  TextPass& operator=(const TextPass&) = delete;

  void Record(uint32_t code, const uint8_t* record, size_t length) {
    switch (code) {
      case CTextBlock::kAnsiFont:
        if (length >= 8 + kLogFontASize) {
          LOGFONTA lf = ReadLogFontA(record + 8);
          ScaleFont(&lf.lfWidth, &lf.lfHeight);
          ReplaceFont(CreateFontIndirectA(&lf));
        }
        break;
      case CTextBlock::kWideFont:
        if (length >= 8 + kLogFontWSize) {
          LOGFONTW lf = ReadLogFontW(record + 8);
          ScaleFont(&lf.lfWidth, &lf.lfHeight);
          ReplaceFont(CreateFontIndirectW(&lf));
        }
        break;
      case CTextBlock::kTextAlign:
        if (length >= 12) SetTextAlign(dc_, U32(record + 8));
        break;
      case CTextBlock::kJustification:
        if (length >= 16) SetTextJustification(dc_, I32(record + 8), I32(record + 12));
        break;
      case CTextBlock::kTextColor:
        if (length >= 12) SetTextColor(dc_, U32(record + 8));
        break;
      case CTextBlock::kPenColor:
        if (length >= 12 && U32(record + 8) != penColor_) penColor_ = U32(record + 8), remakePen_ = true;
        break;
      case CTextBlock::kFillColor:
        if (length >= 12 && U32(record + 8) != fillColor_) fillColor_ = U32(record + 8), remakeBrush_ = true;
        break;
      case CTextBlock::kPenStyle:
        if (length >= 12 && I32(record + 8) != penStyle_) penStyle_ = I32(record + 8), remakePen_ = true;
        break;
      case CTextBlock::kPenWidth:
        if (length >= 12) {
          const int32_t width = TruncToInt(I32(record + 8) * p_.ScaleX);
          if (width != penWidth_) penWidth_ = width, remakePen_ = true;
        }
        break;
      case CTextBlock::kAnsiTextAdvances:
      case CTextBlock::kWideTextAdvances:
      case CTextBlock::kAnsiText:
      case CTextBlock::kWideText: DrawRun(code, record, length); break;
      case CTextBlock::kLine:
        if (length >= 24) {
          MoveToEx(dc_, X(I32(record + 8)), Y(I32(record + 12)), nullptr);
          LineTo(dc_, X(I32(record + 16)), Y(I32(record + 20)));
        }
        break;
      case CTextBlock::kFrameRect:
      case CTextBlock::kFilledRect:
        if (length >= 24) {
          HGDIOBJ keep = code == CTextBlock::kFrameRect ? SelectObject(dc_, GetStockObject(NULL_BRUSH)) : nullptr;
          Rectangle(dc_, X(I32(record + 8)), Y(I32(record + 12)), X(I32(record + 16)), Y(I32(record + 20)));
          if (keep != nullptr) SelectObject(dc_, keep);
        }
        break;
      case CTextBlock::kFrameRoundRect:
      case CTextBlock::kFilledRoundRect:
        if (length >= 32) {
          HGDIOBJ keep = code == CTextBlock::kFrameRoundRect ? SelectObject(dc_, GetStockObject(NULL_BRUSH)) : nullptr;
          // Both corner sizes follow the horizontal scale, as the documents were laid out that way.
          const int32_t ellipse_w = TruncToInt(2.0 * I32(record + 24) * p_.ScaleX);
          const int32_t ellipse_h = TruncToInt(2.0 * I32(record + 28) * p_.ScaleX);
          RoundRect(dc_, X(I32(record + 8)), Y(I32(record + 12)), X(I32(record + 16)), Y(I32(record + 20)), ellipse_w,
                    ellipse_h);
          if (keep != nullptr) SelectObject(dc_, keep);
        }
        break;
      default: break;
    }
    AfterRecord();
  }

 private:
  int32_t X(int32_t x) const {
    return TruncToInt(TruncToInt(p_.ScaleX * (double(x) - p_.PageMinX - std::trunc(p_.OffsetX))) + double(p_.X));
  }
  int32_t Y(int32_t y) const {
    return TruncToInt(TruncToInt((double(y) - p_.PageMinY - std::trunc(p_.OffsetY)) * p_.ScaleY) + double(p_.Y));
  }

  void ScaleFont(LONG* width, LONG* height) const {
    *width = TruncToInt(*width * p_.ScaleX);
    *height = TruncToInt(*height * p_.ScaleY);
    // A font rounded down to nothing would vanish, and a height of 0 would ask for the default size.
    if (*height > -2 && *height < 2) *height = *height < 0 ? -2 : 2;
  }

  void ReplaceFont(HFONT font) {
    if (font == nullptr) return;
    SelectObject(dc_, font);
    DeleteObject(font_);
    font_ = font;
  }

  void DrawRun(uint32_t code, const uint8_t* record, size_t length) {
    TextRun run;
    if (!ReadRun(code, record, length, &run)) return;
    const int x = X(run.x), y = Y(run.y);
    const UINT count = static_cast<UINT>(run.wide ? run.utf16.size() : run.ansi.size());
    if (code == CTextBlock::kAnsiText) {
      TextOutA(dc_, x, y, run.ansi.data(), int(count));
      return;
    }
    if (code == CTextBlock::kWideText) {
      TextOutW(dc_, x, y, run.utf16.data(), int(count));
      return;
    }
    // Fewer advances than characters cannot space the run: it keeps its natural spacing then, as
    // when the scaled advances cannot be had.
    std::unique_ptr<INT[]> scaled;
    if (run.advanceCount >= static_cast<int32_t>(count) && count > 0) {
      std::vector<INT> advances = RunAdvances(run);
      scaled = ScaleAdvances(run.advanceCount, advances.data(), p_.ScaleX, true);
    }
    if (run.wide)
      ExtTextOutW(dc_, x, y, 0, nullptr, run.utf16.data(), count, scaled.get());
    else
      ExtTextOutA(dc_, x, y, 0, nullptr, run.ansi.data(), count, scaled.get());
  }

  void AfterRecord() {
    if (remakePen_) {
      remakePen_ = false;
      if (!p_.KeepColors) penColor_ = ApplyContrastRule(penColor_, p_.BackgroundColor);
      if (HPEN pen = CreatePen(penStyle_, penWidth_, penColor_)) {
        SelectObject(dc_, pen);
        DeleteObject(pen_);
        pen_ = pen;
      }
    }
    if (remakeBrush_) {
      remakeBrush_ = false;
      if (!p_.KeepColors) fillColor_ = ApplyContrastRule(fillColor_, p_.BackgroundColor);
      if (HBRUSH brush = CreateSolidBrush(fillColor_)) {
        SelectObject(dc_, brush);
        DeleteObject(brush_);
        brush_ = brush;
      }
    }
  }

  const BlockDrawParams& p_;
  HDC dc_;
  COLORREF penColor_ = 0;
  COLORREF fillColor_ = 0;
  int32_t penStyle_ = PS_SOLID;
  int32_t penWidth_ = 0;
  bool remakePen_ = false;
  bool remakeBrush_ = false;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};

}  // namespace

std::unique_ptr<INT[]> ScaleAdvances(int count, const INT* advances, double factor, bool carry) {
  if (count <= 0 || advances == nullptr) return nullptr;
  std::unique_ptr<INT[]> scaled(new (std::nothrow) INT[static_cast<size_t>(count)]);
  if (!scaled) return nullptr;
  double remainder = 0.0;
  for (int i = 0; i < count; ++i) {
    const double value = advances[i] * factor + remainder;
    scaled[i] = TruncToInt(value);
    remainder = carry && std::isfinite(value) ? value - std::trunc(value) : 0.0;
  }
  return scaled;
}

HRESULT CTextBlock::ReadHeader(ContentRecordSource& source) {
  return source.ReadBytes(HeaderBytes.data(), HeaderBytes.size()) ? S_OK : E_FAIL;
}

HRESULT CTextBlock::AddDataRecord(int32_t code, const uint8_t* bytes, size_t length) {
  if (code != kDataRecordCode) return E_INVALIDARG;
  ContentChunk data;
  HRESULT hr = ReadContentData(bytes, length, &data);
  if (SUCCEEDED(hr)) AddData(std::move(data));
  return hr;
}

int CTextBlock::AddData(ContentChunk chunk) {
  chunks_.push_back(std::move(chunk));
  return 0;
}

int CTextBlock::Draw(const BlockDrawParams& params) const {
  if (chunks_.empty()) return 1;
  if (!Enabled || params.Dc == nullptr) return 0;
  TextPass pass(params);
  for (const ContentChunk& chunk : chunks_) {
    records::WalkRecords(chunk, [&](uint32_t code, const uint8_t* record, size_t length) {
      pass.Record(code, record, length);
      return true;
    });
  }
  return 0;
}

int CTextBlock::ExtractText(std::string& text) const {
  if (chunks_.empty()) return 1;
  for (const ContentChunk& chunk : chunks_) {
    records::WalkRecords(chunk, [&](uint32_t code, const uint8_t* record, size_t length) {
      TextRun run;
      if (IsTextCode(code) && ReadRun(code, record, length, &run)) {
        text += RunUtf8(run);
        text += ' ';
      }
      return true;
    });
  }
  return 0;
}

HRESULT CTextBlock::ExtractTextBstr(BSTR* text) const {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  if (chunks_.empty()) return 1;
  std::u16string all;
  try {
    for (const ContentChunk& chunk : chunks_) {
      records::WalkRecords(chunk, [&](uint32_t code, const uint8_t* record, size_t length) {
        TextRun run;
        if (IsTextCode(code) && ReadRun(code, record, length, &run)) {
          all += run.wide ? run.utf16 : MultiByteToUtf16(CP_ACP, run.ansi);
          all += u' ';
        }
        return true;
      });
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *text = BstrFromUtf16(all);
  return *text != nullptr ? 0 : E_OUTOFMEMORY;
}

HRESULT CTextBlock::FindText(std::string_view pattern, bool match_case, bool whole_words, int32_t* left,
                             int32_t* top, int32_t* right, int32_t* bottom) const {
  if (chunks_.empty()) return 1;
  LOGFONTA ansi_font = DefaultFontA();
  LOGFONTW wide_font = DefaultFontW();
  TextRun hit;
  bool found = false;
  // One run and one text buffer for the whole search: their room is kept from run to run.
  TextMatcher matcher(pattern, match_case, whole_words);
  TextRun run;
  std::string utf8;
  for (const ContentChunk& chunk : chunks_) {
    const bool walked = records::WalkRecords(chunk, [&](uint32_t code, const uint8_t* record, size_t length) {
      if (code == kAnsiFont && length >= 8 + kLogFontASize) {
        ansi_font = ReadLogFontA(record + 8);
      } else if (code == kWideFont && length >= 8 + kLogFontWSize) {
        wide_font = ReadLogFontW(record + 8);
      } else if (code == kAnsiTextAdvances || code == kWideTextAdvances) {
        // Runs without advances are only placed text (headers, numbering) and are not searched.
        if (!ReadRun(code, record, length, &run)) return true;
        // A narrow run of ASCII is its own UTF-8: matched in the record's bytes, converted otherwise.
        std::optional<bool> ascii = run.wide ? std::nullopt : matcher.MatchesAscii(run.ansi);
        if (ascii ? *ascii : matcher.Matches(RunText(run, &utf8))) {
          hit = std::move(run);
          found = true;
          return false;
        }
      }
      return true;
    });
    if (!walked) break;
  }
  if (!found) return E_FAIL;

  HDC dc = GetDC(nullptr);
  HFONT font = hit.wide ? CreateFontIndirectW(&wide_font) : CreateFontIndirectA(&ansi_font);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextAlign(dc, TA_BASELINE);
  SetTextJustification(dc, 0, 0);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  int64_t width = 0;
  if (hit.advanceCount > 0) {
    for (int32_t i = 0; i < hit.advanceCount; ++i) width += I32(hit.advances + 4 * size_t(i));
  } else {
    const DWORD extent = hit.wide ? GetTabbedTextExtentW(dc, hit.utf16.data(), int(hit.utf16.size()), 0, nullptr)
                                  : GetTabbedTextExtentA(dc, hit.ansi.data(), int(hit.ansi.size()), 0, nullptr);
    width = int64_t(extent & 0xFFFF) + metrics.tmOverhang;
  }
  int64_t height = metrics.tmHeight;
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  SelectObject(dc, old_font);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);

  // The reference point lies on the baseline.
  const int64_t x1 = hit.x, y1 = int64_t(hit.y) - metrics.tmAscent;
  const int64_t x2 = x1 + width - 1, y2 = y1 + height - 1;
  auto clamp = [](int64_t v) { return TruncToInt(static_cast<double>(v)); };
  if (left) *left = clamp(x1 < x2 ? x1 : x2);
  if (right) *right = clamp(x1 < x2 ? x2 : x1);
  if (top) *top = clamp(y1 < y2 ? y1 : y2);
  if (bottom) *bottom = clamp(y1 < y2 ? y2 : y1);
  return 0;
}

}  // namespace lumen::control
