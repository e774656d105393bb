// Strip sets, their strips and enumerator, and meshes, over render caches built here.
#include <gtest/gtest.h>

#include <vector>

#include "block_pools.h"
#include "com/task_memory.h"
#include "primitive_node.h"
#include "strip_objects.h"

namespace prism {
namespace {

using lumen::ComPtr;

// A node of kind 70 whose primitive holds strips of these vertex counts, vertex i of the whole
// primitive at x = i.
PrimitiveNode* StripNode(const std::vector<int>& counts, uint32_t tag) {
  GraphicPrimitive* p = NewPrimitive(nullptr);
  int i = 0;
  for (int count : counts) {
    for (int k = 0; k < count; ++k, ++i) {
      const double at[3] = {double(i), 1, 2};
      const float normal[3] = {0, 0, 1};
      p->AppendVertex(2, at, normal, nullptr, nullptr, nullptr);
    }
    p->AppendVertex(0, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  PrimitiveNode* node = NewPrimitiveNode();
  node->kind = kPrimitiveNodeKind;
  node->data = p;
  node->tag = tag;
  return node;
}

struct StripSeen {
  int32_t count = -1;
  double firstX = -1;
};
StripSeen Seen(IJStrip* strip) {
  StripSeen s;
  if (!strip) return s;
  const double* v = nullptr;
  const float* n = nullptr;
  strip->GetStripData(nullptr, nullptr, &s.count, &v, &n, nullptr, nullptr);
  s.firstX = v[0];
  EXPECT_EQ(n[2], 1.0f);
  strip->Release();
  return s;
}

class StripObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreatePrimitivePools();
    cache = ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  }
  ComPtr<RenderCacheInfo> cache;
};

TEST_F(StripObjectsTest, StripsComeOutOnceInOrderAndRestartFromEveryState) {
  cache->Slot(2)->faces = StripNode({3, 4, 5}, 7);
  auto set = ComPtr<IJStripSet>::Adopt(CreateStripSet(cache.get(), cache->Slot(2)->faces));
  EXPECT_EQ(set->GetNodeValue(2, nullptr), 7u);
  // NextStrip and NextStrips share one position.
  EXPECT_EQ(Seen(set->NextStrip(nullptr)).count, 3);
  IJStrip* strip = nullptr;
  ULONG fetched = 9;
  EXPECT_EQ(set->NextStrips(1, &strip, &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  const StripSeen second = Seen(strip);
  EXPECT_EQ(second.count, 4);
  EXPECT_EQ(second.firstX, 3);
  IJStrip* kept = set->NextStrip(nullptr);
  EXPECT_EQ(set->NextStrip(nullptr), nullptr);
  EXPECT_EQ(set->NextStrips(2, &strip, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(set->NextStrips(0, &strip, &fetched), E_UNEXPECTED);
  // After the end, before the first strip and midway, a restart hands out the first strip next.
  for (int handed : {0, 0, 1, 2}) {
    for (int k = 0; k < handed; ++k) Seen(set->NextStrip(nullptr));
    EXPECT_EQ(set->RestartStrips(), S_OK);
    EXPECT_EQ(Seen(set->NextStrip(nullptr)).count, 3) << handed;
  }
  // A strip holds the cache: released by everybody else, its arrays are still there.
  set.Reset();
  cache.Reset();
  const StripSeen last = Seen(kept);
  EXPECT_EQ(last.count, 5);
  EXPECT_EQ(last.firstX, 7);
}

TEST_F(StripObjectsTest, EnumeratorWalksTheListAndResets) {
  PrimitiveNode* head = StripNode({3}, 1);
  head->next = StripNode({3}, 2);
  cache->Slot(1)->faces = head;
  auto sets = ComPtr<IEnumSTRIPSETS>::Adopt(CreateStripSetEnum(cache.get(), 0x23, nullptr));
  EXPECT_EQ(sets->GetEnumFlags(11, nullptr), 0x20u);
  IJStripSet* set = nullptr;
  ULONG fetched = 0;
  for (uint32_t tag : {1u, 2u}) {
    ASSERT_EQ(sets->Next(1, &set, &fetched), S_OK);
    EXPECT_EQ(set->GetNodeValue(2, nullptr), tag);
    set->Release();
  }
  EXPECT_EQ(sets->Next(1, &set, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(sets->Reset(), S_OK);
  set = sets->NextSet(nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetNodeValue(2, nullptr), 1u);
  // A mesh from the set, released, leaves the set's primitive as it was.
  IJMesh* mesh = nullptr;
  ASSERT_EQ(set->QueryInterface(IJMesh::kIid, reinterpret_cast<void**>(&mesh)), S_OK);
  MeshHeader header;
  ASSERT_EQ(mesh->GetMeshData(&header), S_OK);
  EXPECT_EQ(header.vertexCount, 4);  // three vertices and the separator
  mesh->Release();
  // The index list, which nothing fills: a caller's list is emptied (its array freed), the set's own
  // stays empty, and code 7 of the node values answers 0.
  StripIndexList callers;
  callers.count = 2;
  callers.array = static_cast<uint32_t*>(CoTaskMemAlloc(2 * sizeof(uint32_t)));
  EXPECT_EQ(set->IndexList(&callers), &callers);
  EXPECT_EQ(callers.count, 0u);
  EXPECT_EQ(callers.array, nullptr);
  ASSERT_NE(set->IndexList(nullptr), nullptr);
  EXPECT_EQ(set->IndexList(nullptr)->count, 0u);
  uint32_t seven = 9;
  EXPECT_EQ(set->GetNodeValue(7, &seven), 0u);
  EXPECT_EQ(seven, 0u);
  EXPECT_EQ(Seen(set->NextStrip(nullptr)).count, 3);
  set->Release();
  auto empty = ComPtr<IJStripSet>::Adopt(CreateStripSet(nullptr, nullptr));
  EXPECT_EQ(empty->NextStrip(nullptr), nullptr);
  EXPECT_EQ(empty->GetPrimitiveData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), E_FAIL);
}

TEST_F(StripObjectsTest, MeshAppendsToTheHeadPrimitiveBelow4096Vertices) {
  auto mesh = ComPtr<IJMesh>::Adopt(CreateCacheMesh(cache.get()));
  ASSERT_EQ(mesh->SetProperty(2, 5), S_OK);  // tag word
  EXPECT_EQ(mesh->SetProperty(8, 1), E_NOTIMPL);
  const double strip[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (int32_t head_vertices : {4095, 4096}) {
    std::vector<double> many(3 * size_t(head_vertices), 0.5);
    FreePrimitiveList(&cache->Slot(2)->faces, true);
    ASSERT_EQ(mesh->AppendStrip(2, 0, head_vertices, many.data(), nullptr, nullptr, nullptr), S_OK);
    PrimitiveNode* head = cache->Slot(2)->faces;
    ASSERT_TRUE(head && !head->next);
    EXPECT_EQ(head->tag, 5u);
    ASSERT_EQ(mesh->AppendStrip(2, 0, 3, strip, nullptr, nullptr, nullptr), S_OK);
    const bool merged = head_vertices < 4096;
    EXPECT_EQ(cache->Slot(2)->faces == head, merged) << head_vertices;
    // Merged: a separator, then the strip.
    EXPECT_EQ(head->primitive()->vertexCount, merged ? head_vertices + 4 : head_vertices) << head_vertices;
  }
  EXPECT_EQ(mesh->AppendStripObject(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesh->MeshReserved5(0), E_INVALIDARG);
  IEnumSTRIPSETS* sets = nullptr;
  ASSERT_EQ(mesh->EnumStripSets(&sets, 0), S_OK);
  sets->Release();
  auto orphan = ComPtr<IJMesh>::Adopt(CreateCacheMesh(nullptr));
  EXPECT_EQ(orphan->AppendStrip(2, 0, 3, strip, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(orphan->EnumStripSets(&sets, 0), E_FAIL);
  EXPECT_EQ(sets, nullptr);
}

TEST_F(StripObjectsTest, GeometryCacheObjectsHandOutStripSetsAndMeshes) {
  auto graphic = ComPtr<IJGeometryCache>::Adopt(CreateGraphic());
  IJStripSet *first = nullptr, *second = nullptr;
  ASSERT_EQ(graphic->QueryInterface(IJStripSet::kIid, reinterpret_cast<void**>(&first)), S_OK);
  ASSERT_EQ(graphic->QueryInterface(IJStripSet::kIid, reinterpret_cast<void**>(&second)), S_OK);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->NextStrip(nullptr), nullptr);
  EXPECT_EQ(first->Release() + second->Release(), 0u);
  IJMesh* mesh = nullptr;
  ASSERT_EQ(graphic->QueryInterface(IJMesh::kIid, reinterpret_cast<void**>(&mesh)), S_OK);
  const double strip[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The mesh keeps the cache when the object goes first.
  graphic.Reset();
  EXPECT_EQ(mesh->AppendStrip(2, 0, 3, strip, nullptr, nullptr, nullptr), S_OK);
  MeshHeader header;
  EXPECT_EQ(mesh->GetMeshData(&header), S_OK);
  EXPECT_EQ(header.vertexCount, 3);
  EXPECT_EQ(mesh->Release(), 0u);
}

// The geometry cache object's own strip-set enumerator walks its working cache's list and holds the
// object: released first, the object's cache still gives its sets.
TEST_F(StripObjectsTest, GeometryCacheObjectsEnumerateTheStripSetsOfTheirCache) {
  auto graphic = ComPtr<IJGeometryCache>::Adopt(CreateGraphic());
  RenderCacheInfo* own = nullptr;
  ASSERT_EQ(graphic->GetCacheKind(nullptr, &own), S_OK);
  ASSERT_NE(own, nullptr);
  own->Slot(0)->faces = StripNode({3}, 4);
  own->Slot(0)->faces->next = StripNode({5}, 6);
  EXPECT_EQ(graphic->EnumStripSets(0x10, nullptr), E_INVALIDARG);
  IEnumSTRIPSETS* sets = nullptr;
  ASSERT_EQ(graphic->EnumStripSets(0x10, &sets), S_OK);
  graphic.Reset();
  for (uint32_t tag : {4u, 6u}) {
    IJStripSet* set = sets->NextSet(nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetNodeValue(2, nullptr), tag);
    set->Release();
  }
  EXPECT_EQ(sets->NextSet(nullptr), nullptr);
  EXPECT_EQ(sets->Release(), 0u);
}

}  // namespace
}  // namespace prism
