// Whole "DisplayLists" streams of drawings for the tests: sheets with their display items and names,
// views with their buckets of edge sets and annotations, written by the stored forms of a file
// version (3000 unless said; 1330 and older store no sheet names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_writer.h"

namespace lumen::solidworks::testing {

inline constexpr int32_t kDrawingVersion = 3000;

// One display item: its record size and kind, then the fields written by `fields`.
inline ArchiveWriter& Item(ArchiveWriter& w, int32_t kind, const ArchiveWriter& fields) {
  w.Long(int32_t(8 + fields.bytes().size())).Long(kind);
  return w.Raw(fields.bytes());
}

struct Xy {
  double x, y;
};

// Item fields at version 3000.
inline ArchiveWriter Point(ArchiveWriter w, Xy p) { return w.Doubles({p.x, p.y, 0.0}); }
inline ArchiveWriter LineItem(Xy a, Xy b) { return Point(Point({}, a), b).Long(0); }
inline ArchiveWriter ArcItem(Xy from, Xy to, Xy centre, double normalZ) {
  return Point(Point(Point({}, from), to), centre).Doubles({0, 0, normalZ}).Long(0);
}
inline ArchiveWriter PolylineItem(const std::vector<Xy>& points, bool closed) {
  ArchiveWriter w;
  if (closed) w.Long(0);
  w.Long(int32_t(points.size()));
  for (Xy p : points) w = Point(w, p);
  return w;
}
inline ArchiveWriter ColourItem(uint32_t colorref) { return ArchiveWriter().Long(0).Long(0).Dword(colorref).Long(0).Long(0).Long(0); }
inline ArchiveWriter LineTypeItem(uint32_t colorref, const std::string& name) {
  return ArchiveWriter().Dword(colorref).Long(0).String(name);
}
inline ArchiveWriter FontItem(double height, int32_t size, const std::string& face) {
  return ArchiveWriter().Double(height).Long(size).Doubles({0, 0}).Long(0).String(face).Doubles({1, 0});
}
inline ArchiveWriter TextItem(Xy anchor, double angle, int32_t placement, const std::string& text) {
  ArchiveWriter w = Point({}, anchor).Doubles({0, angle}).Long(placement).Long(0);
  return w.String(text).Long(0).Doubles({0, 0}).Word(0);
}
inline ArchiveWriter NoteItem(Xy anchor, double angle, const std::string& text) {
  return Point({}, anchor).Long(0).Double(angle).Long(0).String(text).Word(0);
}
inline ArchiveWriter SymbolItem(Xy anchor, double angle, const std::string& name) {
  return Point({}, anchor).Doubles({angle, 0}).String("").String(name);
}

// A list of items: the count, then the records.
struct Items {
  std::vector<std::pair<int32_t, ArchiveWriter>> records;
  Items& Add(int32_t kind, ArchiveWriter fields) {
    records.emplace_back(kind, std::move(fields));
    return *this;
  }
  void Write(ArchiveWriter& w) const {
    w.Count(uint32_t(records.size()));
    for (const auto& [kind, fields] : records) Item(w, kind, fields);
  }
};

struct SheetFixture {
  std::string name;
  Items items;
  double height = 0, width = 0;  // the paper in metres, stored height first
};

struct ViewFixture {
  bool bucket = true;  // false: a null bucket
  int32_t sheetIndex = 0;
  int32_t displayMode = 0, extraEdges = 1;
  int32_t dashValue = 0, greyValue = 0;  // the view bucket's values 1 and 4
  bool bucketTransform = false;          // the bucket holds its transform 1
  double viewShiftX = 0, placementShiftX = 0;
  // Sets 1 to 11, each a list of polylines of x, y points (stored as floats, z 0).
  std::vector<std::vector<std::vector<Xy>>> sets = std::vector<std::vector<std::vector<Xy>>>(11);
  Items annotations;
};

struct DrawingFixture {
  int32_t version = kDrawingVersion;
  std::vector<SheetFixture> sheets;
  std::vector<ViewFixture> views;
};

inline void WritePolylines(ArchiveWriter& w, int32_t v, const std::vector<std::vector<Xy>>& set) {
  w.Long(int32_t(set.size()));
  for (const auto& line : set) {
    w.Long(0).Long(0).Long(0).Long(int32_t(line.size()));
    for (Xy p : line) w.Float(float(p.x)).Float(float(p.y)).Float(0);
    if (v >= 761) w.Byte(0);
    if (v >= 916) w.Long(0);
    if (v >= 2079) w.Long(0);
    if (v >= 2102) w.Long(0);
    if (v >= 2749) w.Long(0);
    if (v >= 2771) w.Long(0);
    if (v >= 6000) w.Long(0);
  }
}

inline void WriteViewBucket(ArchiveWriter& w, int32_t v, const ViewFixture& view) {
  w.Object("uiViewBucket_c");
  w.Doubles({0, 0, 1}).Long(0).Long(0).Double(1).Long(25);
  if (v >= 1181) w.Long(0);
  const bool present[11] = {true, v >= 1858, true, true, true, true, true, true, v >= 1876, v >= 1876, v >= 2033};
  for (int s = 0; s < 11; ++s)
    if (present[s]) WritePolylines(w, v, view.sets[size_t(s)]);
  if (v >= 6000) w.Long(0).Long(0);  // two sets more, empty
  if (v < 2650) w.Long(0);
  if (v >= 596) view.annotations.Write(w);
  if (v >= 1216) w.Count(0);
  if (v >= 1236) w.Long(0);
  if (v >= 2650) w.Count(0);
  if (v >= 2771)
    for (int i = 0; i < 4 + (v >= 6000) + (v >= 7000); ++i) w.Long(0);
  w.Long(view.bucketTransform ? 1 : 0);
  if (view.bucketTransform) w.Transform({}, 1, 0, 0, 1);
  if (v >= 1290) w.Long(0);
  w.Long(view.dashValue).Long(0).Long(0).Long(view.greyValue).Long(0).Long(0).Long(1).Long(0);
  if (v >= 6000) w.Long(0);
  if (v >= 3217) w.Null();
}

// From version 6000 the bucket is not in the view record but in the view-bucket list.
inline void WriteView(ArchiveWriter& w, int32_t v, const ViewFixture& view) {
  if (v >= 6000)
    ;
  else if (view.bucket)
    WriteViewBucket(w, v, view);
  else
    w.Null();
  w.Transform({}, view.viewShiftX, 0, 0, 1).Transform({}, view.placementShiftX, 0, 0, 1);
  w.Long(0).Doubles({0, 0, 0, 0});
  if (v > 2753) w.Doubles({0, 0, 0, 0});
  w.Long(view.sheetIndex);
  if (v > 766) w.Long(view.displayMode).Long(0).Long(view.extraEdges);
  if (v > 1860) w.Long(0).Long(0);
  if ((v > 776 && v < 2606) || v > 2757) w.Count(0);
  if (v > 1336) w.Double(0).Doubles({0, 0, 0, 1, 1, 1, 0, 0, 0, 1});
  if (v > 1881) w.Long(0);
  if (v > 2282) w.Long(0);
  if (v > 2365) w.Long(0).Long(0);
  if (v > 2606) w.Doubles({0, 0, 0, 0}).Byte(0).Long(0);
  if (v > 2754) w.Long(0);
  if (v > 3291) w.Long(0);
  if (v > 3667) w.Long(0);
  if (v >= 6000) {
    w.Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1}).Long(1).Long(0).Doubles({0.1, 0.2, 0, 5, 0, 0}).Long(1);
    w.String("<Default>_Display State 1").Long(1).Long(0).Long(0).Long(0);
  }
}

