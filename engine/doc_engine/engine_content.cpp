#include "engine_content.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "com/activation.h"
#include "com/connection_point.h"
#include "control/content/content_page.h"
#include "control/content/triangle_block.h"
#include "filter_registry.h"
#include "interfaces/engine_types.h"
#include "interfaces/kv_block_content.h"
#include "oleauto/bstr.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"

namespace lumen::engine {
namespace {

using lumen::control::CContentPage;
using lumen::control::CTriangleBlock;
using lumen::control::ContentChunk;

// More layouts or pages than this are taken as a broken filter answer and cut there.
constexpr int32_t kMaxPagesPerLayout = 100000;
// The records of one triangle chunk stay below this; a primitive larger than it is cut into pieces
// of whole triangles.
constexpr size_t kChunkBytes = size_t(4) << 20;
constexpr int32_t kMaxRecordVertices = 3 * 65536;

const DWORD kContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

Variant Attribute(IUnknown* object, const char* name) {
  Variant value;
  ComPtr<IKvAttributes> attributes;
  if (!object || FAILED(object->QueryInterface(IKvAttributes::kIid, attributes.put_void())) || !attributes) return value;
  Bstr key(name);
  if (FAILED(attributes->GetAttribute(key.get(), nullptr, &value))) value.Clear();
  return value;
}

std::optional<double> NumberOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_BOOL: return v.boolVal ? 1.0 : 0.0;
    default: return std::nullopt;
  }
}

std::string TextOf(const VARIANT& v) { return v.vt == VT_BSTR ? Utf8FromBstr(v.bstrVal) : std::string(); }

