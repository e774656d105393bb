// The symbol tags of drawing texts: the characters that stand for them and the geometric-tolerance
// marks that no font character covers.
#include <cmath>
#include <string>

#include "sheet_units.h"
#include "text_outline.h"

namespace lumen::solidworks::drawing_symbols {

namespace {

// A figure is drawn beside replaced text: kMmc and kFmc put a circle round the letter that takes
// the tag's place, and the others fill the room of a blank.
enum class Mark { kNone, kPosition, kMmc, kFmc, kTotalRunout, kPerpendicularity };

// One tag, the text that takes its place, and the figure to draw as well; kNone means the text
// alone does the work.
struct Tag {
  const char32_t* tag;
  const char32_t* text;
  Mark mark;
};

// In the order they are replaced.
constexpr Tag kTags[] = {
    {U"<MOD-DEG>", U"'", Mark::kNone},           {U"<HOLE-DEPTH>", U"'", Mark::kNone},
    {U"<MOD-DIAM>", U"\u00D8", Mark::kNone},     {U"<MOD-CL>", U"'", Mark::kNone},
    {U"<MOD-PM>", U"\u00B1", Mark::kNone},       {U"<GTOL-PARA>", U"//", Mark::kNone},
    {U"<GTOL-POSI>", U" ", Mark::kPosition},     {U"<MOD-MMC>", U"M", Mark::kMmc},
    {U"<MOD-FMC>", U"S", Mark::kFmc},            {U"<GTOL-TRUN>", U" ", Mark::kTotalRunout},
    {U"<GTOL-PERP>", U" ", Mark::kPerpendicularity}, {U"<HOLE-SINK>", U" ", Mark::kNone},
    {U"<GTOL-FLAT>", U" ", Mark::kNone},         {U"<GTOL-SORUN>", U" ", Mark::kNone},
    {U"<GTOL-SPROF>", U" ", Mark::kNone},        {U"<HOLE-SPOT>", U" ", Mark::kNone},
};

constexpr double kBarbAngle = 0.19634954084936207;      // π/16
// Measured from the tip back along the shaft: towards smaller x and y, so the head lies on the
// 45-degree strokes of the total-runout mark.
constexpr double kRunoutDirection = 3.9269908169872414;  // 5π/4

void Line(IKvSheetBlock* block, double x1, double y1, double x2, double y2) {
  block->AddLine(TruncateToSheet(x1), TruncateToSheet(y1), TruncateToSheet(x2), TruncateToSheet(y2));
}

void Circle(IKvSheetBlock* block, double cx, double cy, double r) {
  block->AddCircle(TruncateToSheet(cx), TruncateToSheet(cy), TruncateToSheet(r), 0);
}

// The circle of the material-condition marks, its origin moved first.
void ConditionCircle(IKvSheetBlock* block, MarkOrigin* o, double left) {
  // The move stays in the caller's origin, so marks drawn later for the same line start from the
  // moved point. With h = 10 and left = 0.2 the origin goes 2 left and 2 down in value, r is 5.5,
  // and the centre lands 3.5 beyond the old origin on both axes.
  o->x -= left * o->h;
  o->y -= 0.2 * o->h;
  const double r = o->h / 2 * 1.1;
  Circle(block, o->x + r, o->y + r, r);
}

void DrawMark(Mark mark, MarkOrigin* o, IKvSheetBlock* block) {
  const double x = o->x, y = o->y, h = o->h;
  switch (mark) {
    case Mark::kNone: break;
    case Mark::kPosition:
      // The radius is 0.4 h, while the two lines of the cross run the full h, so each end sticks
      // out by 0.1 h.
      Circle(block, x + h / 2, y + h / 2, h / 2 - 2 * 0.05 * h);
      Line(block, x, y + h / 2, x + h, y + h / 2);
      Line(block, x + h / 2, y, x + h / 2, y + h);
      break;
    case Mark::kMmc: ConditionCircle(block, o, 0.2); break;
    case Mark::kFmc: ConditionCircle(block, o, 0.3); break;
    case Mark::kTotalRunout:
      // The base is h wide, but the second stroke ends at x + 2h, so this mark takes twice the
      // width of the others.
      Line(block, x, y, x + h, y);
      Line(block, x, y, x + h, y + h);
      Line(block, x + h, y, x + 2 * h, y + h);
      AddArrowhead(block, x + 2 * h, y + h, 0.6 * h, kRunoutDirection, true, false);
      AddArrowhead(block, x + h, y + h, 0.6 * h, kRunoutDirection, true, false);
      break;
    case Mark::kPerpendicularity:
      Line(block, x, y, x + h, y);
      Line(block, x + h / 2, y, x + h / 2, y + h);
      break;
  }
}

void ReplaceAll(std::u32string* line, std::u32string_view tag, std::u32string_view text) {
  // The search goes on behind the inserted text, so what was put in is not searched again for the
  // same tag.
  for (size_t at = 0; (at = line->find(tag, at)) != std::u32string::npos; at += text.size())
    line->replace(at, tag.size(), text);
}

}  // namespace

void ReplaceTags(std::u32string* line, MarkOrigin* origin, IKvSheetBlock* block) {
  // Tags are looked for in the text as it was given, so no replacement can bring about a mark that
  // the caller's text did not ask for.
  const std::u32string given = *line;
  for (const Tag& tag : kTags) {
    if (given.find(tag.tag) == std::u32string::npos) continue;
    ReplaceAll(line, tag.tag, tag.text);
    DrawMark(tag.mark, origin, block);
  }
}

void AddArrowhead(IKvSheetBlock* block, double tipX, double tipY, double length, double direction, bool filled,
                  bool outlined) {
  // `length` is measured along the barb, not along the shaft. A tip at 0, 0 with direction 0 and
  // length 100 has its barbs at about 98.1, 19.5 and 98.1, -19.5.
  const LONG b1x = TruncateToSheet(tipX + length * std::cos(direction + kBarbAngle));
  const LONG b1y = TruncateToSheet(tipY + length * std::sin(direction + kBarbAngle));
  const LONG b2x = TruncateToSheet(tipX + length * std::cos(direction - kBarbAngle));
  const LONG b2y = TruncateToSheet(tipY + length * std::sin(direction - kBarbAngle));
  const LONG tx = TruncateToSheet(tipX), ty = TruncateToSheet(tipY);
  // Filling wins over the outline. The outline repeats its first barb to close the triangle; with
  // neither flag set the three points below leave an open V. The counts passed are points, each of
  // two LONGs.
  if (!filled && outlined) {
    const LONG points[] = {b1x, b1y, tx, ty, b2x, b2y, b1x, b1y};
    block->AddPolyline(4, points, 0);
    return;
  }
  const LONG points[] = {b1x, b1y, tx, ty, b2x, b2y};
  block->AddPolyline(3, points, filled ? -1 : 0);
}

}  // namespace lumen::solidworks::drawing_symbols
