/*
 * Builds, grows, copies and frees the vertex and attribute arrays of a primitive, with separator
 * entries cutting them into strips. AppendVertex adds one entry at a time through Grow, and Append
 * and AppendCompatible feed another primitive through it, while FromArrays and CompactCopy fill a
 * primitive in one go. The flag bits record which arrays exist and how they were allocated, and
 * FreeBuffers depends on them. The heap header must be set up before the first allocation and
 * destroyed after the last free, an order that ConstructPrimitive and DestroyPrimitive keep.
 */
#include "graphic_primitive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "block_pools.h"
#include "com/task_memory.h"

namespace prism {

using namespace primitive_flags;

// NewPrimitive constructs the object in a raw pool block, so a larger struct would write past the
// block's end.
static_assert(sizeof(GraphicPrimitive) <= kPrimitiveBlockBytes, "a primitive must fit its pool's blocks");

void GraphicPrimitive::DropRange() {
  if (range) heap.Free(range);
  range = nullptr;
}

// Makes room for `entries` entries, reallocating only when the block's reported size is too small.
// `flag` is the bit that announces the array, or 0 for the vertices, which have none.
bool GraphicPrimitive::Grow(void** array, uint32_t entry_bytes, int32_t entries, uint32_t flag) {
  size_t needed = size_t(entry_bytes) * size_t(entries);
  size_t have = *array ? heap.Size(*array) : 0;
  if (*array && have != static_cast<size_t>(-1) && have >= needed) return true;
  // Spare room grows with the primitive so that appends seldom reallocate: up to 256 vertices it
  // is 2048 bytes, at 1000 it is 8000, and from 8192 on it stays at 65536.
  size_t slack = std::clamp<size_t>(size_t(vertexCount) * 8, 2048, 65536);
  size_t old = *array && have != static_cast<size_t>(-1) ? std::min(have, needed) : 0;
  void* grown = heap.Realloc(*array, needed + slack);
  if (!grown) {
    // On failure the array goes and its bit is cleared, so the flags do not promise an array that
    // is gone.
    heap.Free(*array);
    *array = nullptr;
    flags &= ~flag;
    return false;
  }
  if (!*array) old = 0;
  // Zeroing the new part gives earlier entries a defined value when an attribute starts late:
  // normals first passed for entry 5 leave entries 0 to 4 at zero.
  std::memset(static_cast<uint8_t*>(grown) + old, 0, needed + slack - old);
  *array = grown;
  return true;
}

int GraphicPrimitive::AppendVertex(uint32_t type, const double* position, const float* normal,
                                   const float* parameter, const float* colour, const uint8_t* edge_flag) {
  DropRange();
  // A separator only makes sense after a strip, so a leading one is ignored.
  if (!position && vertexCount == 0) return 0;
  if (position && (type & kTypeMask) == 0) flags &= ~kTypeMask;
  else if (vertexCount == 0) flags = (flags & ~kTypeMask) | (type & kTypeMask);
  int32_t index = vertexCount, entries = vertexCount + 1;
  uint32_t colourComponents = (flags & kFourColours) ? 4 : 3;
  const float zeros[4] = {0, 0, 0, 0};
  const uint8_t noFlag = 0;
  // A separator takes a zero entry in every optional array that AppendVertex stores, which keeps
  // one index valid across them all.
  if (!position) {
    ++separatorCount;
    normal = (flags & kNormals) ? zeros : nullptr;
    parameter = (flags & kParameters) ? zeros : nullptr;
    colour = (flags & kColours) ? zeros : nullptr;
    edge_flag = (flags & kEdgeFlags) ? &noFlag : nullptr;
  }
  // A failed Grow here costs that attribute array only; the vertex itself is still appended.
  auto store = [&](void** array, const void* value, uint32_t bytes, uint32_t flag) {
    if (!value) return;
    if (Grow(array, bytes, entries, flag)) {
      std::memcpy(static_cast<uint8_t*>(*array) + size_t(index) * bytes, value, bytes);
      flags |= flag;
    }
  };
  store(reinterpret_cast<void**>(&normals), normal, 12, kNormals);
  store(reinterpret_cast<void**>(&parameters), parameter, 8, kParameters);
  store(reinterpret_cast<void**>(&colours), colour, 4 * colourComponents, kColours);
  store(reinterpret_cast<void**>(&edgeFlags), edge_flag, 1, kEdgeFlags);
  // Taken after the flags are updated, because the type nibble decides between two and three
  // doubles an entry.
  int n = components();
  if (!Grow(reinterpret_cast<void**>(&vertices), 8 * n, entries, 0)) return 0;
  for (int i = 0; i < n; ++i) vertices[size_t(index) * n + i] = position ? position[i] : kSeparator;
  ++vertexCount;
  // Tells FreeBuffers that the arrays are separate allocations, even when kCompact is set too.
  flags |= kGrowable;
  return vertices ? 1 : 0;
}

// The arrays stay allocated for later appends to reuse. Their flag bits go unless `type` carries
// them, and kNotOwned survives so that a view still does not free what it borrows.
void GraphicPrimitive::Reset(uint32_t type) {
  DropRange();
  vertexCount = separatorCount = 0;
  flags = type | (flags & kNotOwned);
}

// Recounts from the vertex array and trims separators at the end, since they close no further
// strip. Three vertices, a separator, three vertices and a separator come out as 7 entries with 1
// separator. The vertex array must exist when vertexCount is not zero; false means nothing is
// left.
bool GraphicPrimitive::CountSeparators() {
  separatorCount = 0;
  for (int32_t i = 0; i < vertexCount; ++i) separatorCount += IsSeparator(i);
  while (separatorCount > 0 && vertexCount > 0 && IsSeparator(vertexCount - 1)) {
    --vertexCount;
    --separatorCount;
  }
  return vertexCount > 0;
}

// Works from the flags and counts alone, without looking at the arrays. Ten entries of type 0 with
// per-vertex normals give 160 + 120 = 280 bytes, or 360 with the header. CompactCopy uses these
// figures as copy lengths, so each source array must be at least this long.
uint32_t GraphicPrimitive::Sizes(bool with_header, PrimitiveSizes* out) const {
  PrimitiveSizes s;
  uint32_t n = static_cast<uint32_t>(vertexCount), sep = static_cast<uint32_t>(separatorCount);
  s.vertices = (flags & kTypeMask) == 0 ? 16 * n : 24 * n;
  if (flags & kNormals) s.normals = (flags & kPerStrip) ? 24 * sep + 12 : 12 * n;
  if (flags & kSecondary) s.secondary = (flags & kPerStrip) ? 8 : 8 * n;
  if (flags & kParameters) s.parameters = 8 * n;
  if (flags & kColours) s.colours = (flags & kFourColours) ? 16 * n : 12 * n;
  if (flags & kEdgeFlags) s.edgeFlags = n;
  if (out) *out = s;
  return s.vertices + s.normals + s.secondary + s.parameters + s.colours + s.edgeFlags + (with_header ? 80 : 0);
}

void GraphicPrimitive::Range(double out[6], bool recompute) {
  // The cached box is used until an append or Reset drops it. Code that writes to the vertices
  // directly must pass `recompute`.
  if (recompute || !range) {
    if (!range) range = static_cast<double*>(heap.Alloc(6 * sizeof(double)));
    double box[6] = {0, 0, 0, 0, 0, 0};
    bool first = true;
    int n = components();
    for (int32_t i = 0; i < vertexCount && vertices; ++i) {
      if (IsSeparator(i)) continue;
      // Entries of type 0 have no z, so their box is flat at zero.
      const double p[3] = {vertices[size_t(i) * n], vertices[size_t(i) * n + 1], n == 3 ? vertices[size_t(i) * n + 2] : 0};
      for (int k = 0; k < 3; ++k) {
        box[k] = first ? p[k] : std::min(box[k], p[k]);
        box[3 + k] = first ? p[k] : std::max(box[3 + k], p[k]);
      }
      first = false;
    }
    // Without memory for the cache the caller still gets the box, which is then worked out again
    // on the next call.
    if (!range) {
      std::memcpy(out, box, sizeof box);
      return;
    }
    std::memcpy(range, box, sizeof box);
  }
  std::memcpy(out, range, 6 * sizeof(double));
}

// Null means there is no extension and either none was asked for or memory ran out.
PrimitiveExtension* GraphicPrimitive::Extension(bool create) {
  if (!extension && create) {
    void* block = heap.Alloc(sizeof(PrimitiveExtension));
    if (!block) return nullptr;
    extension = new (block) PrimitiveExtension;
    flags |= kExtension;
  }
  return extension;
}

void GraphicPrimitive::FromArrays(uint32_t type, int32_t n, const double* vertex_array, const float* normal_array,
                                  const float* parameter_array, const uint8_t* edge_array, IMalloc* allocator) {
  // Must come before the copies below, which allocate from this heap. Existing array pointers are
  // overwritten without being freed, so the primitive must not own arrays yet.
  heap.InitDelegate(allocator);
  scales[0] = scales[1] = 1.0;
  // The mask clears bits 0x10 to 0x400 of `type`, so the arrays actually passed decide the
  // attribute bits. The constant is kFromArrays, kGrowable and kCompact together; kGrowable makes
  // FreeBuffers free each array separately.
  flags = (type & ~0x7F0u) | (normal_array ? kNormals : 0) | (parameter_array ? kParameters : 0) |
          (edge_array ? kEdgeFlags : 0) | 0x30400000u;
  vertexCount = std::max(n, 0);
  separatorCount = 0;
  auto copy = [&](const void* from, size_t bytes) -> void* {
    if (!from || bytes == 0) return nullptr;
    void* to = heap.Alloc(bytes);
    if (to) std::memcpy(to, from, bytes);
    return to;
  };
  size_t count = static_cast<size_t>(vertexCount);
  vertices = static_cast<double*>(copy(vertex_array, count * 8 * components()));
  normals = static_cast<float*>(copy(normal_array, count * 12));
  parameters = static_cast<float*>(copy(parameter_array, count * 8));
  edgeFlags = static_cast<uint8_t*>(copy(edge_array, count));
  // An attribute that could not be copied loses its bit, and the primitive goes on without it.
  if (normal_array && !normals) flags &= ~kNormals;
  if (parameter_array && !parameters) flags &= ~kParameters;
  if (edge_array && !edgeFlags) flags &= ~kEdgeFlags;
  // The count must be zero before CountSeparators runs, as it reads the vertex array for every
  // counted entry.
  if (!vertices) vertexCount = 0;
  CountSeparators();
}

void GraphicPrimitive::Append(const GraphicPrimitive& other) {
  DropRange();
  if (other.vertexCount <= 0 || !other.vertices) return;
  bool empty = vertexCount == 0;
  // Keeps the last strip here from running into the first strip of `other`.
  if (!empty) AppendVertex(flags, nullptr, nullptr, nullptr, nullptr, nullptr);
  uint32_t type = (empty ? other.flags : flags) & kTypeMask;
  int m = other.components();
  for (int32_t i = 0; i < other.vertexCount; ++i) {
    double p[3] = {other.vertices[size_t(i) * m], other.vertices[size_t(i) * m + 1],
                   m == 3 ? other.vertices[size_t(i) * m + 2] : 0};
    // Copied separators pass through AppendVertex as ordinary positions, so they are not counted
    // there; the end of this method sets the count instead.
    if (p[0] == kSeparator) p[2] = kSeparator;
    const float zeros[3] = {0, 0, 0};
    const uint8_t noFlag = 0;
    // The attributes this primitive already has decide what is taken over: one that `other` lacks
    // is filled with zeros, and one that only `other` has is dropped.
    const float* normal = (flags & kNormals) ? ((other.flags & kNormals) && other.normals ? other.normals + 3 * i : zeros)
                                             : nullptr;
    const float* parameter =
        (flags & kParameters) ? ((other.flags & kParameters) && other.parameters ? other.parameters + 2 * i : zeros)
                              : nullptr;
    const uint8_t* edge =
        (flags & kEdgeFlags) ? ((other.flags & kEdgeFlags) && other.edgeFlags ? other.edgeFlags + i : &noFlag) : nullptr;
    const float colourZeros[4] = {0, 0, 0, 0};
    // Colours are not carried over; a primitive that has them gets zeros, so its arrays stay whole.
    if (!AppendVertex(type, p, normal, parameter, (flags & kColours) ? colourZeros : nullptr, edge))
      return;
  }
  if (empty) separatorCount = other.separatorCount;
  else CountSeparators();
}

bool GraphicPrimitive::AppendCompatible(const GraphicPrimitive& other) {
  DropRange();
  if (other.vertexCount <= 0) return false;
  // Leaves out kGrowable, kCompact, kNotOwned and kDisplayList, which concern storage and not
  // layout, so a compact primitive can join a growable one.
  constexpr uint32_t kCompared = 0x0FFFFDFFu;
  if (flags && (flags & kCompared) != (other.flags & kCompared)) return false;
  // A primitive without flags adopts those of `other` first, because Append carries over only
  // attributes whose bits are already set here.
  if (!flags) flags = (other.flags & kCompared & ~kFromArrays) | kGrowable;
  Append(other);
  return vertexCount >= other.vertexCount;
}

GraphicPrimitive* GraphicPrimitive::CompactCopy(const GraphicPrimitive& source, IMalloc* allocator) {
  GraphicPrimitive* copy = NewPrimitive(allocator);
  if (!copy) return nullptr;
  PrimitiveSizes s;
  uint32_t total = source.Sizes(false, &s);
  auto* block = static_cast<uint8_t*>(total ? copy->heap.Alloc(total) : nullptr);
  if (total && !block) {
    DeletePrimitive(copy);
    return nullptr;
  }
  uint8_t* at = block;
  auto place = [&](const void* from, uint32_t bytes) -> void* {
    if (!bytes) return nullptr;
    void* to = at;
    if (from) std::memcpy(to, from, bytes);
    else std::memset(to, 0, bytes);
    at += bytes;
    return to;
  };
  // The vertices go first: they need the strictest alignment, and FreeBuffers releases the whole
  // block through this pointer.
  copy->vertices = static_cast<double*>(place(source.vertices, s.vertices));
  copy->normals = static_cast<float*>(place(source.normals, s.normals));
  copy->secondary = place(source.secondary, s.secondary);
  copy->parameters = static_cast<float*>(place(source.parameters, s.parameters));
  copy->colours = static_cast<float*>(place(source.colours, s.colours));
  copy->edgeFlags = static_cast<uint8_t*>(place(source.edgeFlags, s.edgeFlags));
  // With kCompact set and kGrowable cleared, FreeBuffers frees one block and leaves the pointers
  // into it alone.
  copy->flags = ((source.flags & ~(kGrowable | kNotOwned | kDisplayList | kExtension)) | kCompact);
  copy->vertexCount = source.vertexCount;
  copy->separatorCount = source.separatorCount;
  if (source.extension) {
    // Extension sets kExtension, so this has to follow the assignment of the flags above.
    PrimitiveExtension* own = copy->Extension(true);
    for (int b = 0; own && b < 3; ++b) {
      if (!(source.extension->flags & (1u << b)) || !source.extension->blocks[b]) continue;
      // These blocks come from the task allocator because FreeBuffers returns them with
      // CoTaskMemFree. One that cannot be had is left out and its bit stays clear.
      void* deep = CoTaskMemAlloc(kParameterBlockBytes);
      if (!deep) continue;
      std::memcpy(deep, source.extension->blocks[b], kParameterBlockBytes);
      own->blocks[b] = deep;
      own->flags |= 1u << b;
    }
  }
  return copy;
}

int GraphicPrimitive::FreeBuffers() {
  // A view returns before anything is touched, its cached range and extension included.
  if (flags & kNotOwned) return 0;
  if (vertices) {
    heap.Free(vertices);
    if (!(flags & kCompact) || (flags & kGrowable)) {
      heap.Free(normals);
      heap.Free(secondary);
      heap.Free(parameters);
      heap.Free(colours);
      heap.Free(edgeFlags);
    }
  }
  vertices = nullptr;
  normals = nullptr;
  secondary = nullptr;
  parameters = nullptr;
  colours = nullptr;
  edgeFlags = nullptr;
  DropRange();
  if (extension) {
    for (int b = 0; b < 3; ++b)
      if (extension->flags & (1u << b)) CoTaskMemFree(extension->blocks[b]);
    heap.Free(extension);
    extension = nullptr;
  }
  ReleaseDisplayList();
  flags = 0;
  vertexCount = separatorCount = 0;
  return 1;
}

void GraphicPrimitive::ReleaseDisplayList() {
  // Display lists belong to a renderer this system does not have: nothing holds one.
  displayList = nullptr;
  flags &= ~kDisplayList;
}

namespace {

// One direction's search: a qualifying edge gives the scale at once; otherwise two fallbacks are
// kept, the edge running most along the direction (across < 0.05) and the one least across it.
struct EdgeChoice {
  bool found = false;
  double scale = 1.0;
  double largestAlong = -1, alongRatio = 0;
  double smallestAcross = -1, acrossRatio = 0;
};

void Consider(EdgeChoice* c, double along, double across, double length) {
  if (c->found) return;
  if (across < 0.05 && (along > 0.95 || (along > 0.01 && across < 0.001)) && length > 0.0005) {
    c->found = true;
    c->scale = length / along;
    return;
  }
  if (across < 0.05) {
    // An `along` of zero makes the ratio infinite or not a number; Settle turns such ratios away.
    if (along > c->largestAlong) c->largestAlong = along, c->alongRatio = length / along;
  } else if (c->smallestAcross < 0 || across < c->smallestAcross) {
    c->smallestAcross = across;
    c->acrossRatio = length / along;
  }
}

void Settle(EdgeChoice* c) {
  if (c->found) return;
  for (double ratio : {c->alongRatio, c->acrossRatio}) {
    if (ratio > 0 && std::isfinite(ratio)) {
      c->scale = ratio;
      c->found = true;
      return;
    }
  }
}

}  // namespace

// Both results are set to 1.0 first, so they are usable even when the call fails.
HRESULT GraphicPrimitive::TextureScale(double* u_scale, double* v_scale) const {
  if (u_scale) *u_scale = 1.0;
  if (v_scale) *v_scale = 1.0;
  uint32_t type = flags & kTypeMask;
  // Rejecting type 0 also ensures three doubles an entry, which the indexing below assumes.
  if (type == 0 || type == 1 || !(flags & kParameters) || !parameters || vertexCount <= 2) return E_UNEXPECTED;
  EdgeChoice u, v;
  for (int32_t i = 0; i + 1 < vertexCount && !(u.found && v.found); ++i) {
    // In strip order, entries one and two apart are the edges of a triangle.
    for (int32_t j = i + 1; j <= i + 2 && j < vertexCount; ++j) {
      if (IsSeparator(i) || IsSeparator(j)) continue;
      double du = std::fabs(parameters[2 * j] - parameters[2 * i]);
      double dv = std::fabs(parameters[2 * j + 1] - parameters[2 * i + 1]);
      double dx = vertices[3 * j] - vertices[3 * i], dy = vertices[3 * j + 1] - vertices[3 * i + 1],
             dz = vertices[3 * j + 2] - vertices[3 * i + 2];
      double length = std::sqrt(dx * dx + dy * dy + dz * dz);
      Consider(&u, du, dv, length);
      Consider(&v, dv, du, length);
    }
  }
  Settle(&u);
  Settle(&v);
  // One known direction serves for both: u at 5 with no v gives 5 and 5. The call fails only when
  // neither was found.
  if (u.found && !v.found) v.scale = u.scale, v.found = true;
  if (v.found && !u.found) u.scale = v.scale, u.found = true;
  if (u_scale) *u_scale = u.scale;
  if (v_scale) *v_scale = v.scale;
  return u.found && v.found ? S_OK : E_FAIL;
}

void ConstructPrimitive(GraphicPrimitive* p, IMalloc* allocator) {
  new (p) GraphicPrimitive;
  p->heap.InitDelegate(allocator);
}

void DestroyPrimitive(GraphicPrimitive* p) {
  // Every array the primitive owns goes, growable ones included; a view (bit 31) keeps them.
  p->FreeBuffers();
  // FreeBuffers leaves a view's flags and counts as they were, so they are cleared here.
  p->flags = 0;
  p->vertexCount = p->separatorCount = 0;
  p->heap.DestroyHeap();
}

GraphicPrimitive* NewPrimitive(IMalloc* allocator) {
  CreatePrimitivePools();
  void* block = AllocPrimitive();
  if (!block) return nullptr;
  auto* p = static_cast<GraphicPrimitive*>(block);
  ConstructPrimitive(p, allocator);
  return p;
}

// Only for primitives from NewPrimitive, since the block goes back to the pool; one built in place
// by ConstructPrimitive ends with DestroyPrimitive.
void DeletePrimitive(GraphicPrimitive* p) {
  if (!p) return;
  DestroyPrimitive(p);
  p->~GraphicPrimitive();
  FreePrimitive(p);
}

}  // namespace prism
