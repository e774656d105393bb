/*
 * Converts colours between decimal text, hexadecimal text and QColor; ColourOfText chains the
 * first two steps, and ColourDecimalText goes the other way.
 */
#include "host/colour_text.h"

#include <cstdint>

namespace lumen::host {

QString ColourHexText(const QString& decimal) {
  bool ok = false;
  const qlonglong value = decimal.trimmed().toLongLong(&ok);
  // Numbers outside the signed and unsigned 32-bit ranges also read as -1: "4294967296" gives
  // "FFFFFFFF".
  const uint32_t bits = ok && value >= INT32_MIN && value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0xFFFFFFFFu;
  return QString::number(bits, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

QColor HexToTColor(const QString& hex) {
  auto pair = [&](int at) {
    bool ok = false;
    const int v = hex.mid(at, 2).toInt(&ok, 16);
    return ok && v >= 0 ? v : 0;
  };
  const int blue = pair(0), green = pair(2), red = pair(4);
  return QColor(red, green, blue);
}

QColor ColourOfText(const QString& decimal) { return HexToTColor(ColourHexText(decimal)); }

QString ColourDecimalText(const QColor& colour) {
  // Red is the low byte: red 255, green 128, blue 0 gives "33023", hexadecimal "0080FF".
  const uint32_t colorref = static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
                            static_cast<uint32_t>(colour.blue()) << 16;
  return QString::number(colorref);
}

}  // namespace lumen::host
