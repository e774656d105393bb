// The colour texts of the host's pen-table and layers lists: a colour is kept as the decimal text of
// its COLORREF, whose hexadecimal form, written with six digits, reads BBGGRR.
#pragma once

#include <QColor>
#include <QString>

namespace lumen::host {

// The decimal text written as hexadecimal, at least six upper-case digits; a negative number in its
// 32-bit two's complement form (-1 gives "FFFFFFFF"). A text that is no number reads as -1.
QString ColourHexText(const QString& decimal);
// Six (or more) hexadecimal digits BBGGRR as a colour: digits 1-2 blue, 3-4 green, 5-6 red. A pair that
// is not hexadecimal counts 0.
QColor HexToTColor(const QString& hex);
// The colour a row's colour text stands for (the swatch the lists paint).
QColor ColourOfText(const QString& decimal);
// A chosen colour as the decimal text of its COLORREF.
QString ColourDecimalText(const QColor& colour);

}  // namespace lumen::host