void PutU32(ContentChunk& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutFloat(ContentChunk& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// The normals a triangle list is lit with: each triangle's own normals turned to the side its corners
// wind towards (counter-clockwise seen from outside), and the wound side's normal for a triangle
// without any. Files whose stored normals contradict their corners (they point into the solid) would
// otherwise be lit from behind, and triangles without normals would take whatever normal came last.
void OrientTriangleNormals(const float* v, const float* given, uint32_t count, float* out) {
  for (uint32_t t = 0; t + 3 <= count; t += 3) {
    const float* a = v + size_t(t) * 3;
    const float u[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
    const float w[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
    const float face[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const bool wound = face[0] != 0 || face[1] != 0 || face[2] != 0;
    for (int k = 0; k < 3; ++k) {
      float* n = out + (size_t(t) + k) * 3;
      const float* g = given ? given + (size_t(t) + k) * 3 : nullptr;
      const bool has = g && (g[0] != 0 || g[1] != 0 || g[2] != 0);
      if (!has) {
        n[0] = wound ? face[0] : 0, n[1] = wound ? face[1] : 0, n[2] = wound ? face[2] : 1;
        continue;
      }
      const float sign = wound && g[0] * face[0] + g[1] * face[1] + g[2] * face[2] < 0 ? -1.0f : 1.0f;
      n[0] = sign * g[0], n[1] = sign * g[1], n[2] = sign * g[2];
    }
  }
}

// The triangle records of a 3D block, in chunks of the page format the triangle renderer reads:
// a colour record before each primitive whose colour differs, then the primitive with its vertices
// and, when it has them, its normals (triangle lists always get them, see OrientTriangleNormals).
void AddTriangleChunks(const kv::Content3D& c, CTriangleBlock* block) {
  ContentChunk chunk;
  std::vector<float> oriented;
  uint32_t colour = 0;
  bool coloured = false;
  auto flush = [&] {
    if (!chunk.empty()) block->AddData(std::move(chunk));
    chunk = ContentChunk();
    coloured = false;  // every chunk starts from black in the renderer
  };
  for (const kv::Primitive3D& p : c.primitives) {
    if (p.mode != kv::kModeTriangles && p.mode != kv::kModeTriangleStrip) continue;
    const uint64_t end = uint64_t(p.first) + p.count;
    if (end * 3 > c.positions.size() || (p.hasNormals && end * 3 > c.normals.size()) || p.style >= c.styles.size())
      continue;
    const kv::Style3D& s = c.styles[p.style];
    const uint32_t value = uint32_t(s.red) | uint32_t(s.green) << 8 | uint32_t(s.blue) << 16;
    // Strips are kept whole; triangle lists are cut at whole triangles.
    const uint32_t step = p.mode == kv::kModeTriangles ? kMaxRecordVertices : std::max<uint32_t>(p.count, 1);
    const bool lists = p.mode == kv::kModeTriangles;
    const bool normals = p.hasNormals || lists;
    for (uint32_t first = 0; first < p.count; first += step) {
      const uint32_t count = std::min(step, p.count - first);
      const size_t bytes = 20 + size_t(count) * 12 * (normals ? 2 : 1);
      if (!chunk.empty() && chunk.size() + bytes + 8 > kChunkBytes) flush();
      if (!coloured || value != colour) {
        PutU32(chunk, CTriangleBlock::kColor);
        PutU32(chunk, value);
        colour = value;
        coloured = true;
      }
      PutU32(chunk, CTriangleBlock::kPrimitive);
      PutU32(chunk, static_cast<uint32_t>(bytes));
      PutU32(chunk, static_cast<uint32_t>(p.mode));
      PutU32(chunk, count);
      PutU32(chunk, normals ? 1 : 0);
      const float* v = c.positions.data() + size_t(p.first + first) * 3;
      for (size_t i = 0; i < size_t(count) * 3; ++i) PutFloat(chunk, v[i]);
      const float* given = p.hasNormals ? c.normals.data() + size_t(p.first + first) * 3 : nullptr;
      if (lists) {
        oriented.resize(size_t(count) * 3);
        OrientTriangleNormals(v, given, count, oriented.data());
        given = oriented.data();
      }
      if (given)
        for (size_t i = 0; i < size_t(count) * 3; ++i) PutFloat(chunk, given[i]);
    }
  }
  flush();
}

// Bounds of what a page holds, growing with every block.
struct Extent {
  bool any = false;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  void Add(const double* a, const double* b, int axes) {
    for (int i = 0; i < axes; ++i) {
      if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return;
    }
    for (int i = 0; i < axes; ++i) {
      lo[i] = any ? std::min(lo[i], a[i]) : a[i];
      hi[i] = any ? std::max(hi[i], b[i]) : b[i];
    }
    if (axes == 2 && !any) lo[2] = hi[2] = 0;
    any = true;
  }
};

int32_t ClampInt(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -2147483647.0, 2147483647.0));
}

// The blocks of a loaded node: its block list, else the blocks among its children.
std::vector<ComPtr<IDispatch>> NodeBlocks(IDispatch* node) {
  std::vector<ComPtr<IDispatch>> blocks;
  Variant refs = Attribute(node, kv::kBlockRefs);
  ComPtr<IKvBlockRefs> list;
  if (refs.vt == VT_DISPATCH && refs.pdispVal &&
      SUCCEEDED(refs.pdispVal->QueryInterface(IKvBlockRefs::kIid, list.put_void())) && list) {
    LONG count = 0;
    list->Count(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IDispatch> block;
      if (SUCCEEDED(list->GetBlock(i, block.put())) && block) blocks.push_back(block);
    }
    return blocks;
  }
  ComPtr<IKvChildren> children;
  if (FAILED(node->QueryInterface(IKvChildren::kIid, children.put_void())) || !children) return blocks;
  LONG count = 0;
  children->ChildCount(&count);
  for (LONG i = 0; i < count; ++i) {
    Variant key;
    LONG type = 0;
    ComPtr<IDispatch> child;
    if (SUCCEEDED(children->GetChildAt(i, &key, &type, child.put())) && child) blocks.push_back(child);
  }
  return blocks;
}

}  // namespace

// Carries the filter's events to the handlers of the open.
class EngineContent::FilterSink final : public ComObject<_IKvFilterEvents> {
 public:
  explicit FilterSink(EngineContent* owner) : owner_(owner) {}
  void Detach() { owner_ = nullptr; }

  HRESULT Progress(LONG percent, VARIANT_BOOL* abort) override {
    if (!owner_ || !owner_->events_.progress) return S_OK;
    if (owner_->events_.progress(percent)) {
      owner_->aborted_ = true;
      if (abort) *abort = VARIANT_TRUE;
    }
    return S_OK;
  }
  HRESULT FontPath(BSTR* path, LONG* action) override { return Ask(owner_ ? owner_->events_.fontPath : nullptr, path, action); }
  HRESULT XrefPath(BSTR* path, LONG* action) override { return Ask(owner_ ? owner_->events_.xrefPath : nullptr, path, action); }

 private:
  static HRESULT Ask(const std::function<void(std::string*, int32_t*)>& handler, BSTR* path, LONG* action) {
    if (!handler || !path) return S_OK;
    std::string name = Utf8FromBstr(*path);
    int32_t act = action ? *action : 0;
    handler(&name, &act);
    if (name != Utf8FromBstr(*path)) {
      SysFreeString(*path);
      *path = BstrFromUtf8(name);
    }
    if (action) *action = act;
    return S_OK;
  }
  EngineContent* owner_;
};

EngineContent::EngineContent() = default;

EngineContent::~EngineContent() { Close(); }

int32_t EngineContent::Open(const std::string& path, const std::string& settingsKey, Events events) {
  Close();
  events_ = std::move(events);
  aborted_ = false;

  ComPtr<IKvDataObject> data;
  if (FAILED(CreateInstanceByProgID(kv::kDataObjectProgId, kContext, &data)) || !data) return kOpenFailed;
  Bstr name(path);
  if (FAILED(data->BindToStorage(name.get(), VARIANT_TRUE))) return kOpenNoSource;
  if (FAILED(CreateInstanceByProgID(kv::kDocumentProgId, kContext, &tree_)) || !tree_) return kOpenFailed;

  ComPtr<IUnknown> filter;
  std::string progId;
  if (FAILED(OpenWithFilters(CandidateFilters(path, settingsKey), data.get(), tree_.get(), nullptr, &filter, &progId))) {
    tree_ = nullptr;
    return kOpenNoFilter;
  }
  filter->QueryInterface(IKvFilter::kIid, filter_.put_void());
  for (const RegisteredFilter& f : ListRegisteredFilters(settingsKey))
    if (f.progId == progId) filterName_ = f.key;
  // The filter's events reach the handlers of this open.
  ComPtr<IConnectionPointContainer> container;
  if (SUCCEEDED(filter->QueryInterface(IConnectionPointContainer::kIid, container.put_void())) && container) {
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(container->FindConnectionPoint(_IKvFilterEvents::kIid, point.put())) && point) {
      sink_ = ComPtr<IUnknown>(static_cast<_IKvFilterEvents*>(new FilterSink(this)));
      if (FAILED(point->Advise(sink_.get(), &sinkCookie_))) sink_ = nullptr;
    }
  }

  LONG low = 0, high = 0;
  data->get_FileSize(VARIANT_FALSE, &low);
  data->get_FileSize(VARIANT_TRUE, &high);
  fileSize_ = uint64_t(uint32_t(high)) << 32 | uint32_t(low);
  formatTitle_ = TextOf(Attribute(tree_.get(), kv::kFormat));
  const int docType = static_cast<int>(NumberOf(Attribute(tree_.get(), kv::kDocType)).value_or(kv::Vector_2D));

  document_.Path = path;
  document_.SourcePath = path;
  document_.FilterName = filterName_;
  document_.FormatName = formatTitle_;
  document_.DocType = docType >= kv::Text && docType <= kv::Spreadsheet ? docType : kv::Vector_2D;
  document_.FileSizeLow = static_cast<DWORD>(fileSize_);
  document_.FileSizeHigh = static_cast<DWORD>(fileSize_ >> 32);
  if (document_.DocType == kv::Vector_3D) {
    document_.ViewMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    document_.Is3DModel = 1;
  }
  ReadLayouts();
  if (layoutContents_.empty()) {
    Close();
    return kOpenNoContents;
  }
  open_ = true;
  if (!SelectLayout(0)) {
    const bool aborted = aborted_;
    Close();
    return aborted ? kOpenAborted : kOpenFailed;
  }
  return kOpenOk;
}

void EngineContent::ReadLayouts() {
  layoutContents_.clear();
  document_.Layouts.clear();
  ComPtr<IKvChildren> children;
  if (FAILED(tree_->QueryInterface(IKvChildren::kIid, children.put_void())) || !children) return;
  LONG count = 0;
  children->ChildCount(&count);
  for (LONG i = 0; i < count && int(layoutContents_.size()) < CDocumentFile::kMaxLayouts; ++i) {
    Variant key;
    LONG type = 0;
    ComPtr<IDispatch> child;
    if (FAILED(children->GetChildAt(i, &key, &type, child.put())) || !child || type != kv::kChildContents) continue;
    CLayoutInfo layout;
    layout.Name = TextOf(Attribute(child.get(), kv::kLayoutName));
    if (layout.Name.empty()) layout.Name = "Default";
    const double pages = NumberOf(Attribute(child.get(), kv::kTotalNodes)).value_or(1);
    layout.PageCount = pages >= 1 ? static_cast<int>(std::min<double>(pages, kMaxPagesPerLayout)) : 1;
    layout.PageTable.assign(static_cast<size_t>(layout.PageCount), nullptr);
    layoutContents_.push_back(i);
    document_.Layouts.push_back(std::move(layout));
  }
  document_.LayoutCount = static_cast<int>(document_.Layouts.size());
  document_.CurrentLayout = 0;
  if (!document_.Layouts.empty()) {
    document_.LayoutName = document_.Layouts[0].Name;
    document_.LayoutPageCount = document_.Layouts[0].PageCount;
  }
}

void EngineContent::Close() {
  if (sink_) {
    static_cast<FilterSink*>(static_cast<_IKvFilterEvents*>(sink_.get()))->Detach();
    ComPtr<IConnectionPointContainer> container;
    if (filter_ && SUCCEEDED(filter_->QueryInterface(IConnectionPointContainer::kIid, container.put_void())) && container) {
      ComPtr<IConnectionPoint> point;
      if (SUCCEEDED(container->FindConnectionPoint(_IKvFilterEvents::kIid, point.put())) && point)
        point->Unadvise(sinkCookie_);
    }
    sink_ = nullptr;
  }
  // The tree goes before the filter: closing it lets go of what the filter holds of it.
  if (tree_) tree_->Close();
  tree_ = nullptr;
  filter_ = nullptr;
  document_.Layouts.clear();
  document_.LayoutCount = 1;
  texts_.clear();
  layoutContents_.clear();
  open_ = false;
}

bool EngineContent::IsPageBuilt(int page) const { return document_.CurrentContentPage() != nullptr &&
                                                         document_.ContentPage(document_.CurrentLayout, page) != nullptr; }

bool EngineContent::BuildPage(int layout, int page) {
  if (layout < 0 || static_cast<size_t>(layout) >= document_.Layouts.size() || !filter_) return false;
  CLayoutInfo& info = document_.Layouts[static_cast<size_t>(layout)];
  int slot = page;
  if (document_.Is3DModel && page >= info.PageCount) slot = 0;
  if (slot < 0 || slot >= info.PageCount) return false;
  if (info.Page(slot)) return true;

  // Layouts past the first are their own contents nodes; the filter loads the nodes of the first.
  Variant spec;
  if (slot > 0) spec = Variant(int32_t(slot + 1));
  ComPtr<IDispatch> node;
  HRESULT loaded = filter_->GetNode(spec, VARIANT_TRUE, node.put());

  auto created = std::make_shared<CContentPage>();
  CContentPage& p = *created;
  p.Header.PageType = 1;
  p.Header.DirectionY = 1;
  p.Header.UnitScale = 1.0;
  std::vector<PageText> texts;
  Extent extent;
  if (SUCCEEDED(loaded) && node) {
    p.SetName(TextOf(Attribute(node.get(), kv::kNodeID)));
    Variant direction = Attribute(node.get(), kv::kDirectionY);
    if (auto d = NumberOf(direction)) p.Header.DirectionY = *d != 0 ? 1 : 0;
    if (auto scaling = NumberOf(Attribute(node.get(), kv::kOriginalScaling)); scaling && *scaling > 0)
      p.Header.UnitScale = *scaling;
    for (const ComPtr<IDispatch>& object : NodeBlocks(node.get())) {
      ComPtr<IKvBlockData> data;
      if (FAILED(object->QueryInterface(IKvBlockData::kIid, data.put_void())) || !data) continue;
      const bool shown = NumberOf(Attribute(object.get(), kv::kBlockDefState)).value_or(1) != 0;
      const std::string name = TextOf(Attribute(object.get(), kv::kBlockName));
      if (const kv::Content3D* c = data->Get3D()) {
        auto block = std::make_unique<CTriangleBlock>();
        block->Name = name;
        block->Enabled = shown ? 1 : 0;
        AddTriangleChunks(*c, block.get());
        if (c->hasBounds) {
          const double lo[3] = {c->minimum[0], c->minimum[1], c->minimum[2]};
          const double hi[3] = {c->maximum[0], c->maximum[1], c->maximum[2]};
          extent.Add(lo, hi, 3);
        }
        p.AddBlock(lumen::control::kTriangleBlockType, std::move(block));
      } else if (const kv::Content2D* c = data->Get2D()) {
        if (c->hasBounds) extent.Add(c->minimum, c->maximum, 2);
        for (const kv::Record2D& r : c->records) {
          if ((r.kind != kv::Record2DKind::Text && r.kind != kv::Record2DKind::NamedArea) || r.text < 0 ||
              static_cast<size_t>(r.text) >= c->texts.size())
            continue;
          if (uint64_t(r.first + 2) * 2 > c->points.size()) continue;
          const double* pt = c->points.data() + size_t(r.first) * 2;
          PageText t;
          t.text = c->texts[static_cast<size_t>(r.text)];
          t.x1 = std::min(pt[0], pt[2]);
          t.y1 = std::min(pt[1], pt[3]);
          t.x2 = std::max(pt[0], pt[2]);
          t.y2 = std::max(pt[1], pt[3]);
          texts.push_back(std::move(t));
        }
      }
    }
  } else if (loaded == E_ABORT) {
    aborted_ = true;
  }
  if (p.GetName().empty()) p.SetName(slot == 0 ? "Default" : "Page " + std::to_string(slot + 1));
  if (extent.any) {
    p.HasModelBox = document_.Is3DModel;
    p.ModelBox = {extent.lo[0], extent.hi[0], extent.lo[1], extent.hi[1], extent.lo[2], extent.hi[2]};
    p.Header.PageRect = {ClampInt(extent.lo[0]), ClampInt(extent.lo[1]), ClampInt(extent.hi[0]), ClampInt(extent.hi[1])};
  } else {
    p.Header.PageRect = {0, 0, 4800, 6600};
  }
  p.Header.FirstRect = p.Header.PageRect;
  p.SetLoaded();
  info.PageTable[static_cast<size_t>(slot)] = std::move(created);
  texts_[{layout, slot}] = std::move(texts);
  return !aborted_;
}

bool EngineContent::SelectLayout(int index) {
  if (!open_ || index < 0 || static_cast<size_t>(index) >= document_.Layouts.size()) return false;
  CLayoutInfo& layout = document_.Layouts[static_cast<size_t>(index)];
  if (!BuildPage(index, layout.SavedPage)) return false;
  // The page is there already; the document takes it as a layout it has seen.
  layout.Visited = 1;
  return document_.SetActiveLayout(index) != 0;
}

bool EngineContent::SelectPage(int page) {
  if (!open_ || page < 0) return false;
  if (!BuildPage(document_.CurrentLayout, page)) return false;
  return document_.LoadPage(page) != 0;
}

const std::vector<PageText>& EngineContent::Texts(int page) {
  static const std::vector<PageText> kNone;
  const int layout = document_.CurrentLayout;
  int slot = page;
  if (document_.Is3DModel && slot > 0) slot = 0;
  if (!BuildPage(layout, slot)) return kNone;
  auto found = texts_.find({layout, slot});
  return found == texts_.end() ? kNone : found->second;
}

bool ReadMatrixVariant(const VARIANT& value, std::array<double, 16>* matrix) {
  const VARIANT& v = value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal ? *value.pvarVal : value;
  SAFEARRAY* array = nullptr;
  if (v.vt == (VT_ARRAY | VT_R8)) array = v.parray;
  else if (v.vt == (VT_BYREF | VT_ARRAY | VT_R8) && v.pparray) array = *v.pparray;
  if (!array || SafeArrayGetDim(array) != 1) return false;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return false;
  if (int64_t(upper) - lower + 1 < 16) return false;
  double* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) return false;
  std::copy(data, data + 16, matrix->begin());
  SafeArrayUnaccessData(array);
  for (double d : *matrix)
    if (!std::isfinite(d)) return false;
  return true;
}

EngineContent* EngineContentOf(IUnknown* document) {
  if (!document) return nullptr;
  ComPtr<IKvEngineContent> internal;
  if (FAILED(document->QueryInterface(IKvEngineContent::kIid, internal.put_void())) || !internal) return nullptr;
  EngineContent* content = internal->Content();
  return content && content->IsOpen() ? content : nullptr;
}

}  // namespace lumen::engine
