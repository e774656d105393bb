// Header, footer and watermark of a printed sheet: texts with variables (file, page, date, ...) split
// into left, centre and right parts, placed in the sheet's printable area with the fonts of the print
// settings turned from screen into printer units.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gdi/gdi.h"

namespace lumen::control {

class CControlState;

// What the variables of a print text stand for.
struct PrintTextValues {
  std::string path;       // &F; &f is its last part
  std::string layout;     // &L, &l
  std::string page_name;  // &v
  int page = 0;           // 0-based; &p prints it 1-based
  int page_count = 0;     // &P
  std::string user;       // &U
};

// The printable area a text is placed in and the units of its font.
struct PrintTextArea {
  int width = 0, height = 0;  // dots
  int printer_dpi = 600;      // horizontal dots per inch of the printer
  int screen_ppi = 96;        // horizontal pixels per inch of the screen the fonts were chosen on
};

// The text with its variables replaced, as up to three parts (left, centre, right) split at "&b".
// Date and time are the local ones, read once.
std::array<std::string, 3> ExpandPrintText(std::string_view text, const PrintTextValues& values);

// Measures (draw false: `box` becomes 0, 0, width, height, widened by the font height on both sides
// for an italic font) or draws one line at (x, y) with the font turned to printer units and the
// escapement in degrees.
void DrawPrintText(bool draw, HDC dc, int escapement, COLORREF color, int x, int y, const std::string& text,
                   const LOGFONT& font, const PrintTextArea& area, RECT* box);

// Draws one text aligned in the area: horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle,
// 2 bottom; turned clockwise by `angle` degrees about the place of the unturned text.
void PlacePrintText(HDC dc, const std::string& text, const LOGFONT& font, COLORREF color, int horizontal,
                    int vertical, int angle, const PrintTextArea& area);

// The header and footer of the settings, and the watermark (its first part only), on one sheet.
void PrintHeaderFooter(HDC dc, const CControlState& state, const PrintTextValues& values, const PrintTextArea& area);
void PrintWatermark(HDC dc, const CControlState& state, const PrintTextValues& values, const PrintTextArea& area);

// The area of the printer metrics the state read last.
PrintTextArea PrinterTextArea(const CControlState& state);

}  // namespace lumen::control
