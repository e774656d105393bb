#include "display_list_header.h"

#include <string>

#include "archive_containers.h"
#include "archive_context.h"
#include "display_items.h"
#include "geometry_values.h"
#include "line_fonts.h"
#include "model_environment.h"

namespace lumen::solidworks {

namespace {

// The smallest stored entry: an int32, two transforms without a matrix (34 bytes each), two int32 and
// a null reference.
constexpr uint64_t kMinEntryBytes = 82;

void SkipDisplayItems(ArchiveReader& ar) {
  suDynList items;
  items.Serialize(ar);
}

void ReadDisplayListEntry(ArchiveReader& ar, int32_t v) {
  mgXform_c transform;
  ar.ReadLong();
  transform.Read(ar);
  transform.Read(ar);
  if (v > 2998) ar.ReadString();
  ar.ReadLong();
  ar.ReadLong();
  if (v > 2374) ar.ReadLong();
  ar.ReadObject();
  if (v > 772) SkipDisplayItems(ar);
}

}  // namespace

DisplayListHeader ReadDisplayListHeader(ArchiveReader& ar) {
  DisplayListHeader header;
  const int32_t v = FileVersionOf(ar);
  header.displayed = ar.ReadLong() != 0;
  if (!header.displayed) return header;
  const int32_t entries = ar.ReadLong();
  if (entries < 0) ar.Fail(ArchiveErrorKind::kGeneric, "display lists of " + std::to_string(entries) + " entries");
  ar.RequireElements(static_cast<uint64_t>(entries), kMinEntryBytes);
  mgBBox_c box;
  box.Read(ar);
  // Files of version 6000 and 7000 store one more double after the box (1000.0 in every one seen: the
  // model's millimetres per metre); earlier versions' gate is not known.
  if (v >= kCorpusFieldsVersion) ar.ReadDouble();
  if (v < 773) SkipDisplayItems(ar);
  ar.ReadObjectOf<uiUserModelEnv_c>();
  if (v > 766) ar.ReadObjectOf<uiLineFontMgr_c>();
  if (v > 3228) {
    mgXform_c transform;
    transform.Read(ar);
  }
  for (int32_t i = 0; i < entries; ++i) ReadDisplayListEntry(ar, v);
  header.tessellated = ar.ReadLong() != 0;
  if (!header.tessellated) return header;
  ReadObArrayMember(ar);
  header.visual = ar.ReadObjectOf<moVisualProperties_c>();
  return header;
}

}  // namespace lumen::solidworks
