#include "render_cache.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <set>

#include "edge_extraction.h"
#include "kernel/debug_output.h"
#include "strip_objects.h"

namespace prism {

namespace {

constexpr int32_t kCacheBytes = 184;
constexpr int32_t kRowBytes = 40;

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
std::set<RenderCacheInfo*>& Registry() {
  static std::set<RenderCacheInfo*> caches;
  return caches;
}

int32_t NodeSize(const PrimitiveNode& node) {
  int32_t data = node.primitive() ? static_cast<int32_t>(node.primitive()->Sizes(true, nullptr)) : 8;
  return data + 48 + (node.box ? 48 : 0);
}

int32_t ListSize(const PrimitiveNode* list) {
  int32_t total = 0;
  for (; list; list = list->next) total += NodeSize(*list) + 52 + (list->box ? 48 : 0);
  return total;
}

void UniteRange(double into[6], const double range[6], bool first) {
  for (int i = 0; i < 3; ++i) {
    into[i] = first ? range[i] : std::min(into[i], range[i]);
    into[i + 3] = first ? range[i + 3] : std::max(into[i + 3], range[i + 3]);
  }
}

}  // namespace

RenderCacheInfo::RenderCacheInfo(int32_t kind, int32_t count, const double* box)
    : kind_(kind), count_(count), slots_(3) {
  if (box) {
    box_ = NewNodeBox();
    if (box_) std::copy(box, box + 6, box_);
  }
  std::lock_guard<std::mutex> hold(RegistryLock());
  Registry().insert(this);
}

RenderCacheInfo::~RenderCacheInfo() {
  advise_.Close();
  constexpr uint32_t kAll = kSlotFaces | kSlotEdges | kSlotDerivedEdges;
  if (ownerSink_) ownerSink_->ReleaseSlotLists(this, kAll << 4);
  for (int s = 0; s < SlotCount(); ++s) FreeSlot(s, kAll);
  if (ownerSink_) ownerSink_->Release();
  {
    std::lock_guard<std::mutex> hold(RegistryLock());
    Registry().erase(this);
  }
  delete[] box_;
}

bool RenderCacheInfo::SetBox(const double* box) {
  if (!box) {
    delete[] box_;
    box_ = nullptr;
    return true;
  }
  if (!box_ && !(box_ = NewNodeBox())) return false;
  std::copy(box, box + 6, box_);
  return true;
}

void* RenderCacheInfo::QueryExtraInterface(REFIID riid) {
  if (riid == IJRenderAdviseHolder::kIid) return static_cast<IJRenderAdviseHolder*>(&advise_);
  if (riid == IEnumRenderAdviseSink::kIid) return static_cast<IEnumRenderAdviseSink*>(&advise_);
  return nullptr;
}

HRESULT RenderCacheInfo::QueryInterface(REFIID riid, void** object) {
  if (object && riid == IJStripSet::kIid) *object = static_cast<IJStripSet*>(CreateStripSet(this, nullptr));
  else if (object && riid == IJMesh::kIid) *object = static_cast<IJMesh*>(CreateCacheMesh(this));
  else return lumen::ComObject<IUnknown>::QueryInterface(riid, object);
  return *object ? S_OK : E_NOINTERFACE;
}

void RenderCacheInfo::SetOwnerSink(IJRenderAdviseSink* sink) {
  if (sink) sink->AddRef();
  if (ownerSink_) ownerSink_->Release();
  ownerSink_ = sink;
}

namespace {

// The flag byte of a slot: byte 2 of its words, cleared with the usage words.
void ClearSlotFlag(CacheLevel& row) { row.words[0] &= ~0x00FF0000u; }

// Appends at *tail a node of kind 70 holding a compact copy of `lines`, with the style of `source`;
// false when out of memory (the list then stops here).
bool AppendCopyNode(PrimitiveNode*** tail, const PrimitiveNode& source, const GraphicPrimitive& lines) {
  GraphicPrimitive* copy = GraphicPrimitive::CompactCopy(lines, nullptr);
  PrimitiveNode* node = copy ? NewPrimitiveNode() : nullptr;
  if (!node) {
    DeletePrimitive(copy);
    return false;
  }
  node->kind = kPrimitiveNodeKind;
  node->data = copy;
  node->styleMask = source.styleMask;
  std::copy(source.styleIds, source.styleIds + 4, node->styleIds);
  **tail = node;
  *tail = &node->next;
  return true;
}

uint32_t RowUsage(const CacheLevel& row, int preference) {
  const uint32_t faces = row.faces ? uint32_t(row.faceUsage) : 0, edges = row.edges ? uint32_t(row.edgeUsage) : 0;
  if (preference == 4) return row.faces ? faces : edges;
  if (preference == 1) return row.edges ? edges : faces;
  return faces | edges;
}

}  // namespace

void RenderCacheInfo::ReleaseListsForLoad() {
  if (!ownerSink_) return;
  ownerSink_->ReleaseSlotLists(this, (kSlotFaces | kSlotEdges | kSlotDerivedEdges) << 4);
  for (CacheLevel& row : slots_) {
    ClearSlotFlag(row);
    row.faceUsage = row.edgeUsage = 0;
  }
  advise_.DataChanged();
}


void RenderCacheInfo::SetUsage(int s, int32_t value) {
  const bool one = (s >= 0 && s <= 2) || (s == 3 && slots_.size() == 4);
  for (size_t r = 0; r < slots_.size(); ++r) {
    if (one && r != size_t(s)) continue;
    CacheLevel& row = slots_[r];
    ClearSlotFlag(row);
    row.faceUsage = row.faces ? value : 0;
    row.edgeUsage = row.edges ? value : 0;
  }
  advise_.DataChanged();
}

uint32_t RenderCacheInfo::Usage(int s, int preference) {
  if (s >= 0 && s <= 3) return Slot(s) ? RowUsage(*Slot(s), preference) : 0;
  uint32_t usage = 0;
  for (const CacheLevel& row : slots_) usage |= RowUsage(row, preference);
  return usage;
}

void RenderCacheInfo::FreeSlot(int s, uint32_t parts) {
  CacheLevel* row = Slot(s);
  if (!row) return;
  if (parts & kSlotFaces) {
    row->displayLists[0].Release();
    FreePrimitiveList(&row->faces, true);
    row->faceUsage = 0;
  }
  if (parts & kSlotDerivedEdges) {
    row->displayLists[1].Release();
    FreePrimitiveList(&row->derivedEdges, true);
  }
  if (parts & kSlotEdges) {
    row->displayLists[2].Release();
    FreePrimitiveList(&row->edges, true);
    row->edgeUsage = 0;
  }
}

bool RenderCacheInfo::GrowSlots(int count) {
  if (count <= SlotCount()) return true;
  try {
    slots_.resize(size_t(std::min(count, kMaxSlots)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool RenderCacheInfo::EdgesFromDerivedEdges(int s) {
  CacheLevel* row = Slot(s);
  if (!row || !row->derivedEdges) return false;
  FreeSlot(s, kSlotEdges);
  PrimitiveNode** tail = &row->edges;
  for (const PrimitiveNode* node = row->derivedEdges; node; node = node->next) {
    const GraphicPrimitive* lines = node->kind == kPrimitiveNodeKind ? node->primitive() : nullptr;
    if (lines && !AppendCopyNode(&tail, *node, *lines)) break;
  }
  return row->edges != nullptr;
}

void RenderCacheInfo::RebuildDerivedEdges(int s) {
  CacheLevel* row = Slot(s);
  if (!row) return;
  FreeSlot(s, kSlotDerivedEdges);
  GraphicPrimitive* scratch = NewPrimitive(nullptr);
  if (!scratch) return;
  PrimitiveNode** tail = &row->derivedEdges;
  for (PrimitiveNode* node = row->faces; node; node = node->next) {
    GraphicPrimitive* face = node->kind == kPrimitiveNodeKind ? node->primitive() : nullptr;
    if (!face) continue;
    GraphicPrimitive* lines = (face->flags & primitive_flags::kTypeMask) == 1 ? face : ExtractEdges(face, scratch);
    if (!lines) continue;
    if (!AppendCopyNode(&tail, *node, *lines)) break;
  }
  DeletePrimitive(scratch);
}

void RenderCacheInfo::Box(double out[6], bool recompute) {
  if (recompute && (kind_ == 0 || count_ == 0)) {
    PrimitiveNode* list = nullptr;
    for (auto member : {&CacheLevel::faces, &CacheLevel::edges, &CacheLevel::derivedEdges})
      for (int s : {2, 1, 0})
        if (!list && Slot(s) && Slot(s)->*member) list = Slot(s)->*member;
    bool first = true;
    double range[6], united[6] = {0, 0, 0, 0, 0, 0};
    for (; list; list = list->next) {
      if (list->kind != kPrimitiveNodeKind || !list->primitive()) continue;
      list->primitive()->Range(range, false);
      UniteRange(united, range, first);
      first = false;
    }
    if (!first && (box_ || (box_ = NewNodeBox()))) std::copy(united, united + 6, box_);
  }
  for (int i = 0; i < 6; ++i) out[i] = box_ ? box_[i] : 0;
}

int32_t RenderCacheInfo::RowSize(const CacheLevel& row) const {
  return kRowBytes + ListSize(row.edges) + ListSize(row.faces);
}

int32_t RenderCacheInfo::MemorySize(int code) {
  if (code == 11) return kCacheBytes;
  if ((code >= 0 && code <= 2) || code == 10) {
    sizeTotal_ = kCacheBytes;
    for (int s = 0; s < SlotCount(); ++s) sizeTotal_ += RowSize(slots_[s]);
    if (code == 10) return sizeTotal_;
    return Slot(code) ? RowSize(slots_[code]) - kRowBytes : 0;
  }
  return 0;
}

void PurgeCaches(uint32_t slot_bits, const RenderCacheOwner* owner) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  for (RenderCacheInfo* cache : Registry()) {
    if (owner && cache->ownerKey() != owner) continue;
    for (int s = 0; s < cache->SlotCount(); ++s) {
      if (!(slot_bits & (1u << s))) continue;
      char text[32];
      std::snprintf(text, sizeof text, "Purging %d ...\n", s);
      OutputDebugStringA(text);
      cache->FreeSlot(s, kSlotFaces | kSlotEdges | kSlotDerivedEdges);
    }
  }
}

size_t LiveCacheCount() {
  std::lock_guard<std::mutex> hold(RegistryLock());
  return Registry().size();
}

}  // namespace prism
