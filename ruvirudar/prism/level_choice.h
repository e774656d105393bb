// Which slot of a render cache answers a consumer that asks for a detail level and a list kind.
#pragma once

#include <cstdint>

#include "render_cache.h"

namespace prism {

// List kinds.
inline constexpr int kFaceList = 1, kEdgeList = 2, kDerivedEdgeList = 4;

// The plain lookup: the level (the last slot when past the end), then slots 2, 1, 0. Faces: the first
// with faces. Edges: the first with edges, else as derived edges. Derived edges: the first with
// them, else the first with faces after its derived edges are rebuilt. Null when none answers or for
// another kind.
CacheLevel* ChooseLevel(RenderCacheInfo& cache, int level, int kind);
// The lookup modes: the plain one above, and the growing one. Growing: kind 0, or any kind for a cache
// whose owner's flag bit 5 is clear (a cache without owner counts as set), answers the level's own
// slot, the table grown to hold it; past the end the last slot (none for a cache of kind 76); faces and
// derived edges from the level's slot, slot 2 or slot 1; edges likewise, else made from a slot's
// derived edges (compact copies), else from its faces' outlines; then (not for a cache of kind 76
// with a count) the last slot down to slot 0 that has the kind.
enum class LevelLookup { kPlain = 9, kGrowing = 11 };
CacheLevel* ChooseLevelGrowing(RenderCacheInfo& cache, int level, int kind);

// The chosen slot's list of that kind; for another kind the first present of faces, edges and
// derived edges of the level's slot (the chosen slot's, growing).
PrimitiveNode* ListOf(RenderCacheInfo& cache, int level, int kind, LevelLookup lookup = LevelLookup::kPlain);
// The list the mesh builder draws for these flags: faces (bit 1, or neither bit 2 nor 4), derived
// edges (bit 4) or edges, from the flagged slots (0x10 slot 0 to 0x100 slot 4) first, then slots 2, 1, 0.
PrimitiveNode* ChooseDrawingList(RenderCacheInfo& cache, uint32_t flags);

}  // namespace prism
