/*
 * Walks a display list in order and turns its items into calls on one sheet block. Colour and
 * line-type items change the block and font items change the SheetTextState, and what follows is
 * drawn with the last values set, so items must not be reordered. Texts, notes and diameter
 * symbols share one path: a height from the state, a placement in sheet units, then an outline
 * drawn by CTTF and a searchable box over it. Code that reads fixed positions of an item's arrays
 * checks their lengths first and skips an item that is too short.
 */
#include "sheet_items.h"

#include <cmath>
#include <vector>

#include "kernel/ascii_text.h"
#include "kernel/unicode.h"
#include "oleauto/bstr.h"
#include "sheet_units.h"
#include "text_outline.h"

namespace lumen::solidworks {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Texts of a metre or more are not drawn.
constexpr double kTallestText = 100000.0;
// Above the baseline of view texts and notes, in text heights.
constexpr double kViewTextRaise = 0.15;
const std::string kDiameterSign = "\u00D8";

const LONG kCenterDashes[] = {800, 100, 10, 100};
const LONG kPhantomDashes[] = {100, 100, 10, 100, 10, 100};

// Names match without regard to ASCII case; any other name, also an empty one, resets the block to
// line style 0. The counts passed must equal the lengths of the dash arrays.
void SetLineType(IKvSheetBlock* block, const std::string& name) {
  if (EqualsAsciiNoCase(name, "CENTER"))
    block->SetDashPattern(4, kCenterDashes);
  else if (EqualsAsciiNoCase(name, "PHANTOM"))
    block->SetDashPattern(6, kPhantomDashes);
  else
    block->SetLineStyle(0);
}

// The block takes x and y interleaved but counts points, not numbers: 3 points fill 6 LONGs and
// are passed as 3.
void AddPolyline(IKvSheetBlock* block, const std::vector<mgVector_c>& points, SHORT closed) {
  std::vector<LONG> flat;
  flat.reserve(points.size() * 2);
  for (const mgVector_c& p : points) flat.push_back(SheetUnits(p.x)), flat.push_back(SheetUnits(p.y));
  block->AddPolyline(LONG(points.size()), flat.data(), closed);
}

// A text drawn through the outline class and then marked for searching by its box.
struct TextPlacement {
  // x, y and h are in sheet units, not metres.
  double x, y, h, angle;
  bool centre;
};

// The text has to be drawn before the box is read, since the box is that of the outline just
// drawn.
void DrawOutlinedText(IKvSheetBlock* block, const TextPlacement& at,
                      const std::string& text, CTTF* outline) {
  outline->DrawText(at.x, at.y, at.h, at.angle, text, 1.0, block, at.centre);
  const CTTF::Box& box = outline->OutlineBox();
  // A text that drew no outline has no box to be found in: its reset box would stretch the sheet's
  // bounds over the whole coordinate range.
  if (box.left > box.right) return;
  Bstr name(text);
  block->AddText(box.left, box.bottom, box.right, box.top, 0, 0, 0, 0, name.get());
}

// A height a text may be drawn at: below a metre, and no taller downwards (a negative height being
// an em height).
bool DrawableHeight(double h) { return std::isfinite(h) && h < kTallestText && h >= -kTallestText; }

void DrawTextItem(const uoDisplayItem_c& item, IKvSheetBlock* block, SheetMode mode, SheetTextState* state) {
  // Raised before the checks, so a text that is then skipped still marks the drawing searchable.
  state->searchable = true;
  const double h = EffectiveTextHeight(*state, false);
  if (!DrawableHeight(h) || item.points_.empty() || item.reals_.size() < 2 || item.integers_.empty() ||
      item.texts_.empty())
    return;
  TextPlacement at{item.points_[0].x * kSheetUnitsPerMetre, item.points_[0].y * kSheetUnitsPerMetre, h,
                   item.reals_[1], false};
  const int32_t code = item.integers_[0];
  CTTF outline;
  outline.SetFace(state->face);
  // On a sheet, codes 0, 3 and 5 lower the text by its height and code 2 by half of it. With h 500
  // and y 10000, code 0 gives 9500 and code 2 gives 9750.
  if (mode == SheetMode::kSheet) {
    if (code == 0 || code == 5 || code == 3) at.y -= h;
    if (code == 2) at.y -= h / 2;
    if (code == 3) {
      // Code 3 also moves the text left by its whole width. The width is taken over code points,
      // so the UTF-8 text is decoded first; NextUtf8CodePoint advances i, which is why the loop
      // has no step of its own.
      std::u32string all;
      for (size_t i = 0; i < item.texts_[0].size();) all.push_back(NextUtf8CodePoint(item.texts_[0], &i));
      at.x -= double(outline.TextWidth(all, h));
    }
    at.centre = code == 5 || code == 2;
  } else {
    // Views lower the text by the same codes, then raise it: code 0 with h 500 and y 10000 gives
    // 9500 + 75 = 9575. Neither centring nor the shift by width applies here.
    if (code == 0 || code == 3 || code == 5) at.y -= h;
    if (code == 2) at.y -= h / 2;
    at.y += kViewTextRaise * h;
  }
  DrawOutlinedText(block, at, item.texts_[0], &outline);
}

// A note has no placement code, is placed alike on sheets and views, and takes its angle from the
// first real, where a text item uses the second.
void DrawNote(const uoDisplayItem_c& item, IKvSheetBlock* block, SheetTextState* state) {
  state->searchable = true;
  const double h = EffectiveTextHeight(*state, false);
  if (!DrawableHeight(h) || item.points_.empty() || item.reals_.empty() || item.texts_.empty()) return;
  const TextPlacement at{item.points_[0].x * kSheetUnitsPerMetre,
                         item.points_[0].y * kSheetUnitsPerMetre + kViewTextRaise * h, h, item.reals_[0], false};
  CTTF outline;
  outline.SetFace(state->face);
  DrawOutlinedText(block, at, item.texts_[0], &outline);
}

// Only an item whose second text is "DIAM" draws; the sign itself is fixed and not taken from the
// item. It stands a full text height above its point, at the smaller scale for symbols.
void DrawDiameterSymbol(const uoDisplayItem_c& item, IKvSheetBlock* block, SheetTextState* state) {
  state->searchable = true;
  if (item.texts_.size() < 2 || item.texts_[1] != "DIAM") return;
  const double h = EffectiveTextHeight(*state, true);
  if (!DrawableHeight(h) || item.points_.empty() || item.reals_.empty()) return;
  const TextPlacement at{item.points_[0].x * kSheetUnitsPerMetre, item.points_[0].y * kSheetUnitsPerMetre + h, h,
                         item.reals_[0], false};
  CTTF outline;
  outline.SetFace(state->face);
  DrawOutlinedText(block, at, kDiameterSign, &outline);
}

void SetFont(const uoDisplayItem_c& item, SheetTextState* state) {
  if (item.texts_.empty() || item.reals_.empty() || item.integers_.empty()) return;
  state->face = item.texts_[0];
  // Kind 14 changes only the face and leaves height and size as they were.
  if (item.kind_ != 10) return;
  const double height = item.reals_[0];
  const int32_t size = item.integers_[0];
  // A height of -1.0 beside a nonzero size means that the size counts. The height is then stored
  // as 0, because EffectiveTextHeight looks at the size only when the height is 0.
  if (size != 0 && height == -1.0) {
    state->size = size;
    state->height = 0.0;
  } else {
    state->height = height;
  }
}

void DrawItem(const uoDisplayItem_c& item, IKvSheetBlock* block, SheetMode mode, SheetTextState* state) {
  const auto& p = item.points_;
  switch (item.kind_) {
    case 2: {
      SheetArc arc;
      if (ArcOfItem(item, &arc)) block->AddArc(arc.cx, arc.cy, arc.radius, arc.radius, arc.start, arc.sweep, 0);
      break;
    }
    case 4:
      if (p.size() >= 2) block->AddLine(SheetUnits(p[0].x), SheetUnits(p[0].y), SheetUnits(p[1].x), SheetUnits(p[1].y));
      break;
    case 5: AddPolyline(block, p, 0); break;
    case 6: AddPolyline(block, p, 1); break;
    case 7: DrawTextItem(item, block, mode, state); break;
    // The same colour goes to lines and fill, so that filled shapes match the strokes around them.
    // It is the third integer here but the first in kind 12, which sets the line type too.
    case 9:
      if (item.integers_.size() >= 3) {
        const auto colour = static_cast<COLORREF>(item.integers_[2]);
        block->SetColor(colour);
        block->SetFillColor(colour);
      }
      break;
    case 10:
    case 14: SetFont(item, state); break;
    case 12:
      if (!item.integers_.empty() && !item.texts_.empty()) {
        const auto colour = static_cast<COLORREF>(item.integers_[0]);
        block->SetColor(colour);
        block->SetFillColor(colour);
        SetLineType(block, item.texts_[0]);
      }
      break;
    case 18: DrawNote(item, block, state); break;
    // On a sheet this kind does nothing at all, not even raise the searchable mark.
    case 19:
      if (mode == SheetMode::kView) DrawDiameterSymbol(item, block, state);
      break;
    default: break;  // kinds that draw nothing
  }
}

}  // namespace

