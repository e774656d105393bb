#include "level_choice.h"

#include <algorithm>

namespace prism {

namespace {

PrimitiveNode* CacheLevel::*MemberOf(int kind) {
  return kind == kFaceList ? &CacheLevel::faces : kind == kEdgeList ? &CacheLevel::edges : &CacheLevel::derivedEdges;
}

}  // namespace

CacheLevel* ChooseLevel(RenderCacheInfo& cache, int level, int kind) {
  if (kind != kFaceList && kind != kEdgeList && kind != kDerivedEdgeList) return nullptr;
  if (level >= cache.SlotCount()) level = cache.SlotCount() - 1;
  const int candidates[] = {level, 2, 1, 0};
  auto first_with = [&](PrimitiveNode* CacheLevel::*member) -> int {
    for (int s : candidates)
      if (cache.Slot(s) && cache.Slot(s)->*member) return s;
    return -1;
  };
  if (kind == kFaceList) return cache.Slot(first_with(&CacheLevel::faces));
  if (kind == kEdgeList) {
    int s = first_with(&CacheLevel::edges);
    if (s >= 0) return cache.Slot(s);
  }
  int s = first_with(&CacheLevel::derivedEdges);
  if (s >= 0) return cache.Slot(s);
  s = first_with(&CacheLevel::faces);
  if (s < 0) return nullptr;
  cache.RebuildDerivedEdges(s);
  return cache.Slot(s);
}

namespace {

constexpr int32_t kBoundCacheKind = 76;

PrimitiveNode* FirstListOf(const CacheLevel& row) {
  return row.faces ? row.faces : row.edges ? row.edges : row.derivedEdges;
}

bool HasKind(const CacheLevel& row, int kind) {
  if (kind == kFaceList || kind == kEdgeList || kind == kDerivedEdgeList) return row.*MemberOf(kind) != nullptr;
  return FirstListOf(row) != nullptr;
}

// Edges for the growing lookup when no candidate has them: from a candidate's derived edges, else
// from the outlines of a candidate's faces; -1 when none gives any.
int MakeEdges(RenderCacheInfo& cache, const int (&candidates)[3]) {
  for (int s : candidates)
    if (cache.Slot(s) && cache.Slot(s)->derivedEdges && cache.EdgesFromDerivedEdges(s)) return s;
  for (int s : candidates) {
    if (!cache.Slot(s) || !cache.Slot(s)->faces) continue;
    cache.RebuildDerivedEdges(s);
    if (cache.EdgesFromDerivedEdges(s)) return s;
  }
  return -1;
}

}  // namespace

CacheLevel* ChooseLevelGrowing(RenderCacheInfo& cache, int level, int kind) {
  if (level < 0) return nullptr;
  if (kind == 0 || !cache.OwnerFlag()) return cache.GrowSlots(level + 1) ? cache.Slot(level) : nullptr;
  if (level >= cache.SlotCount()) {
    if (cache.kind() == kBoundCacheKind) return nullptr;
    level = cache.SlotCount() - 1;
  }
  const int candidates[3] = {level, 2, 1};
  for (int s : candidates)
    if (cache.Slot(s) && HasKind(*cache.Slot(s), kind)) return cache.Slot(s);
  if (kind == kEdgeList)
    if (int s = MakeEdges(cache, candidates); s >= 0) return cache.Slot(s);
  if (cache.kind() == kBoundCacheKind && cache.count() != 0) return nullptr;
  for (int s = cache.SlotCount() - 1; s >= 0; --s)
    if (HasKind(*cache.Slot(s), kind)) return cache.Slot(s);
  return nullptr;
}

PrimitiveNode* ListOf(RenderCacheInfo& cache, int level, int kind, LevelLookup lookup) {
  if (lookup == LevelLookup::kGrowing) {
    CacheLevel* row = ChooseLevelGrowing(cache, level, kind);
    if (!row) return nullptr;
    return kind == kFaceList || kind == kEdgeList || kind == kDerivedEdgeList ? row->*MemberOf(kind) : FirstListOf(*row);
  }
  if (kind == kFaceList || kind == kEdgeList || kind == kDerivedEdgeList) {
    CacheLevel* row = ChooseLevel(cache, level, kind);
    return row ? row->*MemberOf(kind) : nullptr;
  }
  CacheLevel* row = cache.Slot(std::min(level, cache.SlotCount() - 1));
  return row ? FirstListOf(*row) : nullptr;
}

PrimitiveNode* ChooseDrawingList(RenderCacheInfo& cache, uint32_t flags) {
  int kind = ((flags & 1) || !(flags & 6)) ? kFaceList : (flags & 4) ? kDerivedEdgeList : kEdgeList;
  uint32_t slots = std::min<uint32_t>(flags & 0x7F0, 0x100);
  if (flags & 4)
    for (int s = 4; s >= 0; --s) {
      CacheLevel* row = cache.Slot(s);
      // A load leaves derived edges to be made here: the flagged slots, and the three a load fills.
      if (((slots & (0x10u << s)) || s <= 2) && row && row->faces && !row->derivedEdges) cache.RebuildDerivedEdges(s);
    }
  struct Source {
    int slot;
    uint32_t flag;
  };
  const Source order[] = {{4, 0x100}, {3, 0x80}, {4, 0x80}, {2, 0x40}, {1, 0x20},
                          {0, 0x10},  {2, 0},    {1, 0},    {0, 0}};
  for (const Source& source : order) {
    CacheLevel* row = cache.Slot(source.slot);
    if (!row || (source.flag && !(slots & source.flag))) continue;
    if (PrimitiveNode* list = row->*MemberOf(kind)) return list;
  }
  return nullptr;
}

}  // namespace prism
