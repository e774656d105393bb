#include "graphic.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "cache_storage.h"
#include "graphic_enum.h"
#include "section_allocator.h"
#include "strip_objects.h"

namespace prism {

namespace {

using namespace graphic_state;

std::atomic<int32_t> g_liveGraphics{0};

// The allocator every cache object's render cache draws from, kept for the life of the process.
IMalloc* SharedGraphicAllocator() {
  static JMemAllocator* const allocator = new (std::nothrow) JMemAllocator(0x800000, "GRAPHIC");
  return allocator;
}

template <class Visit>
void ForEachFaceNode(RenderCacheInfo& cache, Visit visit) {
  for (int s = 0; s < cache.SlotCount(); ++s)
    for (PrimitiveNode* node = cache.Slot(s)->faces; node; node = node->next) visit(*node);
}

int CountNodes(const PrimitiveNode* node) {
  int n = 0;
  for (; node; node = node->next) ++n;
  return n;
}

// Points are row vectors (x, y, z, 1) times the matrix, divided by the fourth component.
void TransformPoint(const double m[16], double* p, int components) {
  double in[4] = {p[0], p[1], components == 3 ? p[2] : 0, 1}, out[4] = {0, 0, 0, 0};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c] += in[r] * m[r * 4 + c];
  if (components == 2) {
    p[0] = out[0];
    p[1] = out[1];
    return;
  }
  double w = std::fabs(out[3]) < 1e-10 ? 1e30 : 1 / out[3];
  for (int k = 0; k < 3; ++k) p[k] = out[k] * w;
}

void TransformNormal(const double m[16], float* n) {
  double out[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c] += n[r] * m[r * 4 + c];
  double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  for (int k = 0; k < 3; ++k) n[k] = static_cast<float>(length > 0 ? out[k] / length : out[k]);
}

void TransformPrimitive(const double m[16], GraphicPrimitive& p) {
  const int c = p.components();
  for (int32_t j = 0; j < p.vertexCount; ++j) {
    double* v = p.vertices + size_t(j) * c;
    if (v[0] == kSeparator) continue;
    TransformPoint(m, v, c);
    bool perStrip = p.flags & primitive_flags::kPerStrip;
    if (c == 3 && p.normals && (p.flags & primitive_flags::kNormals) && (!perStrip || j == 0))
      TransformNormal(m, p.normals + 3 * size_t(j));
  }
  double range[6];
  p.Range(range, true);
}

class Graphic final : public lumen::ComObject<IJGeometryCache> {
 public:
  Graphic() {
    ++g_liveGraphics;
    cache_ = new (std::nothrow) RenderCacheInfo(0, 0, nullptr);
    if (cache_) cache_->SetAllocator(SharedGraphicAllocator());
    Hold();
  }
  ~Graphic() override {
    if (cache_) cache_->Release();
    if (attached_) attached_->Release();
    --g_liveGraphics;
  }

  // Strip sets (empty, a new one each time) and meshes over this object's cache are made on request.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object && riid == IJStripSet::kIid) *object = static_cast<IJStripSet*>(CreateStripSet(nullptr, nullptr));
    else if (object && riid == IJMesh::kIid) *object = static_cast<IJMesh*>(CreateGraphicMesh(this));
    else return lumen::ComObject<IJGeometryCache>::QueryInterface(riid, object);
    return *object ? S_OK : E_NOINTERFACE;
  }

