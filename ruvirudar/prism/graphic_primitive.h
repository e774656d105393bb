// GraphicPrimitive: the unit of tessellated geometry in a render cache. One array of vertices, cut
// into strips by separator entries (x and y the largest finite double), with optional per-vertex
// normals, secondary vectors, surface parameters, colours and edge-flag bytes, every array taken
// from the primitive's heap header.
#pragma once

#include <cstdint>

#include "com/hresult.h"
#include "heap_object.h"

namespace prism {

inline constexpr double kSeparator = 1.7976931348623157e308;

namespace primitive_flags {
inline constexpr uint32_t kTypeMask = 0xF;
inline constexpr uint32_t kNormals = 0x10;
inline constexpr uint32_t kSecondary = 0x20;
inline constexpr uint32_t kParameters = 0x40;
inline constexpr uint32_t kColours = 0x80;
inline constexpr uint32_t kEdgeFlags = 0x100;
inline constexpr uint32_t kDisplayList = 0x200;
inline constexpr uint32_t kExtension = 0x400;
inline constexpr uint32_t kPerStrip = 0x1000;
inline constexpr uint32_t kThreeParameters = 0x2000;
inline constexpr uint32_t kFourColours = 0x4000;
inline constexpr uint32_t kFromArrays = 0x400000;
inline constexpr uint32_t kPlanar = 0x800000;
inline constexpr uint32_t kGrowable = 0x10000000;
inline constexpr uint32_t kCompact = 0x20000000;
inline constexpr uint32_t kNotOwned = 0x80000000;
}  // namespace primitive_flags

// The extension block: which parameter blocks exist (bits 1, 2, 4) and the blocks themselves.
struct PrimitiveExtension {
  uint32_t flags = 0;
  void* blocks[3] = {nullptr, nullptr, nullptr};
};
inline constexpr uint32_t kParameterBlockBytes = 192;

struct PrimitiveSizes {
  uint32_t vertices = 0, normals = 0, secondary = 0, parameters = 0, colours = 0, edgeFlags = 0;
};

struct GraphicPrimitive {
  JHeapObject heap;
  int32_t vertexCount = 0;
  int32_t separatorCount = 0;
  uint32_t flags = 0;
  double* vertices = nullptr;
  float* normals = nullptr;
  void* secondary = nullptr;
  float* parameters = nullptr;
  float* colours = nullptr;
  uint8_t* edgeFlags = nullptr;
  double* range = nullptr;
  void* displayList = nullptr;
  PrimitiveExtension* extension = nullptr;
  uint32_t word = 0;
  double scales[2] = {1.0, 1.0};

  // With no position a separator is appended (nothing on an empty primitive). 1 when the vertex
  // array exists afterwards.
  int AppendVertex(uint32_t type, const double* position, const float* normal, const float* parameter,
                   const float* colour, const uint8_t* edge_flag);
  void Reset(uint32_t type);
  bool CountSeparators();
  uint32_t Sizes(bool with_header, PrimitiveSizes* out) const;
  // Minimum x, y, z, maximum x, y, z of the entries that are no separators.
  void Range(double out[6], bool recompute);
  PrimitiveExtension* Extension(bool create);
  void FromArrays(uint32_t type, int32_t n, const double* vertex_array, const float* normal_array,
                  const float* parameter_array, const uint8_t* edge_array, IMalloc* allocator);
  void Append(const GraphicPrimitive& other);
  bool AppendCompatible(const GraphicPrimitive& other);
  // A new primitive (from the pool) holding all of the source's arrays in one allocation.
  static GraphicPrimitive* CompactCopy(const GraphicPrimitive& source, IMalloc* allocator);
  int FreeBuffers();
  void ReleaseDisplayList();
  HRESULT TextureScale(double* u_scale, double* v_scale) const;

  int components() const { return (flags & primitive_flags::kTypeMask) == 0 ? 2 : 3; }
  bool IsSeparator(int32_t i) const { return vertices[i * components()] == kSeparator; }

 private:
  bool Grow(void** array, uint32_t entry_bytes, int32_t entries, uint32_t flag);
  void DropRange();
};

// The bodies every primitive starts and ends with.
void ConstructPrimitive(GraphicPrimitive* p, IMalloc* allocator);
void DestroyPrimitive(GraphicPrimitive* p);
// A primitive from the primitive pool, constructed; and back.
GraphicPrimitive* NewPrimitive(IMalloc* allocator);
void DeletePrimitive(GraphicPrimitive* p);

}  // namespace prism
