// The records of a drawing's "DisplayLists" stream: the head before the sheets (transforms, the unit
// names of later files, line styles, line fonts, layers and a number list), each sheet's display items
// and name, each view's bucket, transforms, sheet and display values. Only what is drawn is kept;
// the other fields are read for their sizes.
#pragma once

#include <cstdint>
#include <string>

#include "archive.h"
#include "display_items.h"
#include "geometry_values.h"
#include "line_fonts.h"
#include "view_bucket.h"

namespace lumen::solidworks {

// Reads the fields between the drawing flag and the sheet count; the line-font manager it answers
// (the table's, or null) is not used for drawing.
uiLineFontMgr_c* ReadDrawingHead(ArchiveReader& ar);

struct DrawingSheet {
  suDynList items;
  // Files of version 6000 and 7000: a second list after the sheet's fields, drawn after the first.
  suDynList laterItems;
  std::string name;  // empty when the file stores none
  // The paper, in metres, as files after version 766 store it: its height, then its width (an upright
  // A4 sheet stores 0.297, 0.21). Both 0 when the file stores none.
  double height = 0, width = 0;
  void Read(ArchiveReader& ar);
};

struct DrawingView {
  // The table's, or from version 6000 the view-bucket list's; null: the view is not drawn.
  uiViewBucket_c* bucket = nullptr;
  mgXform_c viewTransform;
  mgXform_c placement;
  int32_t sheetIndex = 0;
  int32_t displayMode = 0;  // 2: the fourth edge set is not drawn
  int32_t extraEdges = 0;   // non-zero: the seventh and eighth edge sets are drawn
  void Read(ArchiveReader& ar);
};

// A count read as an int32 that must be 0 or more and leave at least `minimum` bytes an element.
int32_t ReadStreamCount(ArchiveReader& ar, uint64_t minimum, const char* what);

}  // namespace lumen::solidworks