  HRESULT SetCacheKind(int32_t kind, RenderCacheInfo* cache) override {
    // Only this object's own cache is kept; another kind is refused rather than stored unreferenced.
    return kind == kOwnCacheKind && cache == cache_ ? S_OK : E_INVALIDARG;
  }
  HRESULT GetCacheKind(int32_t* kind, RenderCacheInfo** cache) override {
    if (kind) *kind = kOwnCacheKind;
    if (cache) *cache = cache_;
    return S_OK;
  }
  HRESULT GetState(uint32_t* state) override {
    if (state) *state = state_;
    return S_OK;
  }
  HRESULT Mark() override { return SetBits(kMark, 0); }
  HRESULT Unmark() override { return SetBits(0, kMark); }
  HRESULT AttachCache(RenderCacheInfo* cache, uint32_t value) override {
    // The attached cache is held by a reference of its own and released once.
    if (cache) cache->AddRef();
    if (attached_) attached_->Release();
    attached_ = cache;
    attachedValue_ = value;
    return S_OK;
  }
  HRESULT GetAttachedCache(RenderCacheInfo** cache, uint32_t* value) override {
    if (cache) *cache = Working();
    if (value) *value = attachedValue_;
    return S_OK;
  }
  HRESULT TryToUnloadCache() override {
    if (attached_) attached_->Release();
    attached_ = nullptr;
    attachedValue_ = 0;
    return S_OK;
  }
  HRESULT UnloadCache(uint32_t, uint32_t) override {
    state_ |= kUnloading;
    TryToUnloadCache();
    state_ &= ~kUnloading;
    return S_OK;
  }
  HRESULT GetAuxValue(uint32_t* value) override {
    if (value) *value = 0;
    return S_OK;
  }
  HRESULT Hold() override { return SetBits(kHold, kUnloading); }
  HRESULT Unhold() override { return SetBits(0, kHold | kUnloading); }
  HRESULT Load(IStorage* parent, uint32_t id, uint32_t mask, uint32_t content) override {
    return cache_ ? LoadCacheById(*cache_, parent, id, mask, content) : E_FAIL;
  }
  HRESULT Save(IStorage* parent, uint32_t id, uint32_t mask, uint32_t content) override {
    return cache_ ? SaveCacheById(*cache_, parent, id, mask, content) : E_FAIL;
  }
  HRESULT GetValue(uint32_t code, void* out) override;
  HRESULT SetValue(uint32_t code, uintptr_t argument) override;
  HRESULT EnumCacheData(uint32_t, IEnumCACHEDATA** out) override {
    if (!out) return E_INVALIDARG;
    return CreateGraphicEnum(cache_, out);
  }
  HRESULT EnumStripSets(uint32_t flags, IEnumSTRIPSETS** out) override {
    if (!out) return E_INVALIDARG;
    *out = CreateStripSetEnum(Working(), flags, this);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  const double* GetRange() override { return Working() ? Working()->box() : nullptr; }
  HRESULT Mark2() override { return SetBits(kMark2, 0); }
  HRESULT Unmark2() override { return SetBits(0, kMark2); }

 private:
  HRESULT SetBits(uint32_t set, uint32_t clear) {
    state_ = (state_ & ~clear) | set;
    return S_OK;
  }
  RenderCacheInfo* Working() const { return cache_ ? cache_ : attached_; }
  HRESULT ExportStyles(RenderCacheInfo& cache, StyleMap* map);
  HRESULT CommonTag(RenderCacheInfo& cache, uint32_t* out);
  HRESULT Transform(RenderCacheInfo& cache, const double* m);

  RenderCacheInfo* cache_ = nullptr;
  RenderCacheInfo* attached_ = nullptr;
  uint32_t attachedValue_ = 0;
  uint32_t state_ = 0;
};

template <class T>
HRESULT Put(void* out, T value) {
  if (!out) return E_POINTER;
  std::memcpy(out, &value, sizeof value);
  return S_OK;
}

HRESULT Graphic::GetValue(uint32_t code, void* out) {
  RenderCacheInfo* cache = Working();
  if (!cache) return E_FAIL;
  const int slots = std::min(cache->SlotCount(), 3);
  auto listMask = [&](PrimitiveNode* CacheLevel::*member) {
    uint32_t mask = 0;
    for (int s = 0; s < slots; ++s)
      if (cache->Slot(s)->*member) mask |= 1u << s;
    return mask;
  };
  switch (code) {
    case 0:
      return Put(out, static_cast<uint32_t>(cache->MemorySize(10)));
    case 1: {
      if (!out) return E_POINTER;
      double box[6];
      cache->Box(box, false);
      std::memcpy(out, box, sizeof box);
      return S_OK;
    }
    case 2:
      return Put(out, cache->Usage(10, 0));
    case 4:
      return Put(out, cache->info().density);
    case 5:
      return Put(out, listMask(&CacheLevel::edges));
    case 7:
    case 12:
      return Put(out, cache->info().detailFactor);
    case 8:
      return Put(out, listMask(&CacheLevel::faces));
    case 11:
      return Put(out, uint32_t(0));
    case 13:
      return Put(out, cache->info().step1);
    case 14:
      for (int s = slots - 1; s >= 0; --s)
        if (cache->Slot(s)->faces) return Put(out, static_cast<uint32_t>(CountNodes(cache->Slot(s)->faces)));
      return Put(out, uint32_t(0));
    case 16:
      return out ? ExportStyles(*cache, static_cast<StyleMap*>(out)) : S_OK;
    case 22:
      // Parameter ranges live in the extension blocks of primitives, which no stored record carries:
      // no node qualifies and the record is left as it is.
      return S_OK;
    case 23:
      return Put(out, static_cast<uint32_t>(cache->info().tessellation));
    case 24:
      return CommonTag(*cache, static_cast<uint32_t*>(out));
    default:
      return E_INVALIDARG;
  }
}

HRESULT Graphic::ExportStyles(RenderCacheInfo& cache, StyleMap* map) {
  for (int s = 0; s < cache.SlotCount(); ++s) {
    PrimitiveNode* node = cache.Slot(s)->faces;
    if (!node) continue;
    for (; node; node = node->next) {
      uint32_t value = node->styleMask ? node->styleIds[std::min<uint32_t>(map->readIndex, 3)] : 0;
      map->styles.emplace(node->tag, value);
      if (value) map->flags |= 0x2;
    }
    break;
  }
  return S_OK;
}

HRESULT Graphic::CommonTag(RenderCacheInfo& cache, uint32_t* out) {
  if (!out) return E_POINTER;
  uint32_t last = 0;
  bool seenNonZero = false, differs = false;
  ForEachFaceNode(cache, [&](PrimitiveNode& node) {
    if (seenNonZero && node.tag != last) differs = true;
    last = node.tag;
    seenNonZero |= node.tag != 0;
  });
  if (differs) return E_FAIL;
  *out = last;
  return S_OK;
}

HRESULT Graphic::Transform(RenderCacheInfo& cache, const double* m) {
  state_ |= kTransformed;
  if (const double* box = cache.box()) {
    double out[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
      double p[3] = {box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1], box[(corner & 4) ? 5 : 2]};
      TransformPoint(m, p, 3);
      for (int k = 0; k < 3; ++k) {
        out[k] = std::min(out[k], p[k]);
        out[k + 3] = std::max(out[k + 3], p[k]);
      }
    }
    cache.SetBox(out);
  }
  for (int s = 0; s < cache.SlotCount(); ++s) {
    CacheLevel* row = cache.Slot(s);
    for (PrimitiveNode* list : {row->faces, row->edges, row->derivedEdges})
      for (PrimitiveNode* node = list; node; node = node->next)
        if (node->kind == kPrimitiveNodeKind && node->primitive() && node->primitive()->vertices)
          TransformPrimitive(m, *node->primitive());
  }
  return S_OK;
}

