// Colour texts read as BBGGRR, worked out by hand from the COLORREF layout (red in the low byte).
#include <gtest/gtest.h>

#include "host/colour_text.h"

namespace lumen::host {
namespace {

TEST(ColourText, DecimalTextsReadAsBlueGreenRedDigits) {
  struct Case {
    const char* decimal;
    const char* hex;
    QColor colour;
  };
  const Case cases[] = {
      {"255", "0000FF", QColor(255, 0, 0)},          // COLORREF red
      {"16711680", "FF0000", QColor(0, 0, 255)},     // blue
      {"4227072", "408000", QColor(0, 128, 64)},     // 0x408000: blue 40, green 80, red 00
      {"0", "000000", QColor(0, 0, 0)},
      {"-1", "FFFFFFFF", QColor(255, 255, 255)},     // a colour that did not fit: a white swatch
      {"4294967295", "FFFFFFFF", QColor(255, 255, 255)},
      {"not a number", "FFFFFFFF", QColor(255, 255, 255)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourHexText(c.decimal), c.hex) << c.decimal;
    EXPECT_EQ(ColourOfText(c.decimal), c.colour) << c.decimal;
  }
}

TEST(ColourText, AChosenColourComesBackFromItsText) {
  EXPECT_EQ(ColourDecimalText(QColor(0x12, 0x34, 0x56)), QString::number(0x563412));
  EXPECT_EQ(ColourOfText(ColourDecimalText(QColor(1, 2, 3))), QColor(1, 2, 3));
  // Pairs that are not hexadecimal count 0; a short text gives what its pairs hold.
  EXPECT_EQ(HexToTColor("zz10ff"), QColor(255, 16, 0));
  EXPECT_EQ(HexToTColor("80"), QColor(0, 0, 128));
}

}  // namespace
}  // namespace lumen::host
