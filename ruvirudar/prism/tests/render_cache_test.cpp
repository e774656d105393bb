#include <gtest/gtest.h>

#include <vector>

#include "block_pools.h"
#include "level_choice.h"
#include "cache_storage.h"
#include "render_cache.h"
#include "storage/storage.h"
#include "strip_objects.h"

namespace prism {
namespace {

using lumen::ComPtr;

// A face node holding one six-vertex strip at height z with every edge flagged.
PrimitiveNode* FaceNode(double z, uint32_t style) {
  PrimitiveNode* node = NewPrimitiveNode();
  node->kind = kPrimitiveNodeKind;
  auto* p = NewPrimitive(nullptr);
  for (int i = 0; i < 6; ++i) {
    const double at[3] = {double(i), double(i % 2), z};
    const uint8_t flag = 1;
    p->AppendVertex(2, at, nullptr, nullptr, nullptr, &flag);
  }
  node->data = p;
  const uint32_t ids[] = {style};
  SetAttributes(node, 1, ids);
  return node;
}

// An owner that answers a fixed flag word.
struct FixedOwner final : RenderCacheOwner {
  explicit FixedOwner(uint32_t word) : word(word) {}
  uint32_t FlagWord() const override { return word; }
  uint32_t word;
};

class RenderCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { CreatePrimitivePools(); }
};

TEST_F(RenderCacheTest, IdentitySizeAndRegistry) {
  size_t before = LiveCacheCount();
  {
    auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
    EXPECT_EQ(LiveCacheCount(), before + 1);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(cache->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(cache->QueryInterface(RenderCacheInfo::kRefusedIid, &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(cache->MemorySize(11), 184);
    EXPECT_EQ(cache->MemorySize(10), 184 + 3 * 40);
    cache->Slot(1)->faces = FaceNode(0, 3);
    int32_t face = 6 * 24 + 6 + 80;  // positions, edge flags and the header, as the primitive sizes them
    EXPECT_EQ(cache->Slot(1)->faces->primitive()->Sizes(true, nullptr), uint32_t(face));
    EXPECT_EQ(cache->MemorySize(1), face + 48 + 52);
    EXPECT_EQ(cache->MemorySize(11), 184);
    EXPECT_EQ(cache->MemorySize(5), 0);
  }
  EXPECT_EQ(LiveCacheCount(), before);
}

TEST_F(RenderCacheTest, DerivedEdgesBoxAndPurge) {
  auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  FixedOwner owner(RenderCacheOwner::kFlagBit);
  cache->SetOwnerKey(&owner);
  cache->Slot(0)->faces = FaceNode(1, 0);
  cache->Slot(0)->faces->next = FaceNode(-2, 9);
  cache->RebuildDerivedEdges(0);
  std::vector<uint32_t> styles;
  int nodes = 0;
  for (PrimitiveNode* n = cache->Slot(0)->derivedEdges; n; n = n->next, ++nodes) {
    styles.push_back(n->styleIds[0]);
    EXPECT_EQ(n->primitive()->flags & primitive_flags::kTypeMask, 1u);
    EXPECT_EQ(n->primitive()->vertices[3 * 2], 3);  // 0, 1, 3, ...
  }
  EXPECT_EQ(nodes, 2);
  EXPECT_EQ(styles, (std::vector<uint32_t>{0, 9}));

  double box[6];
  cache->Box(box, true);
  EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{0, 0, -2, 5, 1, 1}));

  FixedOwner stranger(RenderCacheOwner::kFlagBit);
  PurgeCaches(0x7F, &stranger);
  EXPECT_TRUE(cache->Slot(0)->faces);
  PurgeCaches(0x39, &owner);
  EXPECT_FALSE(cache->Slot(0)->faces);
  EXPECT_FALSE(cache->Slot(0)->derivedEdges);
  cache->Box(box, false);  // the stored box outlives the lists
  EXPECT_EQ(box[2], -2);
}

TEST_F(RenderCacheTest, LevelChoiceFallsBackThroughTheSlots) {
  auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  cache->Slot(0)->faces = FaceNode(0, 0);
  cache->Slot(2)->edges = FaceNode(1, 0);
  EXPECT_EQ(ChooseLevel(*cache.get(), 1, kFaceList), cache->Slot(0));
  EXPECT_EQ(ChooseLevel(*cache.get(), 0, kEdgeList), cache->Slot(2));
  EXPECT_EQ(ChooseLevel(*cache.get(), 7, kFaceList), cache->Slot(0));  // past the end: the last slot first
  EXPECT_EQ(ChooseLevel(*cache.get(), 0, 3), nullptr);
  // No derived edges anywhere: the first slot with faces gets them.
  EXPECT_EQ(ListOf(*cache.get(), 1, kDerivedEdgeList), cache->Slot(0)->derivedEdges);
  EXPECT_TRUE(cache->Slot(0)->derivedEdges);
  EXPECT_EQ(ListOf(*cache.get(), 2, 8), cache->Slot(2)->edges);

  // Drawing lists: flagged slots first, then 2, 1, 0 whatever the flags.
  EXPECT_EQ(ChooseDrawingList(*cache.get(), 0x10 | 2), cache->Slot(2)->edges);
  EXPECT_EQ(ChooseDrawingList(*cache.get(), 0x40), cache->Slot(0)->faces);
  FreePrimitiveList(&cache->Slot(0)->derivedEdges, true);
  EXPECT_EQ(ChooseDrawingList(*cache.get(), 0x10 | 4), cache->Slot(0)->derivedEdges);
  EXPECT_TRUE(cache->Slot(0)->derivedEdges);
  RenderCacheInfo* empty = new RenderCacheInfo();
  EXPECT_EQ(ChooseDrawingList(*empty, 1), nullptr);
  EXPECT_EQ(ChooseLevel(*empty, 0, kDerivedEdgeList), nullptr);
  empty->Release();
}

// The growing lookup: kind 0 answers the level's own slot, growing the table; edges nobody holds are
// made from a slot's faces (outlines, then compact copies); the last slot down to 0 is the last resort;
// a cache of kind 76 answers none past the end.
TEST_F(RenderCacheTest, TheGrowingLookupMakesWhatItIsAskedFor) {
  auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  cache->Slot(0)->faces = FaceNode(0, 5);
  EXPECT_EQ(ChooseLevelGrowing(*cache.get(), 7, kFaceList), cache->Slot(0)) << "past the end, then downwards";
  EXPECT_EQ(ChooseLevelGrowing(*cache.get(), 1, kDerivedEdgeList), nullptr) << "derived edges are not made";
  EXPECT_EQ(ChooseLevelGrowing(*cache.get(), 2, kEdgeList), nullptr) << "slot 0 is no candidate for making edges";
  PrimitiveNode* edges = ListOf(*cache.get(), 0, kEdgeList, LevelLookup::kGrowing);
  ASSERT_NE(edges, nullptr);
  EXPECT_EQ(edges, cache->Slot(0)->edges);
  ASSERT_NE(cache->Slot(0)->derivedEdges, nullptr);
  EXPECT_NE(edges->primitive(), cache->Slot(0)->derivedEdges->primitive()) << "a copy";
  EXPECT_EQ(edges->primitive()->vertexCount, cache->Slot(0)->derivedEdges->primitive()->vertexCount);
  EXPECT_EQ(edges->styleIds[0], 5u);
  // Made from existing derived edges when a slot has them.
  cache->Slot(2)->faces = FaceNode(1, 6);
  cache->RebuildDerivedEdges(2);
  EXPECT_EQ(ListOf(*cache.get(), 2, kEdgeList, LevelLookup::kGrowing), cache->Slot(2)->edges);
  ASSERT_NE(cache->Slot(2)->edges, nullptr);
  EXPECT_EQ(cache->Slot(2)->edges->styleIds[0], 6u);
  // Kind 0: the level's slot, the table grown to hold it.
  EXPECT_EQ(cache->SlotCount(), 3);
  CacheLevel* fifth = ChooseLevelGrowing(*cache.get(), 4, 0);
  EXPECT_EQ(cache->SlotCount(), 5);
  EXPECT_EQ(fifth, cache->Slot(4));
  EXPECT_EQ(ListOf(*cache.get(), 4, 0, LevelLookup::kGrowing), nullptr);
  EXPECT_EQ(ChooseLevelGrowing(*cache.get(), 9, 0), nullptr) << "the table holds six slots at most";
  EXPECT_EQ(cache->SlotCount(), 6);
  auto bound = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo(76, 1));
  bound->Slot(0)->faces = FaceNode(0, 0);
  EXPECT_EQ(ChooseLevelGrowing(*bound.get(), 5, kFaceList), nullptr);
  EXPECT_EQ(ChooseLevelGrowing(*bound.get(), 2, kFaceList), nullptr) << "no downward search with a count";
  EXPECT_EQ(ChooseLevelGrowing(*bound.get(), 0, kFaceList), bound->Slot(0));
}

// The owner's flag word decides the growing lookup: bit 5 clear answers the asked level's own slot for
// every kind (grown to hold it, empty or not); set, or no owner, the lookup searches as above.
TEST_F(RenderCacheTest, TheOwnerFlagWordSteersTheGrowingLookup) {
  auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  cache->Slot(0)->faces = FaceNode(0, 5);
  EXPECT_TRUE(cache->OwnerFlag()) << "no owner counts as set";
  EXPECT_EQ(cache->OwnerFlagWord(), 32u);
  EXPECT_EQ(ChooseLevelGrowing(*cache.get(), 2, kFaceList), cache->Slot(0));
  FixedOwner set(0xFFu), clear(0xFFu & ~RenderCacheOwner::kFlagBit);
  cache->SetOwnerKey(&set);
  EXPECT_EQ(ChooseLevelGrowing(*cache.get(), 2, kFaceList), cache->Slot(0));
  cache->SetOwnerKey(&clear);
  EXPECT_FALSE(cache->OwnerFlag());
  EXPECT_EQ(ChooseLevelGrowing(*cache.get(), 2, kFaceList), cache->Slot(2)) << "its own slot, though empty";
  CacheLevel* fifth = ChooseLevelGrowing(*cache.get(), 4, kEdgeList);
  EXPECT_EQ(cache->SlotCount(), 5);
  EXPECT_EQ(fifth, cache->Slot(4));
  EXPECT_EQ(cache->Slot(0)->edges, nullptr) << "nothing is made";
  EXPECT_EQ(ListOf(*cache.get(), 2, kFaceList, LevelLookup::kGrowing), nullptr);
  // The purge picks the caches of one owner.
  PurgeCaches(0x7F, &set);
  EXPECT_NE(cache->Slot(0)->faces, nullptr);
  PurgeCaches(0x01, &clear);
  EXPECT_EQ(cache->Slot(0)->faces, nullptr);
}

// A sink that counts what it is told and, as an owner sink, frees the lists it is asked to.
class CountingSink final : public lumen::ComObject<IJRenderAdviseSink> {
 public:
  void OnDataChange(void*, void*) override { ++changes; }
  void OnViewChange(DWORD, LONG) override {}
  void OnRename(void*) override {}
  void OnSave() override { ++saves; }
  void OnClose() override { ++closes; }
  HRESULT ReleaseSlotLists(RenderCacheInfo* cache, uint32_t parts) override {
    ++releases;
    for (int s = 0; s < cache->SlotCount(); ++s) cache->FreeSlot(s, parts >> 4);
    return S_OK;
  }
  int changes = 0, saves = 0, closes = 0, releases = 0;
  ULONG References() {
    AddRef();
    return Release();
  }
};

TEST_F(RenderCacheTest, AdviseSinksStayBalancedAndAreTold) {
  auto sink = ComPtr<CountingSink>::Adopt(new CountingSink());
  auto owner = ComPtr<CountingSink>::Adopt(new CountingSink());
  {
    auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
    ComPtr<IJRenderAdviseHolder> holder;
    ASSERT_EQ(cache->QueryInterface(IJRenderAdviseHolder::kIid, holder.put_void()), S_OK);
    uintptr_t cookie = 0;
    EXPECT_EQ(holder->Advise(sink.get(), &cookie), S_OK);
    EXPECT_EQ(holder->Advise(sink.get(), &cookie), S_OK);
    EXPECT_EQ(cookie, reinterpret_cast<uintptr_t>(static_cast<IJRenderAdviseSink*>(sink.get())));
    EXPECT_EQ(sink->References(), 3u);
    // Next hands out one sink a call, with a reference of its own.
    ComPtr<IEnumRenderAdviseSink> sinks;
    ASSERT_EQ(holder->EnumAdvise(sinks.put()), S_OK);
    IJRenderAdviseSink* got = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(sinks->Next(5, &got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(sink->References(), 6u);  // two entries, the enumerator's two, the one handed out
    got->Release();
    sinks.Reset();
    EXPECT_EQ(holder->Unadvise(sink.get()), S_OK);  // both entries go, each with its reference
    EXPECT_EQ(sink->References(), 1u);
    EXPECT_EQ(holder->Advise(sink.get(), nullptr), S_OK);
    EXPECT_EQ(holder->Advise(nullptr, nullptr), E_INVALIDARG);
    // The owner sink frees the lists before a load; sinks hear of it, of a save and of the close.
    cache->SetOwnerSink(owner.get());
    cache->Slot(0)->faces = FaceNode(0, 1);
    EXPECT_EQ(LoadCache(*cache.get(), nullptr, u"Cache1", 127, 0x30), E_FAIL);
    EXPECT_EQ(owner->releases, 1);
    EXPECT_EQ(cache->Slot(0)->faces, nullptr);
    EXPECT_EQ(sink->changes, 1);
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> parent;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           parent.put()),
              S_OK);
    SaveCache(*cache.get(), parent.get(), u"Cache1", 7, 0x30);
    EXPECT_EQ(sink->saves, 1);
    holder.Reset();
  }
  EXPECT_EQ(sink->closes, 1);
  EXPECT_EQ(owner->releases, 2);
  EXPECT_EQ(sink->References(), 1u);
  EXPECT_EQ(owner->References(), 1u);
}

// Usage words are set only where their list exists, one slot at a time or on every row (slot 3 of a
// three-row table means every row), and read with the preferred list first.
TEST_F(RenderCacheTest, UsageWordsFollowTheListsTheyBelongTo) {
  auto sink = ComPtr<CountingSink>::Adopt(new CountingSink());
  auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  ComPtr<IJRenderAdviseHolder> holder;
  ASSERT_EQ(cache->QueryInterface(IJRenderAdviseHolder::kIid, holder.put_void()), S_OK);
  ASSERT_EQ(holder->Advise(sink.get(), nullptr), S_OK);
  cache->Slot(0)->faces = FaceNode(0, 1);
  cache->Slot(1)->edges = FaceNode(1, 1);
  cache->Slot(2)->faces = FaceNode(2, 1);
  cache->Slot(2)->edges = FaceNode(3, 1);
  cache->Slot(1)->words[0] = 0x00AB0001;
  cache->SetUsage(1, 0x10);
  EXPECT_EQ(cache->Slot(1)->faceUsage, 0) << "no face list";
  EXPECT_EQ(cache->Slot(1)->edgeUsage, 0x10);
  EXPECT_EQ(cache->Slot(1)->words[0], 0x00000001u) << "the flag byte is cleared";
  EXPECT_EQ(cache->Slot(0)->faceUsage, 0) << "other rows are left";
  cache->SetUsage(2, 0x20);
  cache->Slot(2)->edgeUsage = 0x40;
  struct Case {
    int slot, preference;
    uint32_t usage;
  };
  for (const Case& c : {Case{1, 4, 0x10}, Case{1, 1, 0x10}, Case{1, 0, 0x10}, Case{2, 4, 0x20}, Case{2, 1, 0x40},
                        Case{2, 0, 0x60}, Case{0, 0, 0}, Case{3, 0, 0}, Case{10, 0, 0x70}, Case{10, 4, 0x30}})
    EXPECT_EQ(cache->Usage(c.slot, c.preference), c.usage) << c.slot << " " << c.preference;
  cache->SetUsage(3, 0x8);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(cache->Usage(s, 0), 0x8u) << s;
  EXPECT_EQ(sink->changes, 3);
  holder->Unadvise(sink.get());
}

TEST_F(RenderCacheTest, MeshesAndStripSetsOverTheCache) {
  auto cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  cache->Slot(2)->faces = FaceNode(0, 1);
  ComPtr<IJMesh> mesh;
  ASSERT_EQ(cache->QueryInterface(IJMesh::kIid, mesh.put_void()), S_OK);
  ComPtr<IEnumSTRIPSETS> sets;
  ASSERT_EQ(mesh->EnumStripSets(sets.put(), 0), S_OK);
  auto set = ComPtr<IJStripSet>::Adopt(sets->NextSet(nullptr));
  ASSERT_TRUE(set);
  auto strip = ComPtr<IJStrip>::Adopt(set->NextStrip(nullptr));
  ASSERT_TRUE(strip);
  int32_t count = 0;
  strip->GetStripData(nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(count, 6);
  ComPtr<IJStripSet> empty;
  ASSERT_EQ(cache->QueryInterface(IJStripSet::kIid, empty.put_void()), S_OK);
  EXPECT_EQ(empty->NextStrip(nullptr), nullptr);
}

}  // namespace
}  // namespace prism
