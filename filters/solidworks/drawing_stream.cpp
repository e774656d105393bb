#include "drawing_stream.h"

#include "archive_containers.h"
#include "archive_context.h"
#include "feature_records.h"

namespace lumen::solidworks {

namespace {

void SkipDoubles(ArchiveReader& ar, int n) { ar.Skip(uint64_t(n) * 8); }

void SkipPoints(ArchiveReader& ar, const char* what) {
  const int32_t n = ReadStreamCount(ar, 24, what);
  ar.Skip(uint64_t(n) * 24);
}

// The view fields after its sheet and display values, none of them drawn.
void SkipViewTail(ArchiveReader& ar, int32_t v) {
  if (v > 1860) ar.Skip(8);
  if ((v > 776 && v < 2606) || v > 2757) {
    suObArray objects;
    objects.Serialize(ar);
  }
  if (v > 1336) {
    SkipDoubles(ar, 1);
    mgBBox_c box;
    box.Read(ar);
  }
  if (v > 1881 && ar.ReadLong() != 0) SkipDoubles(ar, 3);
  if (v > 2282) SkipPoints(ar, "view points");
  if (v > 2365) {
    const int32_t lists = ReadStreamCount(ar, 4, "view point lists");
    for (int32_t i = 0; i < lists; ++i) SkipPoints(ar, "view points");
    SkipPoints(ar, "view vectors");
  }
  if (v > 2606) SkipDoubles(ar, 4), ar.Skip(1 + 4);
  if (v > 2754) ar.Skip(4);
  if (v > 3291) ar.Skip(4);
  if (v > 3667) ar.Skip(4);
  if (v >= kCorpusFieldsVersion) {
    // Files of version 6000 and 7000: a rotation (9 doubles, the identity in the drawings seen), two
    // int32, the view's centre on the sheet, two doubles, its scale and two doubles, an int32, the
    // display state's name, four int32.
    SkipDoubles(ar, 9);
    ar.Skip(8);
    SkipDoubles(ar, 6);
    ar.Skip(4);
    ar.ReadString();
    ar.Skip(16);
  }
}

}  // namespace

int32_t ReadStreamCount(ArchiveReader& ar, uint64_t minimum, const char* what) {
  const int32_t n = ar.ReadLong();
  if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, std::string(what) + ": a count of " + std::to_string(n));
  ar.RequireElements(static_cast<uint64_t>(n), minimum);
  return n;
}

uiLineFontMgr_c* ReadDrawingHead(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  if (v > 776) {
    mgXform_c skipped;
    skipped.Read(ar);
    skipped.Read(ar);
  }
  if (v >= kCorpusFieldsVersion) ar.Skip(4);  // an int32, 0 in the files seen
  if (v >= kLaterCorpusFieldsVersion) {
    // The names of the units ("m", "mm", ... "Pa"), a count and the strings.
    const uint32_t n = ar.ReadCount();
    ar.RequireElements(n, 1);
    for (uint32_t i = 0; i < n; ++i) ar.ReadString();
  }
  if (v > 2607) ReadLineStyleTable(ar);
  uiLineFontMgr_c* fonts = v > 766 ? ar.ReadObjectOf<uiLineFontMgr_c>() : nullptr;
  if (v > 3159) ar.ReadObjectOf<uiLayerMgr_c>();
  if (v > 807) ar.Skip(uint64_t(ReadStreamCount(ar, 4, "number list")) * 4);
  return fonts;
}

void DrawingSheet::Read(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  items.Serialize(ar);
  height = width = 0;
  if (v > 766) {
    height = ar.ReadDouble();
    width = ar.ReadDouble();
  }
  name = v > 1330 ? ar.ReadString() : std::string();
  if (v > 3258) ar.Skip(4);
  if (v > 3287) ar.Skip(4);
  if (v >= kCorpusFieldsVersion) {
    mgXform_c skipped;
    skipped.Read(ar);
    ar.Skip(8);
    laterItems.Serialize(ar);
  }
}

void DrawingView::Read(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  // From version 6000 the bucket is stored apart, in the view-bucket list (view_bucket_lists.h).
  if (v < kCorpusFieldsVersion) bucket = ar.ReadObjectOf<uiViewBucket_c>();
  viewTransform.Read(ar);
  placement.Read(ar);
  ar.Skip(4);
  SkipDoubles(ar, 4);
  if (v > 2753) SkipDoubles(ar, 4);
  sheetIndex = ar.ReadLong();
  displayMode = extraEdges = 0;
  if (v > 766) {
    displayMode = ar.ReadLong();
    ar.Skip(4);
    extraEdges = ar.ReadLong();
  }
  SkipViewTail(ar, v);
}

}  // namespace lumen::solidworks
