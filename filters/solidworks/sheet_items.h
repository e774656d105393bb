// The interpreter of a drawing's display items: lines, arcs, polylines, colours, line types, fonts,
// texts, notes and the diameter symbol of a sheet's or a view's list, drawn into one sheet block.
#pragma once

#include <string>

#include "display_items.h"
#include "interfaces/kv_blocks.h"

namespace lumen::solidworks {

// Sheet lists place text by their placement codes and centre it; view lists place it above its
// anchor and draw the diameter symbol.
enum class SheetMode { kSheet, kView };

// What font items set for the texts after them, for a whole drawing's read.
struct SheetTextState {
  std::string face = "Arial";
  double height = 0.0;  // metres; 0: from the size
  int32_t size = 0;
  bool searchable = false;  // raised by every text, note and symbol
};

// The height a text is drawn at, in sheet units: the font item's height, else its size in points of
// 1/2160 m (1/2880 m for the diameter symbol).
double EffectiveTextHeight(const SheetTextState& state, bool diameterSymbol);

// The arc of an arc item as a sheet block takes it; false when its start or end is its centre.
struct SheetArc {
  LONG cx, cy, radius;
  float start, sweep;  // degrees, counter-clockwise
};
bool ArcOfItem(const uoDisplayItem_c& item, SheetArc* arc);

// Draws the items of `list` in order into `block`.
void DrawSheetItems(const suDynList& list, IKvSheetBlock* block, SheetMode mode, SheetTextState* state);

}  // namespace lumen::solidworks
