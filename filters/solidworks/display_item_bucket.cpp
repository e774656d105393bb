#include "display_item_bucket.h"

#include <cstring>

#include "archive_context.h"

namespace lumen::solidworks {

namespace {

// int32 n, then n polyline records appended to `set`.
void ReadPolylines(ArchiveReader& ar, BucketPolylines* set) {
  const int32_t n = ar.ReadLong();
  if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, "polyline set of " + std::to_string(n) + " records");
  // A record takes at least its four counts and values.
  ar.RequireElements(static_cast<uint32_t>(n), 16);
  set->reserve(set->size() + static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) set->emplace_back().Read(ar);
}

int32_t ReadCountOf(ArchiveReader& ar, uint64_t elementSize, const char* what) {
  const int32_t n = ar.ReadLong();
  if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, std::string(what) + " of " + std::to_string(n));
  ar.RequireElements(static_cast<uint32_t>(n), elementSize);
  return n;
}

}  // namespace

void gcBucketPolyline_c::Read(ArchiveReader& ar) {
  suArchiveContext_c& context = ContextOf(ar);
  const int32_t v = context.FileVersion();
  valueA = ar.ReadLong();
  if (v < 1646) valueA = -1;
  valueB = ar.ReadLong();
  valueC = ar.ReadLong();
  const int coordinates = context.TwoDimensional() ? 2 : 3;
  const int32_t n = ReadCountOf(ar, 4 * coordinates, "polyline points");
  points.reset(suDynArrayAllocSpecial(n, 100, 1, sizeof(mgPoint_c)));
  if (!points.get()) ar.Fail(ArchiveErrorKind::kGeneric, "no memory for " + std::to_string(n) + " points");
  auto* p = static_cast<mgPoint_c*>(points.get());
  for (int32_t i = 0; i < n; ++i) {
    p[i].x = ar.ReadFloat();
    p[i].y = ar.ReadFloat();
    p[i].z = coordinates == 3 ? ar.ReadFloat() : 0.0;
  }
  if (v >= 761 && ar.ReadByte() != 0) {
    lineViz = std::make_unique<moLineViz_c>();
    lineViz->Read(ar);
  }
  if (v >= 916) {
    kind = ar.ReadLong();
    if (kind >= 1 && kind <= 3) {
      const int32_t m = ReadCountOf(ar, 8, "index pairs");
      pairs.reset(suDynArrayAllocSpecial(m, m, 1, 8));
      if (!pairs.get()) ar.Fail(ArchiveErrorKind::kGeneric, "no memory for " + std::to_string(m) + " index pairs");
      const auto bytes = ar.ReadBytes(uint64_t(m) * 8);
      if (m) std::memcpy(pairs.get(), bytes.data(), bytes.size());
    }
  }
  if (v >= 2079) valueD = ar.ReadLong();
  if (v >= 2102) valueE = ar.ReadLong();
  if (v >= 2749) valueF = ar.ReadLong();
  valueG = v >= 2771 ? ar.ReadLong() : -1;
  // Files of version 6000 and 7000 store one int32 more (0 seen in the view buckets of drawings).
  if (v >= kCorpusFieldsVersion) valueH = ar.ReadLong();
}

void gcBucketGroup_c::Read(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  for (int32_t& value : values) value = ar.ReadLong();
  if (v >= 1860 && v <= 1866) ar.ReadLong();
  ReadPolylines(ar, &polylines);
}

std::map<uint16_t, std::string> ReadWordToStringMap(ArchiveReader& ar) {
  std::map<uint16_t, std::string> map;
  const uint32_t count = ar.ReadCount();
  ar.RequireElements(count, 3);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t key = ar.ReadWord();
    map[key] = ar.ReadString();
  }
  return map;
}

void gcBucket_c::ReadSets(ArchiveReader& ar, int32_t v) {
  ReadPolylines(ar, &sets_[0]);
  if (v >= 1858) ReadPolylines(ar, &sets_[1]);
  ReadPolylines(ar, &sets_[2]);
  ReadPolylines(ar, &sets_[3]);
  sets_[4].clear();
  for (int set = 4; set < 8; ++set) ReadPolylines(ar, &sets_[set]);
  if (v >= 1876) {
    ReadPolylines(ar, &sets_[8]);
    ReadPolylines(ar, &sets_[9]);
  }
  if (v >= 2033) ReadPolylines(ar, &sets_[10]);
  // Files of version 6000 and 7000 store two sets more (both empty in the view buckets seen); they
  // are read to stay in step and not kept.
  if (v >= kCorpusFieldsVersion)
    for (int set = 0; set < 2; ++set) {
      BucketPolylines dropped;
      ReadPolylines(ar, &dropped);
    }
  if (v < 2650) {
    const int32_t g = ReadCountOf(ar, 24, "groups");
    for (int32_t i = 0; i < g; ++i) groups_.emplace_back().Read(ar);
  }
  if (v >= 596) annotations_.Serialize(ar);
  if (v >= 1216) secondItems_.Serialize(ar);
}

void gcBucket_c::Serialize(ArchiveReader& ar) {
  suArchiveContext_c& context = ContextOf(ar);
  const int32_t v = context.FileVersion();
  direction_.Read(ar);
  value1_ = ar.ReadLong();
  value2_ = ar.ReadLong();
  scale_ = ar.ReadDouble();
  value3_ = ar.ReadLong();
  // The enclosing bucket's flag is in force again after this one's sets, also when they fail.
  const int32_t outer = context.TwoDimensional();
  if (v >= 1181) {
    twoD_ = ar.ReadLong();
    context.SetTwoDimensional(twoD_);
    if (twoD_ != 0) {
      if (!transform_) transform_ = std::make_unique<mgXform_c>();
      transform_->Read(ar);
    }
  }
  try {
    ReadSets(ar, v);
  } catch (...) {
    context.SetTwoDimensional(outer);
    throw;
  }
  context.SetTwoDimensional(outer);
  if (v >= 1236 && ar.ReadLong() > 0) wordMap_[1] = nullptr;
  if (v >= 2650) ReadWordToStringMap(ar);
  // Files of version 6000 store a fifth trailing section, those of 7000 a sixth as well (all empty in
  // the view buckets seen).
  const int sections = 4 + (v >= kCorpusFieldsVersion) + (v >= kLaterCorpusFieldsVersion);
  if (v >= 2771)
    for (int section = 0; section < sections; ++section) {
      const int32_t n = ReadCountOf(ar, 6, "trailing section");
      for (int32_t i = 0; i < n; ++i) {
        ar.ReadObject();
        BucketPolylines dropped;
        ReadPolylines(ar, &dropped);
      }
    }
}

}  // namespace lumen::solidworks
