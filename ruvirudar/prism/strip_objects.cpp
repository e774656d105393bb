/*
 * Presents the primitives of a render cache as reference-counted objects and takes new strips back
 * into that cache. Reading goes downward: the enumerator picks one node list, makes a strip set
 * for each node, and the set cuts its primitive into spans that become strips. Writing goes
 * through the mesh, which merges a strip into the head primitive of a slot or puts a new node in
 * front. Vertex data is not copied on the reading side, so the pointers handed out are good only
 * while some object still holds the cache. A mesh without a primitive of its own instead builds
 * its data from the whole cache on first request.
 */
#include "strip_objects.h"

#include <array>
#include <cstring>
#include <new>
#include <optional>

#include "com/task_memory.h"
#include "level_choice.h"
#include "mesh_builder.h"
#include "primitive_node.h"
#include "strip_reader.h"

namespace prism {

namespace {

using lumen::ComPtr;
using namespace primitive_flags;

constexpr int32_t kMeshNodeKind = 68, kGraphicKind = 77;
// A mesh appends to its slot's head primitive while that holds fewer vertices than this.
constexpr int32_t kMergeLimit = 4096;

template <class T>
void Store(T* out, T value) {
  if (out) *out = value;
}

// The node's own words: its kind, data, tag, extra words and style ids, with a box of its own.
class NodeCopy {
 public:
  NodeCopy() = default;
  // A shallow copy: the data pointer still leads to the cache's primitive, while next is cut so
  // the copy is no part of the list. Changing its words leaves the cache's node as it was.
  explicit NodeCopy(const PrimitiveNode& node) : node_(node) {
    node_.next = nullptr;
    node_.box = nullptr;
    if (node.box) {
      box_.emplace();
      for (int i = 0; i < 6; ++i) (*box_)[i] = node.box[i];
    }
  }
  PrimitiveNode& node() { return node_; }
  const PrimitiveNode& node() const { return node_; }
  // Null marks a code that is no node word. Value turns that into 0, and JMesh::SetProperty relies
  // on it to go on to its own codes. Codes 0 and 1 map to words 1 and 0, in that crossed order.
  uint32_t* Word(uint32_t code) {
    switch (code) {
      case 0: return &node_.words[1];
      case 1: return &node_.words[0];
      case 2: return &node_.tag;
      case 3: return &node_.styleIds[3];
      case 4: return &node_.styleIds[1];
      case 5: return &node_.styleIds[2];
      case 6: return &node_.styleIds[0];
      default: return nullptr;
    }
  }
  uint32_t Value(uint32_t code) {
    const uint32_t* w = Word(code);
    return w ? *w : 0;
  }

 private:
  PrimitiveNode node_{};
  std::optional<std::array<double, 6>> box_;
};

// Sign-extends the low four bits. Flags 0x13 give 3, but 0x1F gives -1, since the shift left moves
// bit 3 into the sign position and the shift back spreads it.
int32_t StripType(uint32_t flags) { return static_cast<int32_t>(flags << 28) >> 28; }

class JStrip final : public lumen::ComObject<IJStrip> {
 public:
  JStrip(ComPtr<RenderCacheInfo> cache, const GraphicPrimitive& p, const StripSpan& s) : cache_(std::move(cache)) {
    flags_ = p.flags;
    count_ = s.count;
    // The span counts vertices, the array counts doubles. A strip starting at vertex 4 begins 12
    // doubles in with three components and 8 with two.
    vertices_ = p.vertices + size_t(s.first) * p.components();
    if (p.normals && (p.flags & kNormals))
      normals_ = p.normals + 3 * size_t((p.flags & kPerStrip) ? s.index : s.first);
    // An array is handed out only when it exists and its flag is set; otherwise the pointer stays
    // null and GetStripData reports it so.
    if (p.parameters && (p.flags & kParameters)) parameters_ = p.parameters + 2 * size_t(s.first);
    if (p.edgeFlags && (p.flags & kEdgeFlags)) edges_ = p.edgeFlags + s.first;
  }
  HRESULT StripReserved3(uint32_t, uint32_t) override { return S_OK; }
  HRESULT StripReserved4() override { return E_NOTIMPL; }
  HRESULT GetStripData(int32_t* type, uint32_t* flags, int32_t* count, const double** vertices, const float** normals,
                       const float** parameters, const uint8_t** edge_flags) override {
    Store(type, StripType(flags_));
    Store(flags, flags_);
    Store(count, count_);
    Store(vertices, vertices_);
    Store(normals, normals_);
    Store(parameters, parameters_);
    Store(edge_flags, edges_);
    return S_OK;
  }
  HRESULT StripReserved6() override { return E_NOTIMPL; }
  HRESULT StripReserved7() override { return E_NOTIMPL; }

