#include "control/output/print_text.h"

#include <cstdlib>

#include "control/core/control_state.h"
#include "kernel/locale_info.h"
#include "kernel/system_time.h"

namespace lumen::control {

namespace {

constexpr size_t kSourceChars = 259;  // of the text with its variables
constexpr size_t kPartChars = 779;
constexpr size_t kValueChars = 259;

std::string FileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string DateText(DWORD flags, const SYSTEMTIME& when) {
  char text[kValueChars + 1] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, flags, &when, nullptr, text, int(sizeof text));
  return text;
}

std::string TimeText(DWORD flags, const SYSTEMTIME& when) {
  char text[kValueChars + 1] = {};
  GetTimeFormatA(LOCALE_USER_DEFAULT, flags, &when, nullptr, text, int(sizeof text));
  return text;
}

// The value of "&c", or nullopt-like false for a character that stands for itself.
bool Variable(char c, const PrintTextValues& v, const SYSTEMTIME& now, std::string* value) {
  switch (c) {
    case 'U': *value = v.user; return true;
    case 'F': *value = v.path; return true;
    case 'f': *value = FileNameOf(v.path); return true;
    case 'L':
    case 'l': *value = v.layout; return true;
    case 'v': *value = v.page_name; return true;
    case 'p': *value = std::to_string(v.page + 1); return true;
    case 'P': *value = std::to_string(v.page_count); return true;
    case 'd': *value = DateText(DATE_SHORTDATE, now); return true;
    case 'D': *value = DateText(DATE_LONGDATE, now); return true;
    case 't': *value = TimeText(0, now); return true;
    case 'T': *value = TimeText(TIME_FORCE24HOURFORMAT, now); return true;
    default: return false;
  }
}

HFONT PrinterFont(const LOGFONT& font, int escapement, const PrintTextArea& area) {
  LOGFONT printer = font;
  // Half the plain screen-to-printer conversion, truncated.
  printer.lfHeight = LONG(int64_t(font.lfHeight) * area.printer_dpi / (2 * int64_t(std::max(1, area.screen_ppi))));
  printer.lfEscapement = escapement * 10;
  return CreateFontIndirectA(&printer);
}

}  // namespace

std::array<std::string, 3> ExpandPrintText(std::string_view text, const PrintTextValues& values) {
  text = text.substr(0, kSourceChars);
  SYSTEMTIME now{};
  // The local clock, not UTC: a printed time is read as the time of the place it was printed in.
  GetLocalTime(&now);
  std::array<std::string, 3> parts;
  size_t part = 0;
  auto put = [&](std::string_view piece) {
    std::string& target = parts[part];
    target.append(piece.substr(0, std::min(piece.size(), kPartChars - std::min(kPartChars, target.size()))));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&' || i + 1 == text.size()) {
      put(text.substr(i, 1));
      continue;
    }
    const char c = text[++i];
    std::string value;
    if (c == 'b') {
      // A fourth part starts the right one again.
      if (part < 2) ++part;
      else parts[2].clear();
    } else if (Variable(c, values, now, &value)) {
      put(std::string_view(value).substr(0, kValueChars));
    } else {
      put(text.substr(i, 1));  // "&&" and "&" before any other character: that character
    }
  }
  return parts;
}

void DrawPrintText(bool draw, HDC dc, int escapement, COLORREF color, int x, int y, const std::string& text,
                   const LOGFONT& font, const PrintTextArea& area, RECT* box) {
  HFONT printer = PrinterFont(font, escapement, area);
  // Whatever the page's drawing left on the DC, texts are placed by their top left corner.
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SelectObject(dc, printer);
  if (draw) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOutA(dc, x, y, text.c_str(), int(text.size()));
  } else if (box) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    *box = {0, 0, size.cx, size.cy};
    if (font.lfItalic) {
      LOGFONT made{};
      GetObjectA(printer, sizeof made, &made);
      const LONG widen = std::labs(made.lfHeight);
      box->left -= widen;
      box->right += widen;
    }
  }
  RestoreDC(dc, saved);
  DeleteObject(printer);
}

void PlacePrintText(HDC dc, const std::string& text, const LOGFONT& font, COLORREF color, int horizontal,
                    int vertical, int angle, const PrintTextArea& area) {
  if (text.empty()) return;
  const int escapement = angle ? 360 - angle : 0;
  RECT box{};
  DrawPrintText(false, dc, escapement, color, 0, 0, text, font, area, &box);
  const int width = box.right, height = box.bottom;
  const int x = horizontal == 1 ? (area.width - width) / 2 : horizontal == 2 ? area.width - width : 0;
  const int y = vertical == 1 ? (area.height - height) / 2 : vertical == 2 ? area.height - height : 0;
  DrawPrintText(true, dc, escapement, color, x, y, text, font, area, nullptr);
}

void PrintHeaderFooter(HDC dc, const CControlState& state, const PrintTextValues& values, const PrintTextArea& area) {
  auto line = [&](const std::string& text, const LOGFONT& font, int vertical) {
    const std::array<std::string, 3> parts = ExpandPrintText(text, values);
    for (int h = 0; h < 3; ++h) PlacePrintText(dc, parts[size_t(h)], font, RGB(0, 0, 0), h, vertical, 0, area);
  };
  if (state.EnableHeader) line(state.HeaderText, state.HeaderFont, 0);
  if (state.EnableFooter) line(state.FooterText, state.FooterFont, 2);
}

void PrintWatermark(HDC dc, const CControlState& state, const PrintTextValues& values, const PrintTextArea& area) {
  if (!state.EnableWaterMark) return;
  const std::array<std::string, 3> parts = ExpandPrintText(state.WatermarkText, values);
  PlacePrintText(dc, parts[0], state.WaterMarkFont, state.WaterMarkColor, 1, state.WatermarkPosition,
                 state.WatermarkRotation * 45, area);
}

PrintTextArea PrinterTextArea(const CControlState& state) {
  return {state.PrintPageWidth, state.PrintPageHeight, state.PrinterDpiX, state.ScreenDpi};
}

}  // namespace lumen::control