// A set height wins, and a negative one passes through with its sign. Otherwise a size of 12 gives
// about 555.6 units for text and 416.7 for the diameter symbol.
double EffectiveTextHeight(const SheetTextState& state, bool diameterSymbol) {
  if (state.height != 0.0) return state.height * kSheetUnitsPerMetre;
  const double perPoint = diameterSymbol ? double(0.00034722223f) : double(0.00046296295f);
  return double(state.size) * perPoint * kSheetUnitsPerMetre;
}

// Points 0 to 3 are start, end, centre and normal. The radius comes from the start point alone;
// the end point gives only a direction, so it need not lie on the circle.
bool ArcOfItem(const uoDisplayItem_c& item, SheetArc* arc) {
  if (item.points_.size() < 4) return false;
  const mgVector_c &from = item.points_[0], &to = item.points_[1], &centre = item.points_[2], &normal = item.points_[3];
  const double dx0 = from.x - centre.x, dy0 = from.y - centre.y;
  if (dx0 == 0 && dy0 == 0) return false;
  const double radius = std::hypot(dx0, dy0) * kSheetUnitsPerMetre;
  double start = std::atan2(dy0, dx0);
  const double dx1 = to.x - centre.x, dy1 = to.y - centre.y;
  if (dx1 == 0 && dy1 == 0) return false;
  double end = std::atan2(dy1, dx1);
  // atan2 answers from -pi to pi; both angles are moved into 0 to two pi so that the sweep can be
  // taken by comparing them.
  if (start < 0) start += kTwoPi;
  if (end < 0) end += kTwoPi;
  // An arc that passes angle zero needs the second form: from 270 to 90 degrees it gives 90 + (360
  // - 270) = 180.
  double sweep = start <= end ? end - start : end + (kTwoPi - start);
  // Arcs that run clockwise are drawn from their end.
  if (normal.z == -1.0 && sweep > 0) {
    // From 0 to 90 degrees, the sweep of 90 becomes a start of 90 and a sweep of 270.
    start = end;
    sweep = kTwoPi - sweep;
  }
  // Equal start and end directions mean a full circle. The clockwise branch leaves a zero sweep
  // alone, so such a circle gets here in either direction.
  if (sweep == 0) sweep = kTwoPi;
  *arc = {SheetUnits(centre.x), SheetUnits(centre.y), TruncateToSheet(radius), float(start / kRadiansPerDegree),
          float(sweep / kRadiansPerDegree)};
  return true;
}

void DrawSheetItems(const suDynList& list, IKvSheetBlock* block, SheetMode mode, SheetTextState* state) {
  for (const uoDisplayItem_c& item : list.items_) DrawItem(item, block, mode, state);
}

}  // namespace lumen::solidworks