 private:
  ComPtr<RenderCacheInfo> cache_;  // keeps the primitive alive
  uint32_t flags_ = 0;
  int32_t count_ = 0;
  const double* vertices_ = nullptr;
  const float *normals_ = nullptr, *parameters_ = nullptr;
  const uint8_t* edges_ = nullptr;
};

// Appends count vertices of a strip, then the separator that closes it.
void AppendStripTo(GraphicPrimitive* to, bool three, uint32_t type, int32_t count, const double* vertices,
                   const float* normals, const float* parameters, const uint8_t* edges) {
  // Only the positions change stride with the component count; normals are three floats and
  // parameters two in either case. A null array passes null for each vertex, and a count of zero
  // appends the separator alone.
  const int stride = three ? 3 : 2;
  for (int32_t i = 0; i < count; ++i)
    to->AppendVertex(type, vertices ? vertices + size_t(i) * stride : nullptr, normals ? normals + 3 * size_t(i) : nullptr,
                     parameters ? parameters + 2 * size_t(i) : nullptr, nullptr, edges ? edges + i : nullptr);
  to->AppendVertex(0, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Iterates over source_ and collects appended strips in build_, which are kept apart: an appended
// strip does not turn up in NextStrip or GetPrimitiveData.
class JStripSet final : public lumen::ComObject<IJStripSet> {
 public:
  JStripSet(RenderCacheInfo* cache, const PrimitiveNode* node) : cache_(cache) {
    if (node) {
      copy_ = NodeCopy(*node);
      source_ = node->primitive();
    }
    Start();
  }
  ~JStripSet() override {
    // The destructor body runs before the members are destroyed, so the primitive is deleted while
    // the cache that supplied its allocator is still held.
    if (build_) DeletePrimitive(build_);
    CoTaskMemFree(indexes_.array);
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    // Each request makes a new mesh over the same primitive, so two requests give two objects, and
    // a property set on one is not seen through the other or through this set. A set without a
    // primitive answers E_NOINTERFACE.
    if (object && riid == IJMesh::kIid) {
      *object = source_ ? static_cast<IJMesh*>(CreatePrimitiveMesh(cache_.get(), copy_.node())) : nullptr;
      return *object ? S_OK : E_NOINTERFACE;
    }
    return lumen::ComObject<IJStripSet>::QueryInterface(riid, object);
  }

  uint32_t GetNodeValue(uint32_t code, uint32_t* out) override {
    const uint32_t value = copy_.Value(code);
    Store(out, value);
    return value;
  }
  HRESULT SetReserved4() override { return E_NOTIMPL; }
  HRESULT NextStrips(ULONG count, IJStrip** out, ULONG* fetched) override {
    if (count == 0 || !out || !fetched) return E_UNEXPECTED;
    *out = NextStrip(nullptr);
    *fetched = *out ? 1 : 0;
    return *out && count == 1 ? S_OK : S_FALSE;
  }
  IJStrip* NextStrip(IJStrip** out) override {
    // Start has already read the first span, so the first call hands that out without advancing
    // and later calls advance. With two strips the calls give strip 0, strip 1, then null; by then
    // both flags are false, so null is repeated until RestartStrips.
    if (current_) {
      current_ = reader_.AdvanceStrip(&span_);
    } else if (pending_) {
      current_ = true;
      pending_ = false;
    }
    IJStrip* strip = current_ ? new (std::nothrow) JStrip(cache_, *source_, span_) : nullptr;
    Store(out, strip);
    return strip;
  }
  HRESULT SetReserved7() override { return E_NOTIMPL; }
  HRESULT RestartStrips() override {
    Start();
    return S_OK;
  }
  HRESULT SetReserved9() override { return E_NOTIMPL; }
  HRESULT AppendStripObject(IJStrip* strip) override {
    if (!strip) return E_UNEXPECTED;
    int32_t type = 0, count = 0;
    uint32_t flags = 0;
    const double* v = nullptr;
    const float *n = nullptr, *p = nullptr;
    const uint8_t* e = nullptr;
    strip->GetStripData(&type, &flags, &count, &v, &n, &p, &e);
    // A type nibble of 0 is taken as two doubles a vertex, any other as three. The nibble comes
    // from the flags because the type may have been sign-extended.
    const uint32_t nibble = flags & kTypeMask;
    return AppendStrip(nibble != 0, nibble, count, v, n, p, e);
  }
  HRESULT AppendStrip(int32_t three, uint32_t type, int32_t count, const double* vertices, const float* normals,
                      const float* parameters, const uint8_t* edges) override {
    // Made on the first append, so a set that is only read never allocates a primitive.
    if (!build_) build_ = NewPrimitive(cache_ ? cache_->allocator() : nullptr);
    if (!build_) return E_FAIL;
    AppendStripTo(build_, three != 0, type, count, vertices, normals, parameters, edges);
    return S_OK;
  }
  HRESULT GetPrimitiveData(int32_t* type, uint32_t* flags, int32_t* count, const double** vertices,
                           const float** normals, const float** parameters, const uint8_t** edges) override {
    if (!source_) return E_FAIL;
    Store(type, StripType(source_->flags));
    Store(flags, source_->flags);
    // This counts entries of the whole primitive, separators included, unlike the count of a
    // single strip.
    Store(count, source_->vertexCount);
    Store(vertices, static_cast<const double*>(source_->vertices));
    Store(normals, static_cast<const float*>(source_->normals));
    Store(parameters, static_cast<const float*>(source_->parameters));
    Store(edges, static_cast<const uint8_t*>(source_->edgeFlags));
    return S_OK;
  }
  StripIndexList* IndexList(StripIndexList* caller) override {
    if (!caller) return &indexes_;
    // The caller's array must be null or from CoTaskMemAlloc. The list is emptied right after the
    // free, so a failed allocation below leaves an empty list and no pointer to freed memory.
    CoTaskMemFree(caller->array);
    *caller = StripIndexList{};
    if (indexes_.count == 0) return caller;
    const size_t bytes = size_t(indexes_.count) * sizeof(uint32_t);
    if (void* copy = CoTaskMemAlloc(bytes)) {
      std::memcpy(copy, indexes_.array, bytes);
      *caller = {indexes_.count, static_cast<uint32_t*>(copy)};
    }
    return caller;
  }

 private:
  // The start state: the reader at the first strip, which the next NextStrip hands out.
  void Start() {
    reader_.Attach(source_);
    current_ = false;
    // A missing or empty primitive leaves this false, and the first NextStrip then answers null.
    pending_ = source_ && reader_.AdvanceStrip(&span_);
  }

  ComPtr<RenderCacheInfo> cache_;
  NodeCopy copy_;
  const GraphicPrimitive* source_ = nullptr;
  StripReader reader_;
  StripSpan span_;
  bool current_ = false, pending_ = false;
  GraphicPrimitive* build_ = nullptr;  // what AppendStrip makes; nothing reads it back
  StripIndexList indexes_;
};

// The highest slot bit wins and no bit means slot 2, so 0x30 gives slot 1. JMesh compares the
// whole field instead, and 0x30 gives slot 2 there.
int SlotOf(uint32_t flags) { return (flags & 0x40) ? 2 : (flags & 0x20) ? 1 : (flags & 0x10) ? 0 : 2; }

class JEnumSTRIPSETS final : public lumen::ComObject<IEnumSTRIPSETS> {
 public:
  JEnumSTRIPSETS(RenderCacheInfo* cache, uint32_t flags, IUnknown* owner) : flags_(flags), owner_(owner), cache_(cache) {
    if (cache_) {
      // Flags 0x21 choose list kind 1 in slot 1 with the growing lookup; flags 0 choose the face
      // list of slot 2 with the plain one. Without a cache the enumerator is simply empty.
      const int kind = (flags & 0xF) ? int(flags & 0xF) : kFaceList;
      const LevelLookup lookup = (flags & 0x7F0) ? LevelLookup::kGrowing : LevelLookup::kPlain;
      first_ = current_ = ListOf(*cache_.get(), SlotOf(flags), kind, lookup);
    }
  }
  uint32_t GetEnumFlags(uint32_t code, uint32_t* out) override {
    const uint32_t value = code == 11 ? flags_ & 0x7F0 : 0;
    Store(out, value);
    return value;
  }
  HRESULT Next(ULONG count, IJStripSet** out, ULONG* fetched) override {
    if (count == 0 || !out || !fetched) return E_UNEXPECTED;
    *out = NextSet(nullptr);
    *fetched = *out ? 1 : 0;
    // At most one set comes back per call. A count of 2 therefore answers S_FALSE even when more
    // sets follow, and a caller must go by *fetched to find the end.
    return *fetched < count ? S_FALSE : S_OK;
  }
  IJStripSet* NextSet(IJStripSet** out) override {
    IJStripSet* set = nullptr;
    if (current_) {
      set = CreateStripSet(cache_.get(), current_);
      // The walk has to follow the cache's own node, because the copy inside the set has its next
      // pointer cut.
      current_ = current_->next;
    }
    Store(out, set);
    return set;
  }
  HRESULT Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT Reset() override {
    // Goes back to the node found at construction without a new lookup, so nodes put in front of
    // the list since then are not visited.
    current_ = first_;
    return S_OK;
  }
  HRESULT Clone(IEnumSTRIPSETS**) override { return E_NOTIMPL; }

 private:
  uint32_t flags_;
  ComPtr<IUnknown> owner_;
  ComPtr<RenderCacheInfo> cache_;
  const PrimitiveNode *first_ = nullptr, *current_ = nullptr;
};

// Works in two ways. With source_ set, GetMeshData answers straight from that primitive; without
// it, the data is built from the cache. AppendStrip and EnumStripSets go to the cache in both
// cases.
class JMesh final : public lumen::ComObject<IJMesh> {
 public:
  // kind 70 (over a primitive node), 86 (over a cache) or 77 (over a geometry cache object's cache).
  JMesh(int32_t kind, RenderCacheInfo* cache, const PrimitiveNode* node) : cache_(cache) {
    if (node) copy_ = NodeCopy(*node);
    // Set after the copy, which would otherwise overwrite it with the node's own kind.
    copy_.node().kind = kind;
    if (kind == kPrimitiveNodeKind || kind == kMeshNodeKind) source_ = node ? node->primitive() : nullptr;
  }

  uint32_t GetProperty(uint32_t code, uint32_t* out) override {
    uint32_t value = copy_.Value(code);
    if (code == 9) value = SlotPrimitiveFlags();
    if (code == 11) value = flags_ &= 0x7F0;
    Store(out, value);
    return value;
  }
  HRESULT SetProperty(uint32_t code, uint32_t value) override {
    // These words belong to the mesh's copy. AppendStrip stamps several of them on the nodes it
    // makes, and the tag also decides whether a strip may join an existing primitive, so they
    // should be set before appending.
    if (uint32_t* word = copy_.Word(code)) *word = value;
    else if (code == 10) override_ = value;
    else if (code == 11) flags_ = (flags_ & ~0x7F0u) | (value & 0x7F0);
    else if (code != 7) return E_NOTIMPL;
    return S_OK;
  }
  HRESULT MeshReserved5(uint32_t word) override { return word == 0 ? E_INVALIDARG : E_NOTIMPL; }
  HRESULT AppendStripObject(IJStrip* strip) override {
    if (!strip) return E_INVALIDARG;
    int32_t type = 0, count = 0;
    uint32_t flags = 0;
    const double* v = nullptr;
    const float *n = nullptr, *p = nullptr;
    const uint8_t* e = nullptr;
    strip->GetStripData(&type, &flags, &count, &v, &n, &p, &e);
    // The mask removes the sign extension that GetStripData may have put into the type.
    return AppendStrip(static_cast<uint32_t>(type) & kTypeMask, flags, count, v, n, p, e);
  }
  HRESULT AppendStrip(uint32_t type, uint32_t, int32_t count, const double* vertices, const float* normals,
                      const float* parameters, const uint8_t* edges) override;
  HRESULT GetMeshData(MeshHeader* out) override;
  HRESULT EnumStripSets(IEnumSTRIPSETS** out, uint32_t flags) override {
    if (!out) return E_INVALIDARG;
    *out = cache_ ? CreateStripSetEnum(cache_.get(), flags, nullptr) : nullptr;
    return *out ? S_OK : E_FAIL;
  }

 private:
  uint32_t SlotPrimitiveFlags();

  ComPtr<RenderCacheInfo> cache_;
  NodeCopy copy_;
  const GraphicPrimitive* source_ = nullptr;
  uint32_t flags_ = 0, override_ = 0;
  std::optional<MeshData> built_;
};

uint32_t JMesh::SlotPrimitiveFlags() {
  // A non-zero override replaces the flags entirely. Since flags_ only ever holds bits within
  // 0x7F0, bit 0, tested below, can come only from the override.
  const uint32_t b = (override_ ? override_ : flags_) & 0xFF;
  const int slot = (b & 0x70) == 0x10 ? 0 : (b & 0x70) == 0x20 ? 1 : 2;
  CacheLevel* row = cache_ ? cache_->Slot(slot) : nullptr;
  const PrimitiveNode* head = row ? row->faces : nullptr;
  const GraphicPrimitive* first = head ? head->primitive() : nullptr;
  if (!first) return 0;
  if (!(b & 1)) return first->flags;
  // With bit 0 set, the answer is the flags of the first node whose type nibble is 2, or 0 if
  // there is none. Nibbles 3, 2, 3 give the second node's flags; 3, 3 give 0. The first loop
  // settles a list made up wholly of type 2, where the head already is that node.
  const uint32_t nibble = first->flags & kTypeMask;
  const PrimitiveNode* n = head;
  while (n && n->primitive() && (n->primitive()->flags & kTypeMask) == nibble && nibble == 2) n = n->next;
  if (!n) return first->flags;
  for (n = head; n; n = n->next)
    if (n->primitive() && (n->primitive()->flags & kTypeMask) == 2) return n->primitive()->flags;
  return 0;
}

HRESULT JMesh::AppendStrip(uint32_t type, uint32_t, int32_t count, const double* vertices, const float* normals,
                           const float* parameters, const uint8_t* edges) {
  const uint32_t choice = flags_ & 0x70;
  CacheLevel* row = cache_ ? cache_->Slot(choice == 0x10 ? 0 : choice == 0x20 ? 1 : 2) : nullptr;
  if (!row) return E_FAIL;
  if (count < 0) return E_INVALIDARG;
  // A box set for the earlier vertices need not contain the new ones. It is replaced only after
  // the checks, so a rejected call leaves it alone.
  cache_->SetBox(nullptr);
  IMalloc* allocator = cache_->allocator();
  PrimitiveNode* head = row->faces;
  GraphicPrimitive* target = head && head->kind == kPrimitiveNodeKind ? head->primitive() : nullptr;
  // Only the head is considered, and the limit is tested before appending: a head with 4095
  // vertices still takes a whole strip of 500, while one with 4096 gets a new node in front. In an
  // empty slot, short strips tagged 7, 7, 9, 7 end up in three nodes, because the last 7 finds 9
  // at the head.
  if (target && head->tag == copy_.Value(2) && target->vertexCount < kMergeLimit) {
    GraphicPrimitive strip;
    // The temporary is constructed and destroyed by hand, so a return added between the two calls
    // must destroy it too.
    ConstructPrimitive(&strip, allocator);
    strip.FromArrays(type, count, vertices, normals, parameters, edges, allocator);
    target->AppendCompatible(strip);
    DestroyPrimitive(&strip);
    return S_OK;
  }
  GraphicPrimitive* made = NewPrimitive(allocator);
  // Both allocations are made before the list is touched, so running out of memory leaves the slot
  // unchanged.
  PrimitiveNode* node = made ? NewPrimitiveNode() : nullptr;
  if (!node) {
    if (made) DeletePrimitive(made);
    return E_OUTOFMEMORY;
  }
  made->FromArrays(type, count, vertices, normals, parameters, edges, allocator);
  node->kind = kPrimitiveNodeKind;
  node->data = made;
  node->words[1] = copy_.Value(0);
  node->words[0] = copy_.Value(1);
  node->words[2] = copy_.node().words[2];
  node->tag = copy_.Value(2);
  // The old head is linked before the slot is repointed, or the rest of the list would be lost.
  // The new node then becomes the merge target for the next strip.
  node->next = row->faces;
  row->faces = node;
  return S_OK;
}

HRESULT JMesh::GetMeshData(MeshHeader* out) {
  if (source_) {
    if (out) {
      *out = {source_->word,      source_->separatorCount, source_->flags,      source_->vertices, source_->normals,
              source_->secondary, source_->vertexCount,    source_->parameters, source_->colours,  source_->edgeFlags};
    }
    return S_OK;
  }
  // Built once and kept, so the pointers handed out stay good for the life of the mesh. Strips
  // appended or an override set after that do not change the result.
  if (!built_ && cache_) built_ = BuildMeshFromCache(*cache_.get(), override_);
  if (!built_ || built_->vertexCount == 0) return E_FAIL;
  if (out) {
    *out = MeshHeader{};
    // A flag bit is set only when its array has entries, which keeps the flags in step with the
    // null pointers below.
    out->flags = 3 | (built_->normals.empty() ? 0 : kNormals) | (built_->parameters.empty() ? 0 : kParameters);
    out->vertices = built_->positions.data();
    out->normals = built_->normals.empty() ? nullptr : built_->normals.data();
    out->vertexCount = built_->vertexCount;
    out->parameters = built_->parameters.empty() ? nullptr : built_->parameters.data();
  }
  return S_OK;
}

}  // namespace

IJStripSet* CreateStripSet(RenderCacheInfo* cache, const PrimitiveNode* node) {
  return new (std::nothrow) JStripSet(cache, node);
}

IEnumSTRIPSETS* CreateStripSetEnum(RenderCacheInfo* cache, uint32_t flags, IUnknown* owner) {
  return new (std::nothrow) JEnumSTRIPSETS(cache, flags, owner);
}

IJMesh* CreateCacheMesh(RenderCacheInfo* cache) { return new (std::nothrow) JMesh(kOwnCacheKind, cache, nullptr); }

// The node is read only during construction, but its primitive must belong to the given cache,
// since that reference is what keeps it alive.
IJMesh* CreatePrimitiveMesh(RenderCacheInfo* cache, const PrimitiveNode& node) {
  return new (std::nothrow) JMesh(kPrimitiveNodeKind, cache, &node);
}

IJMesh* CreateGraphicMesh(IJGeometryCache* graphic) {
  RenderCacheInfo* cache = nullptr;
  // With no object or no attached cache a mesh is still made; its GetMeshData, AppendStrip and
  // EnumStripSets then answer E_FAIL.
  if (graphic) graphic->GetAttachedCache(&cache, nullptr);
  return new (std::nothrow) JMesh(kGraphicKind, cache, nullptr);
}

}  // namespace prism
