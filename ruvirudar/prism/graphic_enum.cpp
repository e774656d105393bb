/*
 * Walks the nodes of one face list and turns each strip into flat double arrays that a caller
 * reads through one shared block. CreateGraphicEnum picks the list and sizes the work buffers
 * before it hands the object out. Next then draws strips from the reader and moves on to the
 * following node with a primitive when the reader runs dry. Fill writes every strip into the same
 * buffers, so they are allocated once.
 */
#include "graphic_enum.h"

#include <algorithm>
#include <new>
#include <vector>

namespace prism {

namespace {

// The face list of the finest slot that has one.
PrimitiveNode* FinestFaces(RenderCacheInfo* cache) {
  // Slot 2 is tried first, and a slot without a row or without faces is passed over. With no cache
  // or no faces the enumerator is simply empty.
  if (!cache) return nullptr;
  for (int s : {2, 1, 0})
    if (CacheLevel* row = cache->Slot(s); row && row->faces) return row->faces;
  return nullptr;
}

class GraphicEnum final : public lumen::ComObject<IEnumCACHEDATA> {
 public:
  explicit GraphicEnum(RenderCacheInfo* cache) : cache_(cache) {
    if (cache_) cache_->AddRef();
    first_ = FinestFaces(cache_);
    Reset();
  }
  ~GraphicEnum() override {
    if (cache_) cache_->Release();
  }
  // False when the work buffers cannot be had.
  bool Allocate() {
    size_t most = 0;
    // The largest vertex count in the list bounds any one strip, so Fill can write by index
    // without growing the buffers: primitives of 40 and 100 entries give room for 100 vertices,
    // 300 doubles of positions.
    for (PrimitiveNode* node = first_; node; node = node->next)
      if (const GraphicPrimitive* p = Primitive(node)) most = std::max<size_t>(most, size_t(p->vertexCount));
    try {
      positions_.resize(3 * most);
      normals_.resize(3 * most);
      u_.resize(most);
      v_.resize(most);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  HRESULT Next(ULONG count, CacheDataItem* items, ULONG* fetched) override {
    if (count == 0 || !items || !fetched) return E_UNEXPECTED;
    items[0] = CacheDataItem{};
    *fetched = 0;
    StripSpan strip;
    // A primitive may have no strip left, or none at all, so this loops until a strip turns up or
    // the nodes end. Once current_ is null, further calls keep failing until Reset.
    while (current_ && !reader_.AdvanceStrip(&strip)) {
      current_ = NextPrimitiveNode(current_->next);
      reader_.Attach(current_ ? Primitive(current_) : nullptr);
    }
    if (!current_) return E_FAIL;
    Fill(*reader_.source(), strip);
    items[0] = CacheDataItem{&block_, kCacheDataStrip};
    *fetched = 1;
    return count > 1 ? S_FALSE : S_OK;
  }
  HRESULT Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT Reset() override {
    current_ = NextPrimitiveNode(first_);
    reader_.Attach(current_ ? Primitive(current_) : nullptr);
    return S_OK;
  }
  HRESULT Clone(IEnumCACHEDATA**) override { return E_NOTIMPL; }

 private:
  // Only nodes that hold a primitive carry strips; others are passed over.
  static const GraphicPrimitive* Primitive(const PrimitiveNode* node) {
    return node->kind == kPrimitiveNodeKind ? node->primitive() : nullptr;
  }
  static PrimitiveNode* NextPrimitiveNode(PrimitiveNode* node) {
    while (node && !Primitive(node)) node = node->next;
    return node;
  }

  void Fill(const GraphicPrimitive& p, const StripSpan& strip) {
    for (int32_t i = 0; i < strip.count; ++i) {
      StripVertex vertex = ReadStripVertex(p, strip, i);
      std::copy(vertex.position, vertex.position + 3, &positions_[3 * size_t(i)]);
      std::copy(vertex.normal, vertex.normal + 3, &normals_[3 * size_t(i)]);
      u_[i] = vertex.u;
      v_[i] = vertex.v;
    }
    face_[0] = current_->tag;
    face_[1] = Attribute(*current_, -1, 0xF);
    block_ = CacheDataBlock{static_cast<uint32_t>(strip.count), positions_.data(), normals_.data(), u_.data(),
                            v_.data(), 0, face_};
  }

  RenderCacheInfo* cache_;
  PrimitiveNode* first_ = nullptr;
  PrimitiveNode* current_ = nullptr;
  StripReader reader_;
  std::vector<double> positions_, normals_, u_, v_;
  uint32_t face_[2] = {0, 0};
  CacheDataBlock block_;
};

}  // namespace

HRESULT CreateGraphicEnum(RenderCacheInfo* cache, IEnumCACHEDATA** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* enumerator = new (std::nothrow) GraphicEnum(cache);
  if (!enumerator) return E_OUTOFMEMORY;
  if (!enumerator->Allocate()) {
    enumerator->Release();
    return E_OUTOFMEMORY;
  }
  *out = enumerator;
  return S_OK;
}

}  // namespace prism