HRESULT Graphic::SetValue(uint32_t code, uintptr_t argument) {
  RenderCacheInfo* cache = Working();
  if (!cache) return E_FAIL;
  switch (code) {
    case 16: {
      auto* map = reinterpret_cast<const StyleMap*>(argument);
      if (!map) return S_OK;
      const uint32_t index = std::min<uint32_t>(map->writeIndex, 3);
      ForEachFaceNode(*cache, [&](PrimitiveNode& node) {
        auto found = map->styles.find(node.tag);
        if (found == map->styles.end()) return;
        node.styleIds[index] = found->second;
        if (found->second) node.styleMask |= 1u << index;
        else node.styleMask &= ~(1u << index);
      });
      return S_OK;
    }
    case 18:
      return argument ? Transform(*cache, reinterpret_cast<const double*>(argument)) : E_UNEXPECTED;
    case 23:
      cache->info().tessellation = static_cast<int32_t>(argument);
      return S_OK;
    case 24:
      ForEachFaceNode(*cache, [&](PrimitiveNode& node) { node.tag = static_cast<uint32_t>(argument); });
      return S_OK;
    default:
      return E_UNEXPECTED;
  }
}

}  // namespace

IJGeometryCache* CreateGraphic() {
  auto* graphic = new (std::nothrow) Graphic();
  return graphic;
}

int32_t LiveGraphicCount() { return g_liveGraphics; }

}  // namespace prism