inline std::vector<uint8_t> DrawingStream(const DrawingFixture& d) {
  const int32_t v = d.version;
  ArchiveWriter w;
  w.Long(1);
  if (v > 776) w.Transform({}, 0, 0, 0, 1).Transform({}, 0, 0, 0, 1);
  if (v >= 6000) w.Long(0);
  if (v >= 7000) w.Count(2).String("m").String("mm");
  if (v > 2607) w.Long(0);
  if (v > 766) w.Null();
  if (v > 3159) w.Null();
  if (v > 807) w.Long(0);
  w.Long(int32_t(d.sheets.size()));
  for (const SheetFixture& sheet : d.sheets) {
    sheet.items.Write(w);
    if (v > 766) w.Doubles({sheet.height, sheet.width});
    if (v > 1330) w.String(sheet.name);
    if (v > 3258) w.Long(0);
    if (v > 3287) w.Long(0);
    if (v >= 6000) {
      w.Transform({}, 0, 0, 0, 1).Long(1).Long(1);
      w.Count(0);
    }
  }
  if (v < 6000) w.Long(int32_t(d.views.size()));
  for (const ViewFixture& view : d.views) WriteView(w, v, view);
  if (v > 1860) w.Long(0);
  return w.bytes();
}

// The "VBLists" stream of a drawing of version 6000 or later: the count, then each view's bucket.
inline std::vector<uint8_t> ViewBucketListStream(const DrawingFixture& d) {
  ArchiveWriter w;
  w.Long(int32_t(d.views.size()));
  for (const ViewFixture& view : d.views) {
    if (view.bucket)
      WriteViewBucket(w, d.version, view);
    else
      w.Null();
  }
  return w.bytes();
}

}  // namespace lumen::solidworks::testing
